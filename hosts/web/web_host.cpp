#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "hosts/shared/cp437.h"
#include "hosts/text_screen/text_render.h"
#include "hosts/web/web_keys.h"
#include "platform/crt.h"
#include "platform/key_journal.h"
#include "platform/messages.h"
#include "services/png.h"

// The page's side (hosts/web/site/page.js); obravikPage is its one global object.
// clang-format off
EM_JS(double, page_now, (), { return performance.now(); });
EM_JS(void, page_modifier_bits, (int ctrl, int left_alt, int any_alt, int shift, int num_lock), {
    obravikPage.setModifierBits({ ctrl, leftAlt: left_alt, anyAlt: any_alt, shift, numLock: num_lock });
});
EM_JS(int, page_key_take, (char* key, int key_len, char* code, int code_len), {
    const e = obravikPage.keys.shift();
    if (!e) return -1;
    stringToUTF8(e.key, key, key_len);
    stringToUTF8(e.code, code, code_len);
    return e.mods;
});
// The pending request: 0 none, 1 a P (its text's length in bytes in *len), 2 a new start.
EM_JS(int, page_request_kind, (int* len), {
    const r = obravikPage.request;
    if (r === null) return 0;
    HEAP32[len >> 2] = r.kind === 'p' ? lengthBytesUTF8(r.text) : 0;
    return r.kind === 'p' ? 1 : 2;
});
EM_JS(void, page_request_take, (char* buf, int len), {
    const r = obravikPage.request;
    obravikPage.request = null;
    if (r !== null && r.kind === 'p') stringToUTF8(r.text, buf, len);
});
// The picture as the canvas's pixels (RGBA bytes, 4 to a pixel).
EM_JS(void, page_present, (const uint8_t* rgba, int w, int h), {
    obravikPage.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
});
EM_JS(void, page_tone, (int hz), { obravikPage.tone(hz); });
EM_JS(void, page_tone_elapse, (int ms), { obravikPage.toneElapse(ms); });
EM_JS(void, page_waiting, (const char* text), { obravikPage.waiting(UTF8ToString(text)); });
EM_JS(void, page_busy, (), { obravikPage.busy(); });
EM_JS(void, page_ended, (int status), { obravikPage.ended(status); });
EM_JS(int, page_language_length, (), { return lengthBytesUTF8(obravikPage.language()); });
EM_JS(void, page_language_take, (char* buf, int len), { stringToUTF8(obravikPage.language(), buf, len); });
// clang-format on
EM_ASYNC_JS(void, page_wait, (int ms), { await obravikPage.wait(ms); });
EM_ASYNC_JS(int, page_wait_restart, (), { return await obravikPage.waitRestart(); });

namespace {

constexpr double busy_present_ms = 30;  // a busy program's screen is shown (and the page runs) this often

KeyScriptPlayer::Typist into(Machine& m) {
    return [&m](uint8_t ch, uint8_t scan) { push_key(m, ch, scan); };
}

}  // namespace

WebHost::WebHost() {
    // The page builds each key's modifier word with the bits the host reads.
    page_modifier_bits(web_mod_ctrl, web_mod_left_alt, web_mod_any_alt, web_mod_shift, web_mod_num_lock);
}

void WebHost::take_keys(Machine& m) {
    char key[64], code[64];
    int mods;
    while ((mods = page_key_take(key, sizeof key, code, sizeof code)) >= 0) {
        WebKeys w = web_key_event(key, code, web_mods(mods));
        if (w.kind == hostkey::KeyAction::ctrl_break) m.break_pending = true;
        for (auto [c, s] : w.keys) push_key(m, c, s);
    }
}

void WebHost::check_request() {
    int len = 0;
    if (!page_request_kind(&len)) return;
    if (take_request(accepted_)) throw WebPageRequest{};
}

bool WebHost::take_request(PageRequest& request) {
    for (;;) {
        int len = 0;
        const int kind = page_request_kind(&len);
        if (kind == 0) return false;
        std::string text(static_cast<std::size_t>(len) + 1, '\0');
        page_request_take(text.data(), len + 1);
        text.resize(static_cast<std::size_t>(len));
        if (kind == 2) {
            request = {PageRequest::restart, "", ""};
            return true;
        }
        if (!filter_ || filter_(text)) {
            request = {PageRequest::p, text, ""};
            return true;
        }
    }
}

std::string WebHost::page_language() {
    const int len = page_language_length();
    std::string lang(static_cast<std::size_t>(len) + 1, '\0');
    page_language_take(lang.data(), len + 1);
    lang.resize(static_cast<std::size_t>(len));
    return lang;
}

void WebHost::present(const Machine& m) {
    if (key_journal_replaying()) return;
    draw(m, false);
}

