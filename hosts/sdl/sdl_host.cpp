// The window host: the emulated screen in a resizable SDL2 window at 4:3,
// PC keys from keyboard events, the loudspeaker through SDL audio.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_scale.h"
#include "hosts/shared/display.h"
#include "hosts/shared/host_texts.h"
#include "hosts/text_screen/text_render.h"
#include "platform/crt.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "services/outfile.h"
#include "services/png.h"
#include "services/printer_targets.h"

namespace {

constexpr Uint32 title_message_ms = 3000;
constexpr Uint32 busy_present_ms = 30;  // a busy program's screen is shown this often

// Screenshots at 4:3 (OBRAVIK_SCREENSHOT_ASPECT=4:3): a 640x350 screen looks
// squashed on a slide.  Twice as wide, so that the rows repeat evenly enough.
bool screenshots_four_by_three() {
    const char* a = std::getenv("OBRAVIK_SCREENSHOT_ASPECT");
    return a && std::strcmp(a, "4:3") == 0;
}

// Saves a picture as obravik-screen-NNN.png in the working directory under
// the next number that neither a screenshot nor a printout has; the file
// appears only when whole and never replaces one that is there.  Returns the
// name, or an empty string and the reason.
std::string save_screenshot(const IndexedImage& img, int& next_number, std::string& error) {
    std::vector<uint8_t> png;
    try {
        png = encode_png(screenshots_four_by_three() ? four_by_three(img, 2) : img);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return {};
    }
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    const int number = save_numbered(".", "screen", {{"png", bytes}}, next_number, error);
    return number < 0 ? std::string() : output_file_path(".", "screen", number, "png");
}

// The window's timing for its benchmark (bench/window/) and the picture's
// place for the tests: with OBRAVIK_BENCH_FRAME_LOG naming a file, each key
// pressed appends "k" and each frame shown "f", with the microseconds of
// the performance counter (a frame also with the picture's x, y, w, h).
class FrameLog {
  public:
    FrameLog() {
        const char* path = std::getenv("OBRAVIK_BENCH_FRAME_LOG");
        if (path && *path) file_ = std::fopen(path, "w");
    }
    ~FrameLog() {
        if (file_) std::fclose(file_);
    }
    void mark(char what, const SDL_Rect* place = nullptr) {
        if (!file_) return;
        const double us = static_cast<double>(SDL_GetPerformanceCounter()) * 1e6 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        if (place)
            std::fprintf(file_, "%c %.0f %d %d %d %d\n", what, us, place->x, place->y, place->w, place->h);
        else
            std::fprintf(file_, "%c %.0f\n", what, us);
        std::fflush(file_);
    }

  private:
    std::FILE* file_ = nullptr;
};

class SdlHost : public Host {
  public:
    ~SdlHost() override { restore(); }

