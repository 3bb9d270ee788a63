#include "hosts/sdl/sdl_keys.h"

#include "hosts/shared/pckeys.h"

namespace {

SdlKeyAction key(uint8_t ch, uint8_t scan) {
    SdlKeyAction a;
    a.kind = SdlKeyAction::key;
    a.ch = ch;
    a.scan = scan;
    return a;
}

SdlKeyAction ext(uint8_t scan) { return key(0, scan); }

// Navigation keys: plain and with Ctrl.
bool navigation(SDL_Keycode sym, bool ctrl, SdlKeyAction& out) {
    using namespace pckey;
    switch (sym) {
    case SDLK_UP: out = ext(up); return true;
    case SDLK_DOWN: out = ext(down); return true;
    case SDLK_LEFT: out = ext(ctrl ? ctrl_left : left); return true;
    case SDLK_RIGHT: out = ext(ctrl ? ctrl_right : right); return true;
    case SDLK_HOME: out = ext(ctrl ? ctrl_home : home); return true;
    case SDLK_END: out = ext(ctrl ? ctrl_end : end); return true;
    case SDLK_PAGEUP: out = ext(ctrl ? ctrl_pgup : pgup); return true;
    case SDLK_PAGEDOWN: out = ext(ctrl ? ctrl_pgdn : pgdn); return true;
    case SDLK_INSERT: out = ext(ins); return true;
    case SDLK_DELETE: out = ext(del); return true;
    default: return false;
    }
}

// The keypad without Num Lock moves like the navigation keys.
SDL_Keycode keypad_navigation(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_KP_8: return SDLK_UP;
    case SDLK_KP_2: return SDLK_DOWN;
    case SDLK_KP_4: return SDLK_LEFT;
    case SDLK_KP_6: return SDLK_RIGHT;
    case SDLK_KP_7: return SDLK_HOME;
    case SDLK_KP_1: return SDLK_END;
    case SDLK_KP_9: return SDLK_PAGEUP;
    case SDLK_KP_3: return SDLK_PAGEDOWN;
    case SDLK_KP_0: return SDLK_INSERT;
    case SDLK_KP_PERIOD: return SDLK_DELETE;
    default: return SDLK_UNKNOWN;
    }
}

}  // namespace

SdlKeyAction sdl_key_action(SDL_Keycode sym, uint16_t mod) {
    const bool ctrl = mod & KMOD_CTRL;
    const bool alt = mod & KMOD_LALT;
    const bool any_alt = mod & KMOD_ALT;
    const bool shift = mod & KMOD_SHIFT;
    SdlKeyAction a;

    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && any_alt && !ctrl) {
        a.kind = SdlKeyAction::toggle_fullscreen;
        return a;
    }
    if (sym == SDLK_F12 && !ctrl && !any_alt) {
        a.kind = SdlKeyAction::screenshot;
        return a;
    }
    if ((sym == SDLK_PAUSE && ctrl) || sym == SDLK_CANCEL) {
        a.kind = SdlKeyAction::ctrl_break;
        return a;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        int n = static_cast<int>(sym - SDLK_F1);
        uint8_t base = alt ? pckey::alt_f1 : ctrl ? pckey::ctrl_f1 : shift ? pckey::shift_f1 : pckey::f1;
        return ext(static_cast<uint8_t>(base + n));
    }
    if (navigation(sym, ctrl, a)) return a;
    if (!(mod & KMOD_NUM)) {
        SDL_Keycode nav = keypad_navigation(sym);
        if (nav != SDLK_UNKNOWN && navigation(nav, ctrl, a)) return a;
    }
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key(ctrl ? 10 : 13, 28);
    case SDLK_BACKSPACE: return key(ctrl ? 127 : 8, 14);
    case SDLK_ESCAPE: return key(27, 1);
    case SDLK_TAB: return shift ? ext(pckey::shift_tab) : key(9, 15);
    default: break;
    }
    // Chords: their text (if any) is not a key of its own.
    if (sym >= 0 && sym < 128) {
        unsigned c = static_cast<unsigned>(sym);
        if (alt) {
            uint8_t s = pckey::alt_scan(c);
            if (s) return ext(s);
            a.kind = SdlKeyAction::swallow;
            return a;
        }
        if (ctrl && !any_alt) {
            if (c >= 'a' && c <= 'z') return key(static_cast<uint8_t>(c - 'a' + 1), pckey::scan_of_ascii(c));
            switch (c) {
            case '[': return key(27, 26);
            case '\\': return key(28, 43);
            case ']': return key(29, 27);
            case '6': return key(30, 7);
            case '-': return key(31, 12);
            case '2': return ext(3);
            case ' ': return key(32, 57);
            default: a.kind = SdlKeyAction::swallow; return a;
            }
        }
    }
    return a;
}

std::vector<std::pair<uint8_t, uint8_t>> sdl_text_keys(const char* utf8) {
    std::vector<std::pair<uint8_t, uint8_t>> out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        char32_t c;
        int more;
        if (*p < 0x80) {
            c = *p;
            more = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            c = *p & 0x1F;
            more = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            c = *p & 0x0F;
            more = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            c = *p & 0x07;
            more = 3;
        } else {
            ++p;
            continue;
        }
        ++p;
        bool bad = false;
        for (int k = 0; k < more; ++k) {
            if ((*p & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (bad) continue;
        int b = pckey::cp437_from_unicode(c);
        if (b < 0) continue;
        out.emplace_back(static_cast<uint8_t>(b), b < 128 ? pckey::scan_of_ascii(static_cast<unsigned>(b)) : 0);
    }
    return out;
}