// The screen goes to the canvas only when its picture changed: the text
// screen's blink phase is part of the picture.  The graphics screen is
// compared and converted straight from its memory.
void WebHost::draw(const Machine& m, bool always) {
    last_draw_ = page_now();
    const bool blink_on = static_cast<long long>(last_draw_ / blink_period_ms) % 2 == 0;
    ScreenPixels screen;
    IndexedImage text;
    if (!graphics_screen_pixels(m.g, screen)) {
        text = render_text_screen(m, blink_on);
        screen = {text.width, text.height, text.pixels.data(), text.palette.data(), text.palette.size()};
    }
    const std::size_t n = static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height);
    if (!always && have_shown_ && screen.width == shown_w_ && screen.height == shown_h_ &&
        std::equal(screen.palette, screen.palette + screen.palette_size, shown_palette_.begin(),
                   shown_palette_.end()) &&
        std::equal(screen.pixels, screen.pixels + n, shown_pixels_.begin(), shown_pixels_.end()))
        return;
    have_shown_ = true;
    shown_w_ = screen.width;
    shown_h_ = screen.height;
    shown_pixels_.assign(screen.pixels, screen.pixels + n);
    shown_palette_.assign(screen.palette, screen.palette + screen.palette_size);
    // Each colour of the palette (0xRRGGBB) as the canvas's bytes R, G, B, 255;
    // a value beyond the palette is its last colour.
    uint32_t colour[256] = {};
    for (std::size_t i = 0; i < 256; ++i) {
        if (shown_palette_.empty()) break;
        const uint32_t c = shown_palette_[std::min(i, shown_palette_.size() - 1)];
        colour[i] = 0xff000000u | ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
    }
    rgba_.resize(n);
    for (std::size_t i = 0; i < n; ++i) rgba_[i] = colour[shown_pixels_[i]];
    page_present(reinterpret_cast<const uint8_t*>(rgba_.data()), shown_w_, shown_h_);
}

// How long a wait sleeps before it looks at the screen again: until the
// next blink phase when something blinks, else until a key wakes it.
int WebHost::wait_timeout(const Machine& m) const {
    int t = 60000;
    if (text_screen_blinks(m)) {
        const long long now = static_cast<long long>(page_now());
        t = static_cast<int>(blink_period_ms - now % blink_period_ms) + 1;
    }
    return std::max(t, 1);
}

void WebHost::pump(Machine& m, bool wait) {
    if (key_journal_replaying()) return;
    take_keys(m);
    check_request();
    if (!wait) {
        player_.poll(into(m));
        const double now = page_now();
        if (now - last_draw_ >= busy_present_ms) draw(m, false);
        if (now - last_yield_ >= busy_present_ms) {
            last_yield_ = now;
            page_wait(0);  // the browser shows the screen and delivers keys
            take_keys(m);
            check_request();
        }
        return;
    }
    player_.type_busy_steps(into(m));  // those still waiting are typed first
    if (m.keys.empty()) player_.type_next_step(into(m));
    // The screen goes to the canvas first; then the page hears what it shows
    // (the hook), that the program waits, and the text screen as text (for a
    // screen reader and for the page's tests).
    if (m.keys.empty()) draw(m, false);
    if (wait_hook_) wait_hook_();
    if (m.keys.empty()) page_waiting(m.g.active ? "" : text_screen_utf8(m).c_str());
    while (m.keys.empty()) {
        // A new language of the page: the program is run again to this
        // wait in it (the front end replays the keyboard's journal).
        std::string lang = page_language();
        if (lang != current_language() && language_known(lang)) {
            accepted_ = {PageRequest::language, "", std::move(lang)};
            throw WebPageRequest{};
        }
        draw(m, false);
        page_wait(wait_timeout(m));
        last_yield_ = page_now();
        take_keys(m);
        check_request();
    }
    page_busy();
    draw(m, false);
}

void WebHost::tone(int hz) {
    if (key_journal_replaying()) return;
    page_tone(hz);
}

void WebHost::flush(Machine& m) {
    if (key_journal_replaying()) return;  // the replayed keys are the keys typed then
    player_.type_busy_steps(into(m));
}

void WebHost::sleep_ms(Machine& m, int ms) {
    if (key_journal_replaying()) {
        if (ms > 0) m.clock_ms += static_cast<uint64_t>(ms);
        return;
    }
    player_.type_busy_steps(into(m));
    if (ms <= 0) return;
    m.clock_ms += static_cast<uint64_t>(ms);
    page_tone_elapse(ms);  // the tone (or silence) on the audio clock lasts exactly this long
    draw(m, false);        // what was drawn before the delay is seen during it
    const double deadline = page_now() + ms;
    for (;;) {
        take_keys(m);
        check_request();
        const double now = page_now();
        if (now - last_draw_ >= busy_present_ms) draw(m, false);
        if (now >= deadline) break;
        page_wait(static_cast<int>(std::min(deadline - now, busy_present_ms)) + 1);
        last_yield_ = page_now();
    }
}

void WebHost::restore() {
    page_tone(0);
}

bool WebHost::ended(int status) {
    page_tone(0);
    page_ended(status);
    return page_wait_restart() != 0;
}
