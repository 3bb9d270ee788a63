// The PC codes of the keys of a real keyboard: one table for the hosts that
// receive key presses with names (the window's SDL events, the browser's
// key events).  Each host names its key and modifiers in these terms; the
// table gives the PC key, or says that the key only types text (which
// arrives on its own), or that it is a chord of the host itself.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hosts/shared/pckeys.h"

namespace hostkey {

enum class Key {
    other,      // no key of the table (its text, if any, is typed)
    character,  // a key that types an ASCII character: ch is it, unshifted ('a', '1', '[')
    enter,
    kp_enter,
    backspace,
    escape,
    tab,
    up,
    down,
    left,
    right,
    home,
    end,
    pgup,
    pgdn,
    ins,
    del,
    kp_0,
    kp_1,
    kp_2,
    kp_3,
    kp_4,
    kp_5,
    kp_6,
    kp_7,
    kp_8,
    kp_9,
    kp_period,  // the keypad's digits
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    pause,
    cancel,  // Pause (Break with Ctrl) and the Break key itself
};

struct Mods {
    bool ctrl = false;
    bool left_alt = false;  // only the left Alt is Alt: AltGr (the right one) still types
    bool any_alt = false;
    bool shift = false;
    bool num_lock = false;
};

struct KeyAction {
    enum Kind { none, key, swallow, ctrl_break, toggle_fullscreen, screenshot } kind = none;
    uint8_t ch = 0, scan = 0;  // for key: the character, or 0 and the second code
};

namespace detail {

inline KeyAction key(uint8_t ch, uint8_t scan) {
    KeyAction a;
    a.kind = KeyAction::key;
    a.ch = ch;
    a.scan = scan;
    return a;
}

inline KeyAction ext(uint8_t scan) {
    return key(0, scan);
}

// Navigation keys: plain and with Ctrl.
inline bool navigation(Key k, bool ctrl, KeyAction& out) {
    using namespace pckey;
    switch (k) {
        case Key::up:
            out = ext(up);
            return true;
        case Key::down:
            out = ext(down);
            return true;
        case Key::left:
            out = ext(ctrl ? ctrl_left : left);
            return true;
        case Key::right:
            out = ext(ctrl ? ctrl_right : right);
            return true;
        case Key::home:
            out = ext(ctrl ? ctrl_home : home);
            return true;
        case Key::end:
            out = ext(ctrl ? ctrl_end : end);
            return true;
        case Key::pgup:
            out = ext(ctrl ? ctrl_pgup : pgup);
            return true;
        case Key::pgdn:
            out = ext(ctrl ? ctrl_pgdn : pgdn);
            return true;
        case Key::ins:
            out = ext(ins);
            return true;
        case Key::del:
            out = ext(del);
            return true;
        default:
            return false;
    }
}

// The keypad without Num Lock moves like the navigation keys.
inline Key keypad_navigation(Key k) {
    switch (k) {
        case Key::kp_8:
            return Key::up;
        case Key::kp_2:
            return Key::down;
        case Key::kp_4:
            return Key::left;
        case Key::kp_6:
            return Key::right;
        case Key::kp_7:
            return Key::home;
        case Key::kp_1:
            return Key::end;
        case Key::kp_9:
            return Key::pgup;
        case Key::kp_3:
            return Key::pgdn;
        case Key::kp_0:
            return Key::ins;
        case Key::kp_period:
            return Key::del;
        default:
            return Key::other;
    }
}

}  // namespace detail

// What a key press means.  none: not a key of its own; the character it
// types arrives as text.  swallow: a chord that is no PC key; its text is
// dropped too.  Alt+Enter switches full screen and F12 takes a screenshot
// (the window host's own keys).
inline KeyAction pc_key_action(Key k, unsigned ch, const Mods& m) {
    using namespace detail;
    const bool ctrl = m.ctrl, alt = m.left_alt, any_alt = m.any_alt, shift = m.shift;
    KeyAction a;

    if ((k == Key::enter || k == Key::kp_enter) && any_alt && !ctrl) {
        a.kind = KeyAction::toggle_fullscreen;
        return a;
    }
    if (k == Key::f12 && !ctrl && !any_alt) {
        a.kind = KeyAction::screenshot;
        return a;
    }
    if ((k == Key::pause && ctrl) || k == Key::cancel) {
        a.kind = KeyAction::ctrl_break;
        return a;
    }
    if (k >= Key::f1 && k <= Key::f10) {
        int n = static_cast<int>(k) - static_cast<int>(Key::f1);
        uint8_t base = alt ? pckey::alt_f1 : ctrl ? pckey::ctrl_f1 : shift ? pckey::shift_f1 : pckey::f1;
        return ext(static_cast<uint8_t>(base + n));
    }
    if (navigation(k, ctrl, a)) return a;
    if (!m.num_lock) {
        Key nav = keypad_navigation(k);
        if (nav != Key::other && navigation(nav, ctrl, a)) return a;
    }
    switch (k) {
        case Key::enter:
        case Key::kp_enter:
            return key(ctrl ? 10 : 13, 28);
        case Key::backspace:
            return key(ctrl ? 127 : 8, 14);
        case Key::escape:
            return key(27, 1);
        case Key::tab:
            return shift ? ext(pckey::shift_tab) : key(9, 15);
        default:
            break;
    }
    // Chords: their text (if any) is not a key of its own.
    if (k == Key::character && ch < 128) {
        const unsigned c = ch;
        if (alt) {
            uint8_t s = pckey::alt_scan(c);
            if (s) return ext(s);
            a.kind = KeyAction::swallow;
            return a;
        }
        if (ctrl && !any_alt) {
            if (c >= 'a' && c <= 'z') return key(static_cast<uint8_t>(c - 'a' + 1), pckey::scan_of_ascii(c));
            switch (c) {
                case '[':
                    return key(27, 26);
                case '\\':
                    return key(28, 43);
                case ']':
                    return key(29, 27);
                case '6':
                    return key(30, 7);
                case '-':
                    return key(31, 12);
                case '2':
                    return ext(3);
                case ' ':
                    return key(32, 57);
                default:
                    a.kind = KeyAction::swallow;
                    return a;
            }
        }
    }
    return a;
}

// The PC keys of typed text (UTF-8): code page 437 characters with their
// scan codes; characters outside the code page are dropped.
inline std::vector<std::pair<uint8_t, uint8_t>> text_keys(const char* utf8) {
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
        out.emplace_back(static_cast<uint8_t>(b),
                         b < 128 ? pckey::scan_of_ascii(static_cast<unsigned>(b)) : 0);
    }
    return out;
}

}  // namespace hostkey