    bool start(std::string& error) {
        restored_ = false;
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        video_ = true;
        int w = 1280, h = 960;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            // Twice the 640x480 picture when it fits, else the largest 4:3 that does.
            while ((w > usable.w - 40 || h > usable.h - 80) && w > 640) {
                w -= 160;
                h -= 120;
            }
        }
        window_ =
            SDL_CreateWindow(host_text::window_title().c_str(), SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = SDL_GetError();
            restore();
            return false;
        }
        // Small enough for any screen, large enough that the 8x16 font stays
        // readable; set again once the window is shown (placing the window
        // replaces the hints on X11).
        min_w_ = std::min(w, 640);
        min_h_ = std::min(h, 480);
        SDL_SetWindowMinimumSize(window_, min_w_, min_h_);
        set_icon();
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            error = SDL_GetError();
            restore();
            return false;
        }
        SDL_RendererInfo info;
        targets_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
        SDL_StartTextInput();
        std::string why;
        // Without a sound device the audio libraries' own complaints stay
        // off the terminal: one line says that the sound is off.
        if (!audio_.open(why, true)) std::fprintf(stderr, "%s\n", host_text::sound_off(why).c_str());
        restored_ = false;
        return true;
    }

    void present(const Machine& m) override {
        if (!window_) return;
        draw(m);  // now, and only what changed
    }

    void pump(Machine& m, bool wait) override {
        if (!window_) return;
        handle_events(m);
        audio_.keep_going();
        if (!wait) {
            if (SDL_GetTicks() - last_draw_ >= busy_present_ms) draw(m);
            return;
        }
        while (m.keys.empty()) {
            draw(m);
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, wait_timeout(m))) handle_event(m, ev);
            handle_events(m);
            audio_.keep_going();
        }
    }

    void tone(int hz) override { audio_.tone(hz); }

    void sleep_ms(Machine& m, int ms) override {
        if (ms <= 0) return;
        m.clock_ms += static_cast<uint64_t>(ms);
        if (!window_) {
            SDL_Delay(static_cast<Uint32>(ms));
            return;
        }
        audio_.elapse(ms);
        const Uint32 deadline = SDL_GetTicks() + static_cast<Uint32>(ms);
        for (;;) {
            handle_events(m);
            if (SDL_GetTicks() - last_draw_ >= busy_present_ms) draw(m);
            Uint32 now = SDL_GetTicks();
            if (static_cast<int32_t>(deadline - now) <= 0) break;
            Uint32 left = deadline - now;
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::min<Uint32>(left, busy_present_ms))))
                handle_event(m, ev);
        }
    }

    void flush(Machine&) override {
        // Keys the window has delivered but the program has not yet seen are
        // in the type-ahead buffer, which the caller empties.
    }

    void restore() override {
        if (restored_) return;
        restored_ = true;
        audio_.close();
        if (frame_) SDL_DestroyTexture(frame_);
        if (big_) SDL_DestroyTexture(big_);
        if (source_) SDL_DestroyTexture(source_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        frame_ = big_ = source_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
        SDL_Quit();
    }

  private:
    bool blink_phase() const { return (SDL_GetTicks() / blink_period_ms) % 2 == 0; }

    int wait_timeout(const Machine& m) const {
        int t = 500;
        if (text_screen_blinks(m))
            t = static_cast<int>(blink_period_ms - SDL_GetTicks() % blink_period_ms) + 1;
        if (message_until_) t = std::min<int>(t, 100);
        if (m.tone_hz) t = std::min(t, 20);
        return std::max(t, 1);
    }

    void set_icon() {
        WindowIcon icon = window_icon();
        if (icon.pixels.empty()) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_SetWindowIcon(window_, s);  // SDL copies it (_NET_WM_ICON on X11)
        SDL_FreeSurface(s);
    }

    // A line in the title bar for a few seconds.
    void title_message(const std::string& text) {
        SDL_SetWindowTitle(window_, host_text::title_with(text).c_str());
        message_until_ = SDL_GetTicks() + title_message_ms;
        if (message_until_ == 0) message_until_ = 1;
    }

    // Renders what changed on the screen (everything after the window
    // changed), scaled into the window.
    void draw(const Machine& m) {
        last_draw_ = SDL_GetTicks();
        if (!hints_again_) {
            hints_again_ = true;
            SDL_SetWindowMinimumSize(window_, 1, 1);
            SDL_SetWindowMinimumSize(window_, min_w_, min_h_);
        }
        if (m.notice_serial != notice_serial_) {
            notice_serial_ = m.notice_serial;
            title_message(host_text::printout_saved(m.notice_files));
        }
        if (message_until_ && static_cast<int32_t>(SDL_GetTicks() - message_until_) >= 0) {
            SDL_SetWindowTitle(window_, host_text::window_title().c_str());
            message_until_ = 0;
        }
        IndexedImage img = render_screen(m, blink_phase());
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        const bool same_frame = !dirty_ && ow == out_w_ && oh == out_h_ && img.width == shown_.width &&
                                img.height == shown_.height && img.palette == shown_.palette;
        PixelRect changed{0, 0, img.width, img.height};
        if (same_frame && !changed_rect(shown_, img, changed)) return;
        // Only the part that changed (the cursor blinking, a typed digit) is
        // uploaded and enlarged again; the rest stays in the textures.
        const bool partial = same_frame && source_;
        dirty_ = false;
        out_w_ = ow;
        out_h_ = oh;
        shown_ = std::move(img);
        upload(shown_, partial ? &changed : nullptr);
        if (!source_) return;

        // One scaling step into the window: a whole multiple of the pixels
        // straight from the screen; else the screen enlarged by the whole
        // multiple at or above its place (kept in a texture, enlarged again
        // only where the screen changed) and smoothed down into the place,
        // in a frame that is kept, so that a change (the cursor's blink, a
        // typed digit) is smoothed again only where it is.
        const WindowScale ws = window_scale(ow, oh, src_w_, src_h_);
        const SDL_Rect dest{ws.x, ws.y, ws.w, ws.h};
        if (ws.filtered && targets_) {
            const bool kept = partial && big_ && big_kx_ == ws.kx && big_ky_ == ws.ky &&
                              big_src_w_ == src_w_ && big_src_h_ == src_h_ && frame_ && frame_w_ == ow &&
                              frame_h_ == oh;
            if (ensure_big(ws.kx, ws.ky) && ensure_frame(ow, oh)) {
                SDL_Rect from{0, 0, src_w_, src_h_};
                SDL_Rect to = dest;
                if (kept) {
                    // The change with a screen pixel around it (the smoothing
                    // blends neighbours), widened to whole repeats of the
                    // scale (4 screen pixels at a scale of a quarter), where
                    // the window's pixels begin and end with the screen's:
                    // smoothed there alone it is smoothed as in the whole.
                    auto down = [](int v) { return v / 4 * 4; };
                    auto up = [](int v, int limit) { return std::min(limit, (v + 3) / 4 * 4); };
                    from.x = down(std::max(0, changed.x - 1));
                    from.y = down(std::max(0, changed.y - 1));
                    from.w = up(changed.x + changed.w + 1, src_w_) - from.x;
                    from.h = up(changed.y + changed.h + 1, src_h_) - from.y;
                    auto at = [](int v, int size, int screen) {
                        return static_cast<int>(static_cast<long long>(v) * size / screen);
                    };
                    to.x = dest.x + at(from.x, dest.w, src_w_);
                    to.y = dest.y + at(from.y, dest.h, src_h_);
                    to.w = dest.x + at(from.x + from.w, dest.w, src_w_) - to.x;
                    to.h = dest.y + at(from.y + from.h, dest.h, src_h_) - to.y;
                }
                const SDL_Rect big_from{from.x * ws.kx, from.y * ws.ky, from.w * ws.kx, from.h * ws.ky};
                SDL_SetRenderTarget(renderer_, big_);
                SDL_RenderCopy(renderer_, source_, &from, &big_from);
                SDL_SetRenderTarget(renderer_, frame_);
                if (!kept) {
                    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
                    SDL_RenderClear(renderer_);
                }
                SDL_RenderCopy(renderer_, big_, &big_from, &to);
                SDL_SetRenderTarget(renderer_, nullptr);
                SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
                SDL_RenderPresent(renderer_);
                frame_log_.mark('f', &dest);
                return;
            }
        }
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, source_, nullptr, &dest);
        SDL_RenderPresent(renderer_);
        frame_log_.mark('f', &dest);
    }

    // The picture into the source texture: all of it, or only the rectangle.
    void upload(const IndexedImage& img, const PixelRect* only) {
        if (!source_ || src_w_ != img.width || src_h_ != img.height) {
            if (source_) SDL_DestroyTexture(source_);
            source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        img.width, img.height);
            if (!source_) return;
            SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
            src_w_ = img.width;
            src_h_ = img.height;
        }
        const PixelRect r = only ? *only : PixelRect{0, 0, img.width, img.height};
        const SDL_Rect lock{r.x, r.y, r.w, r.h};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(source_, &lock, &pixels, &pitch) != 0) return;
        for (int y = 0; y < r.h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                    static_cast<std::ptrdiff_t>(y) * pitch);
            const uint8_t* src = &img.pixels[static_cast<std::size_t>(r.y + y) * img.width + r.x];
            for (int x = 0; x < r.w; ++x) {
                uint8_t i = src[x];
                row[x] = 0xFF000000u | (i < img.palette.size() ? img.palette[i] : 0);
            }
        }
        SDL_UnlockTexture(source_);
    }

    // The window's picture, kept between frames.
    bool ensure_frame(int w, int h) {
        if (frame_ && w == frame_w_ && h == frame_h_) return true;
        if (frame_) SDL_DestroyTexture(frame_);
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        frame_w_ = frame_h_ = 0;
        if (!frame_) return false;
        SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
        frame_w_ = w;
        frame_h_ = h;
        return true;
    }

    // The screen enlarged kx times across and ky times down, smoothed when drawn.
    bool ensure_big(int kx, int ky) {
        if (!source_) return false;
        if (big_ && kx == big_kx_ && ky == big_ky_ && big_src_w_ == src_w_ && big_src_h_ == src_h_)
            return true;
        if (big_) SDL_DestroyTexture(big_);
        big_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, src_w_ * kx,
                                 src_h_ * ky);
        big_kx_ = big_ky_ = 0;
        if (!big_) return false;
        SDL_SetTextureScaleMode(big_, SDL_ScaleModeLinear);
        big_kx_ = kx;
        big_ky_ = ky;
        big_src_w_ = src_w_;
        big_src_h_ = src_h_;
        return true;
    }

    void handle_events(Machine& m) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle_event(m, ev);
    }

    void handle_event(Machine& m, const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT:
                // Closing the window ends the program as its own exit does.
                throw ProgramExit{0};
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{0};
                dirty_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                dirty_ = true;
                if (big_) SDL_DestroyTexture(big_);
                if (frame_) SDL_DestroyTexture(frame_);
                big_ = frame_ = nullptr;
                break;
            case SDL_KEYDOWN: {
                frame_log_.mark('k');
                SdlKeyAction a = sdl_key_action(ev.key.keysym.sym, ev.key.keysym.mod);
                drop_text_ = a.kind != SdlKeyAction::none;
                switch (a.kind) {
                    case SdlKeyAction::key:
                        push_key(m, a.ch, a.scan);
                        break;
                    case SdlKeyAction::ctrl_break:
                        m.break_pending = true;
                        break;
                    case SdlKeyAction::toggle_fullscreen:
                        if (!ev.key.repeat) {
                            bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                            dirty_ = true;
                        }
                        break;
                    case SdlKeyAction::screenshot:
                        if (!ev.key.repeat) screenshot(m);
                        break;
                    default:
                        break;
                }
                break;
            }
            case SDL_TEXTINPUT:
                if (drop_text_) {
                    drop_text_ = false;
                    break;
                }
                for (auto [ch, scan] : sdl_text_keys(ev.text.text)) push_key(m, ch, scan);
                break;
            default:
                break;
        }
    }

    void screenshot(const Machine& m) {
        std::string error;
        std::string name = save_screenshot(render_screen(m, blink_phase()), next_number_, error);
        title_message(name.empty() ? host_text::screenshot_not_saved(error)
                                   : host_text::screenshot_saved(name));
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* source_ = nullptr;
    SDL_Texture* big_ = nullptr;  // the screen enlarged by whole multiples
    int big_kx_ = 0, big_ky_ = 0, big_src_w_ = 0, big_src_h_ = 0;
    SDL_Texture* frame_ = nullptr;  // the window's picture, kept between frames
    int frame_w_ = 0, frame_h_ = 0;
    int src_w_ = 0, src_h_ = 0, out_w_ = 0, out_h_ = 0;
    bool targets_ = false;
    bool video_ = false;
    bool restored_ = true;
    bool dirty_ = true;
    bool drop_text_ = false;
    Uint32 last_draw_ = 0;
    Uint32 message_until_ = 0;
    uint32_t notice_serial_ = 0;
    int next_number_ = 0;
    int min_w_ = 640, min_h_ = 480;
    bool hints_again_ = false;
    IndexedImage shown_;
    SquareWaveOutput audio_;
    FrameLog frame_log_;
};

}  // namespace

std::unique_ptr<Host> make_sdl_host(std::string& error) {
    if (!display_present()) {
        error = no_display_reason();
        return nullptr;
    }
    auto h = std::make_unique<SdlHost>();
    if (!h->start(error)) return nullptr;
    return h;
}
