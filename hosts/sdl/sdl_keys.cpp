/*
 * Puts SDL key events into the terms of the shared key table and leaves the choice of PC codes to
 * that table. A key press goes through sdl_key_action, which names the key and its modifiers,
 * while typed characters come through sdl_text_keys. The two work together: when a press gives
 * none, its character is expected from the text event.
 */
#include "hosts/sdl/sdl_keys.h"

namespace {

using hostkey::Key;

Key key_of(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN:
            return Key::enter;
        case SDLK_KP_ENTER:
            return Key::kp_enter;
        case SDLK_BACKSPACE:
            return Key::backspace;
        case SDLK_ESCAPE:
            return Key::escape;
        case SDLK_TAB:
            return Key::tab;
        case SDLK_UP:
            return Key::up;
        case SDLK_DOWN:
            return Key::down;
        case SDLK_LEFT:
            return Key::left;
        case SDLK_RIGHT:
            return Key::right;
        case SDLK_HOME:
            return Key::home;
        case SDLK_END:
            return Key::end;
        case SDLK_PAGEUP:
            return Key::pgup;
        case SDLK_PAGEDOWN:
            return Key::pgdn;
        case SDLK_INSERT:
            return Key::ins;
        case SDLK_DELETE:
            return Key::del;
        case SDLK_KP_0:
            return Key::kp_0;
        case SDLK_KP_1:
            return Key::kp_1;
        case SDLK_KP_2:
            return Key::kp_2;
        case SDLK_KP_3:
            return Key::kp_3;
        case SDLK_KP_4:
            return Key::kp_4;
        case SDLK_KP_5:
            return Key::kp_5;
        case SDLK_KP_6:
            return Key::kp_6;
        case SDLK_KP_7:
            return Key::kp_7;
        case SDLK_KP_8:
            return Key::kp_8;
        case SDLK_KP_9:
            return Key::kp_9;
        case SDLK_KP_PERIOD:
            return Key::kp_period;
        case SDLK_F1:
            return Key::f1;
        case SDLK_F2:
            return Key::f2;
        case SDLK_F3:
            return Key::f3;
        case SDLK_F4:
            return Key::f4;
        case SDLK_F5:
            return Key::f5;
        case SDLK_F6:
            return Key::f6;
        case SDLK_F7:
            return Key::f7;
        case SDLK_F8:
            return Key::f8;
        case SDLK_F9:
            return Key::f9;
        case SDLK_F10:
            return Key::f10;
        case SDLK_F11:
            return Key::f11;
        case SDLK_F12:
            return Key::f12;
        case SDLK_PAUSE:
            return Key::pause;
        case SDLK_CANCEL:
            return Key::cancel;
        default:
            // Enter, Tab, Escape, Backspace and Delete also lie below 128, so they must be matched
            // above. Of the rest, 'a' is 97 and becomes character; arrow-like keys and letters
            // beyond ASCII lie higher and become other.
            return sym >= 0 && sym < 128 ? Key::character : Key::other;
    }
}

}  // namespace

SdlKeyAction sdl_key_action(SDL_Keycode sym, uint16_t mod) {
    hostkey::Mods m;
    m.ctrl = mod & KMOD_CTRL;
    // With AltGr, left_alt stays false and any_alt is true, so for a character key the table skips
    // both its Alt and Ctrl chords and returns none.
    m.left_alt = mod & KMOD_LALT;
    m.any_alt = mod & KMOD_ALT;
    m.shift = mod & KMOD_SHIFT;
    m.num_lock = mod & KMOD_NUM;
    Key k = key_of(sym);
    // Ctrl with 'a' passes 97 and comes back as character 1; other kinds of key pass 0.
    return hostkey::pc_key_action(k, k == Key::character ? static_cast<unsigned>(sym) : 0, m);
}

std::vector<std::pair<uint8_t, uint8_t>> sdl_text_keys(const char* utf8) {
    return hostkey::text_keys(utf8);
}
