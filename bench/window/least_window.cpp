// The least SDL2 window that shows a PC text screen: a 640x400 picture in a
// streaming texture, scaled into the largest 4:3 place of a window
// of the given size (by default as SDL scales, nearest); a key changes a character cell and the frame is
// shown again, and the cursor blinks every 270 ms.  The window host's benchmark (window_bench.sh) measures it
// beside the program: key to frame, and the processor time of the blinking.
//
//   obravik-least-window WIDTH HEIGHT [nearest|linear]
//
// Scaled as SDL does by default (nearest), or smoothly.
// With OBRAVIK_BENCH_FRAME_LOG naming a file, each key appends "k" and each
// frame "f" with the microseconds of the performance counter, as the
// program's window host does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int screen_w = 640, screen_h = 400, blink_ms = 270;

double now_us() {
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1e6 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 1280, h = argc > 2 ? std::atoi(argv[2]) : 960;
    std::FILE* log = nullptr;
    if (const char* p = std::getenv("OBRAVIK_BENCH_FRAME_LOG"); p && *p) log = std::fopen(p, "w");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    if (argc > 3) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, argv[3]);
    SDL_Window* win = SDL_CreateWindow("least window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
    SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                               screen_w, screen_h)
                           : nullptr;
    if (!tex) return 1;
    // The menu's backdrop: the checker of the shade character, grey on black.
    std::vector<Uint32> pixels(static_cast<std::size_t>(screen_w) * screen_h);
    for (int y = 0; y < screen_h; ++y)
        for (int x = 0; x < screen_w; ++x)
            pixels[static_cast<std::size_t>(y) * screen_w + x] = ((x + y) & 1) ? 0xFFAAAAAAu : 0xFF000000u;
    int typed = 0;
    bool cursor = true;
    auto cell = [&](int col, int row, Uint32 colour) {
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = col * 8; x < col * 8 + 8; ++x)
                pixels[static_cast<std::size_t>(y) * screen_w + x] = colour;
    };
    auto frame = [&] {
        cell(30 + typed % 20, 12, 0xFFFFFFFFu);
        for (int y = 12 * 16 + 14; y < 12 * 16 + 16; ++y)
            for (int x = 0; x < 8; ++x)
                pixels[static_cast<std::size_t>(y) * screen_w + (50 * 8) + x] =
                    cursor ? 0xFFFFFFFFu : 0xFF0000AAu;
        SDL_UpdateTexture(tex, nullptr, pixels.data(), screen_w * 4);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(ren, &ow, &oh);
        int dw = ow, dh = ow * 3 / 4;
        if (dh > oh) {
            dh = oh;
            dw = oh * 4 / 3;
        }
        const SDL_Rect dest{(ow - dw) / 2, (oh - dh) / 2, dw, dh};
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        SDL_RenderCopy(ren, tex, nullptr, &dest);
        SDL_RenderPresent(ren);
        if (log) {
            std::fprintf(log, "f %.0f\n", now_us());
            std::fflush(log);
        }
    };
    frame();
    for (;;) {
        const int wait = static_cast<int>(blink_ms - SDL_GetTicks() % blink_ms) + 1;
        SDL_Event ev;
        if (SDL_WaitEventTimeout(&ev, wait)) {
            if (ev.type == SDL_QUIT) break;
            if (ev.type == SDL_KEYDOWN) {
                if (log) std::fprintf(log, "k %.0f\n", now_us());
                if (ev.key.keysym.sym == SDLK_ESCAPE) break;
                ++typed;
                frame();
            } else if (ev.type == SDL_WINDOWEVENT) {
                frame();
            }
        }
        const bool phase = (SDL_GetTicks() / blink_ms) % 2 == 0;
        if (phase != cursor) {
            cursor = phase;
            frame();
        }
    }
    if (log) std::fclose(log);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
