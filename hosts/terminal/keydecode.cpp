/*
 * Turns the bytes a terminal sends into PC key codes, pairs of character and scan code. decode_key
 * looks at the front of the buffer and either takes one key or sequence, reporting how many bytes
 * it used, or uses none because more bytes are needed. ESC sequences go to the decoders for CSI,
 * SS3 and APC, other bytes through the ASCII or UTF-8 path. The caller removes the used bytes and
 * calls again, and sets timed_out when no more input is coming, which settles sequences that are
 * still incomplete.
 */
#include "hosts/terminal/keydecode.h"

#include <string>

#include "hosts/shared/pckeys.h"

namespace {

using namespace pckey;

constexpr uint8_t esc_scan = 1, bksp_scan = 14, tab_scan = 15, enter_scan = 28;

// The bit values match the terminal's modifier parameter less one, so the parameter can be used
// directly: 5 means 4, which is Ctrl.
enum Mod : int { m_shift = 1, m_alt = 2, m_ctrl = 4 };

// An extended key has character 0 and is told apart by its scan code alone.
PcKey ext(uint8_t scan) {
    return {0, scan};
}

// A typed character (ASCII or code page 437) with its scan code.
PcKey character(uint8_t c) {
    // Characters from 128 up have no ASCII key to look up, so their scan code is 0.
    return {c, c < 128 ? scan_of_ascii(c) : uint8_t{0}};
}

// Function key n (1..12) with modifiers.
PcKey function_key(int n, int mods) {
    // F11 and F12 do not follow on from F10, so they have codes of their own: F11 is 133 plain,
    // 135 with Shift, 137 with Ctrl and 139 with Alt. With several modifiers Alt wins over Ctrl,
    // and Ctrl over Shift.
    if (n == 11)
        return ext(static_cast<uint8_t>(133 + ((mods & m_alt)     ? 6
                                               : (mods & m_ctrl)  ? 4
                                               : (mods & m_shift) ? 2
                                                                  : 0)));
    if (n == 12)
        return ext(static_cast<uint8_t>(134 + ((mods & m_alt)     ? 6
                                               : (mods & m_ctrl)  ? 4
                                               : (mods & m_shift) ? 2
                                                                  : 0)));
    uint8_t base = (mods & m_alt) ? alt_f1 : (mods & m_ctrl) ? ctrl_f1 : (mods & m_shift) ? shift_f1 : f1;
    return ext(static_cast<uint8_t>(base + n - 1));
}

enum class Nav { up, down, left, right, home, end, pgup, pgdn, ins, del };

// Ctrl is the one modifier that matters here, and just for the keys with a Ctrl code below; Up,
// Down, Ins and Del give the same code with any modifiers.
PcKey navigation(Nav k, int mods) {
    bool ctrl = mods & m_ctrl;
    switch (k) {
        case Nav::up:
            return ext(up);
        case Nav::down:
            return ext(down);
        case Nav::left:
            return ext(ctrl ? ctrl_left : left);
        case Nav::right:
            return ext(ctrl ? ctrl_right : right);
        case Nav::home:
            return ext(ctrl ? ctrl_home : home);
        case Nav::end:
            return ext(ctrl ? ctrl_end : end);
        case Nav::pgup:
            return ext(ctrl ? ctrl_pgup : pgup);
        case Nav::pgdn:
            return ext(ctrl ? ctrl_pgdn : pgdn);
        case Nav::ins:
            return ext(ins);
        case Nav::del:
            return ext(del);
    }
    return ext(0);
}

// Ctrl with the punctuation keys: the control byte the terminal sends and
// the key the PC keyboard gives (Ctrl+2 and Ctrl+6, Ctrl+- name the same keys
// as Ctrl+@, Ctrl+^ and Ctrl+_ on the keyboards that have them so).
struct ControlPunctuation {
    // Where a key has no second name, also repeats key, so a search can test both without a
    // special case.
    char key, also;
    uint8_t byte;
    PcKey pc;
};
// clang-format off
constexpr ControlPunctuation control_punctuation[] = {
    {'@',  '2', 0x00, {0, 3}},
    {'[',  '[', 0x1B, {27, 26}},
    {'\\', '\\', 0x1C, {28, 43}},
    {']',  ']', 0x1D, {29, 27}},
    {'^',  '6', 0x1E, {30, 7}},
    {'_',  '-', 0x1F, {31, 12}},
};
// clang-format on

// Control bytes and ASCII as the PC keyboard gives them.
bool plain_byte(uint8_t b, const KeyDecodeOptions& o, PcKey& k) {
    switch (b) {
        case 0x08:
            // Terminals differ in which of the two bytes the Backspace key sends. The option swaps
            // them, so that Backspace gives 8 and Ctrl+Backspace gives 127 either way.
            k = o.backspace_sends_del ? PcKey{127, bksp_scan} : PcKey{8, bksp_scan};
            return true;
        case 0x7F:
            k = o.backspace_sends_del ? PcKey{8, bksp_scan} : PcKey{127, bksp_scan};
            return true;
        case 0x09:
            k = {9, tab_scan};
            return true;
        case 0x0D:
            k = {13, enter_scan};
            return true;
        case 0x0A:
            k = {10, enter_scan};
            return true;  // Ctrl+Enter / Ctrl+J
        case 0x1B:
            k = {27, esc_scan};  // the Esc key (Ctrl+[ sends the same byte)
            return true;
        default:
            break;
    }
    // Covers byte 0 and 0x1C to 0x1F; 0x1B has already been taken as the Esc key above.
    for (const ControlPunctuation& c : control_punctuation)
        if (c.byte == b) {
            k = c.pc;
            return true;
        }
    // Ctrl+letter arrives as the letter's place in the alphabet, so byte 3 becomes character 3
    // with the scan code of C. Bytes 8, 9, 10 and 13 never get here, because the switch gives them
    // to Backspace, Tab and Enter.
    if (b >= 1 && b <= 26) {
        k = {b, scan_of_ascii('a' + b - 1u)};
        return true;
    }
    if (b >= 0x20 && b < 0x7F) {
        k = character(b);
        return true;
    }
    // Reached just by bytes from 0x80 up, which decode_key handles as UTF-8 instead of passing
    // them here.
    return false;
}

// The keypad and the navigation keys in the kitty keyboard protocol's
// private-use area: the character they type, or the key they are.
struct KittyKey {
    // For entries that have a character, nav is a filler and is not read.
    long code;
    char ch;  // 0: not a character
    Nav nav;  // when ch is 0 and enter is false
    bool enter = false;
};
// clang-format off
constexpr KittyKey kitty_keys[] = {
    {57399, '0', Nav::up}, {57400, '1', Nav::up}, {57401, '2', Nav::up}, {57402, '3', Nav::up},
    {57403, '4', Nav::up}, {57404, '5', Nav::up}, {57405, '6', Nav::up}, {57406, '7', Nav::up},
    {57407, '8', Nav::up}, {57408, '9', Nav::up},
    {57409, '.', Nav::up}, {57410, '/', Nav::up}, {57411, '*', Nav::up}, {57412, '-', Nav::up},
    {57413, '+', Nav::up}, {57414, 0, Nav::up, true}, {57415, '=', Nav::up},
    {57417, 0, Nav::left}, {57418, 0, Nav::right}, {57419, 0, Nav::up},   {57420, 0, Nav::down},
    {57421, 0, Nav::pgup}, {57422, 0, Nav::pgdn},  {57423, 0, Nav::home}, {57424, 0, Nav::end},
    {57425, 0, Nav::ins},  {57426, 0, Nav::del},
};
// clang-format on

// A key given by its Unicode code and modifiers (CSI u, modifyOtherKeys).
bool unicode_key(long code, long shifted, int mods, PcKey& k) {
    // Works in stages: keys with fixed codes first, then the keypad table, then ASCII with its
    // modifiers, and last the other characters through code page 437. It returns false when the PC
    // keyboard has no code for the combination, and the caller then drops the sequence.
    const bool alt = mods & m_alt, ctrl = mods & m_ctrl, shift = mods & m_shift;
    switch (code) {
        case 27:
            k = {27, esc_scan};
            return true;
        case 13:
            // Alt is tested before Ctrl, as for the function keys, so Ctrl+Alt+Enter counts as
            // Alt+Enter.
            k = alt ? ext(enter_scan) : ctrl ? PcKey{10, enter_scan} : PcKey{13, enter_scan};
            return true;
        case 9:
            k = shift ? ext(shift_tab) : PcKey{9, tab_scan};
            return true;
        case 8:
        case 127:
            k = alt ? ext(bksp_scan) : ctrl ? PcKey{127, bksp_scan} : PcKey{8, bksp_scan};
            return true;
        default:
            break;
    }
    for (const KittyKey& kk : kitty_keys) {
        if (kk.code != code) continue;
        if (kk.enter) {
            k = ctrl ? PcKey{10, enter_scan} : PcKey{13, enter_scan};
            return true;
        }
        if (!kk.ch) {
            k = navigation(kk.nav, mods);
            return true;
        }
        // A keypad character goes on as the ordinary character, so modifiers apply to it below:
        // Ctrl with keypad 2 ends as Ctrl+2, {0, 3}.
        code = kk.ch;
        break;
    }
    // Must come after the keypad loop, whose codes also lie in this range and have been replaced
    // by now.
    if (code >= 57344) return false;  // modifier keys, media keys ...
    if (code < 128) {
        unsigned c = static_cast<unsigned>(code);
        // Alt gives a scan code without a character, and takes precedence over Ctrl and Shift.
        if (alt) {
            uint8_t s = alt_scan(c);
            if (!s) return false;
            k = ext(s);
            return true;
        }
        if (ctrl) {
            if (c >= 'a' && c <= 'z') {
                k = {static_cast<uint8_t>(c - 'a' + 1), scan_of_ascii(c)};
                return true;
            }
            // Upper and lower case give the same control code, so Ctrl+C is 3 whichever letter the
            // terminal reports.
            if (c >= 'A' && c <= 'Z') {
                k = {static_cast<uint8_t>(c - 'A' + 1), scan_of_ascii(c)};
                return true;
            }
            if (c == ' ') {
                k = {32, 57};
                return true;
            }
            for (const ControlPunctuation& p : control_punctuation)
                if (c == static_cast<unsigned>(p.key) || c == static_cast<unsigned>(p.also)) {
                    k = p.pc;
                    return true;
                }
            return false;
        }
        if (shift) {
            // The terminal has said what Shift makes of the key, which depends on the keyboard
            // layout: 49 with shifted 33 gives "!". Passing no shifted code and no modifiers keeps
            // this from recursing again.
            if (shifted > 0) return unicode_key(shifted, 0, 0, k);
            // Without a shifted code, letters are the ones that can be converted without knowing
            // the layout.
            if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        }
        if (c < 0x20 || c == 0x7F) return false;
        k = character(static_cast<uint8_t>(c));
        return true;
    }
    // Outside ASCII there is no scan code to stand for an Alt or Ctrl combination.
    if (alt || ctrl) return false;
    int b = cp437_from_unicode(static_cast<char32_t>(shift && shifted > 0 ? shifted : code));
    if (b < 0) return false;
    k = character(static_cast<uint8_t>(b));
    return true;
}

// Parameters of a control sequence: numbers separated by ';', each with
// ':'-separated sub-parameters.  Missing numbers are -1.
struct Params {
    // The outer list follows ';' and the inner one ':', so "97:65;2" is {{97, 65}, {2}}.
    std::vector<std::vector<long>> p;
    char prefix = 0;  // a private marker: '?', '>', '<', '='
    // An absent position and an empty number both give dflt, so callers need not check how many
    // parameters came.
    long at(std::size_t i, std::size_t sub = 0, long dflt = -1) const {
        if (i >= p.size() || sub >= p[i].size() || p[i][sub] < 0) return dflt;
        return p[i][sub];
    }
    int mods() const {  // the modifier parameter (second) as bits
        // The parameter is one more than the modifier bits, so 3 is Alt and 6 is Shift with Ctrl.
        // Absent or 0 means no modifiers.
        long m = at(1, 0, 1);
        return m >= 1 ? static_cast<int>(m - 1) : 0;
    }
};

Params parse_params(std::string_view s) {
    Params r;
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '?' || s[0] == '>' || s[0] == '<' || s[0] == '=')) r.prefix = s[i++];
    // The list starts with one missing number, so it is never empty, even for an empty string;
    // decode_ss3 relies on this when it takes the last parameter.
    r.p.emplace_back();
    r.p.back().push_back(-1);
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            long& v = r.p.back().back();
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            // The cap keeps a long run of digits from overflowing: ten times the cap plus 9 still
            // fits in a 32-bit long.
            if (v > 10000000) v = 10000000;
        } else if (c == ';') {
            r.p.emplace_back();
            r.p.back().push_back(-1);
        } else if (c == ':') {
            r.p.back().push_back(-1);
        }
    }
    return r;
}

// Bytes used without a key mean that the input is recognised as no key and dropped. This differs
// from an empty result, which uses nothing and asks for more bytes.
KeyDecodeResult done(std::size_t n) {
    KeyDecodeResult r;
    r.consumed = n;
    return r;
}

KeyDecodeResult done(std::size_t n, PcKey k) {
    KeyDecodeResult r;
    r.consumed = n;
    r.keys.push_back(k);
    return r;
}

// ESC [ ... final
KeyDecodeResult decode_csi(std::string_view b, bool timed_out) {
    // Linux console F1..F5: ESC [ [ A..E
    if (b.size() >= 3 && b[2] == '[') {
        // The letter has not arrived yet. Without a timeout nothing is used, so the whole sequence
        // is decoded again once it is longer.
        if (b.size() < 4) return timed_out ? done(3) : KeyDecodeResult{};
        char f = b[3];
        if (f >= 'A' && f <= 'E') return done(4, function_key(f - 'A' + 1, 0));
        return done(4);
    }
    // Skips ESC and "[". Then come the parameter bytes, the intermediate bytes and one final byte,
    // which decides the meaning.
    std::size_t i = 2;
    while (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x30 && static_cast<uint8_t>(b[i]) <= 0x3F) ++i;
    std::size_t params_end = i;
    while (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x20 && static_cast<uint8_t>(b[i]) <= 0x2F) ++i;
    // No final byte yet. After a timeout the whole fragment is dropped, so that its digits are not
    // taken for typed keys.
    if (i >= b.size()) return timed_out ? done(b.size()) : KeyDecodeResult{};
    uint8_t final_byte = static_cast<uint8_t>(b[i]);
    // The stray byte stays in the input, so an ESC that begins the next key is still decoded.
    if (final_byte < 0x40 || final_byte > 0x7E) return done(i);  // malformed: dropped up to the stray byte
    const std::size_t n = i + 1;
    if (params_end != i) return done(n);  // intermediates: nothing we know
    Params p = parse_params(b.substr(2, params_end - 2));
    if (p.prefix) return done(n);  // replies (device attributes, kitty flags ...) are not keys
    const int mods = p.mods();
    PcKey k;
    switch (final_byte) {
        case 'A':
            return done(n, navigation(Nav::up, mods));
        case 'B':
            return done(n, navigation(Nav::down, mods));
        case 'C':
            return done(n, navigation(Nav::right, mods));
        case 'D':
            return done(n, navigation(Nav::left, mods));
        case 'H':
            return done(n, navigation(Nav::home, mods));
        case 'F':
            return done(n, navigation(Nav::end, mods));
        case 'E':
            return done(n);  // keypad 5
        case 'Z':
            return done(n, ext(shift_tab));
        case 'P':
            return done(n, function_key(1, mods));
        case 'Q':
            return done(n, function_key(2, mods));
        case 'R':
            // F3 with modifiers is CSI 1;m R; anything else is a cursor position report.
            if (p.at(0) == 1 && p.p.size() == 2) return done(n, function_key(3, mods));
            return done(n);
        case 'S':
            return done(n, function_key(4, mods));
        case 'u':
            // The second part of the modifier parameter is the event type, where 3 is a key
            // release. "97;1:3" is therefore dropped, or each press of A would type twice; without
            // an event type it counts as a press.
            if (unicode_key(p.at(0), p.at(0, 1), mods, k) && p.at(1, 1, 1) != 3) return done(n, k);
            return done(n);
        case '~': {
            long code = p.at(0);
            switch (code) {
                case 1:
                case 7:
                    return done(n, navigation(Nav::home, mods));
                case 2:
                    return done(n, navigation(Nav::ins, mods));
                case 3:
                    return done(n, navigation(Nav::del, mods));
                case 4:
                case 8:
                    return done(n, navigation(Nav::end, mods));
                case 5:
                    return done(n, navigation(Nav::pgup, mods));
                case 6:
                    return done(n, navigation(Nav::pgdn, mods));
                case 11:
                case 12:
                case 13:
                case 14:
                case 15:
                    // The numbers skip 16 and 22, so each run has its own offset: 15 is F5, 17 is
                    // F6, 21 is F10 and 23 is F11.
                    return done(n, function_key(static_cast<int>(code - 10), mods));
                case 17:
                case 18:
                case 19:
                case 20:
                case 21:
                    return done(n, function_key(static_cast<int>(code - 11), mods));
                case 23:
                case 24:
                    return done(n, function_key(static_cast<int>(code - 12), mods));
                case 27:  // modifyOtherKeys: CSI 27 ; mods ; code ~
                {
                    long m = p.at(1, 0, 1);
                    if (unicode_key(p.at(2), -1, m >= 1 ? static_cast<int>(m - 1) : 0, k)) return done(n, k);
                    return done(n);
                }
                default:
                    return done(n);
            }
        }
        default:
            return done(n);
    }
}

// ESC O final (application cursor keys, F1..F4, the keypad)
KeyDecodeResult decode_ss3(std::string_view b, bool timed_out) {
    std::size_t i = 2;
    while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
    // ESC O is also what Alt+O sends. If nothing completes the sequence in time it is taken as
    // Alt+O, and just those two bytes are used, so digits after them are decoded as keys of their
    // own.
    if (i >= b.size()) return timed_out ? done(2, ext(alt_scan('O'))) : KeyDecodeResult{};
    Params p = parse_params(b.substr(2, i - 2));
    int mods = 0;
    // The modifiers are the last parameter, whether the terminal sends "5" or "1;5" before the
    // final letter; both mean Ctrl.
    long m = p.at(p.p.size() - 1, 0, 1);
    if (m > 1) mods = static_cast<int>(m - 1);
    const std::size_t n = i + 1;
    char f = b[i];
    switch (f) {
        case 'A':
            return done(n, navigation(Nav::up, mods));
        case 'B':
            return done(n, navigation(Nav::down, mods));
        case 'C':
            return done(n, navigation(Nav::right, mods));
        case 'D':
            return done(n, navigation(Nav::left, mods));
        case 'c':
            return done(n, navigation(Nav::right, m_ctrl));  // rxvt Ctrl+Right
        case 'd':
            return done(n, navigation(Nav::left, m_ctrl));  // rxvt Ctrl+Left
        case 'H':
            return done(n, navigation(Nav::home, mods));
        case 'F':
            return done(n, navigation(Nav::end, mods));
        case 'P':
            return done(n, function_key(1, mods));
        case 'Q':
            return done(n, function_key(2, mods));
        case 'R':
            return done(n, function_key(3, mods));
        case 'S':
            return done(n, function_key(4, mods));
        case 'M':
            return done(n, PcKey{13, enter_scan});
        case 'j':
            return done(n, character('*'));
        case 'k':
            return done(n, character('+'));
        case 'm':
            return done(n, character('-'));
        case 'n':
            return done(n, character('.'));
        case 'o':
            return done(n, character('/'));
        default:
            // The keypad digits are the letters p to y in order, so "u" is 5.
            if (f >= 'p' && f <= 'y') return done(n, character(static_cast<uint8_t>('0' + (f - 'p'))));
            return done(n);
    }
}

// ESC _ ... ESC \  (application program command: the kitty graphics protocol's replies)
KeyDecodeResult decode_apc(std::string_view b, bool timed_out) {
    // The reply is skipped up to and including its terminator, BEL or ESC \, so that its text is
    // not typed as keys.
    for (std::size_t i = 2; i < b.size(); ++i) {
        if (b[i] == '\x07') return done(i + 1);
        if (b[i] == '\x1b' && i + 1 < b.size() && b[i + 1] == '\\') return done(i + 2);
    }
    // An ESC as the last byte may be half of the terminator, so it too waits for more input.
    return timed_out ? done(b.size()) : KeyDecodeResult{};
}

}  // namespace

KeyDecodeResult decode_key(std::string_view b, bool timed_out, const KeyDecodeOptions& o) {
    if (b.empty()) return {};
    const uint8_t c = static_cast<uint8_t>(b[0]);
    PcKey k;
    if (c == 0x1B) {
        // A lone ESC may be the Esc key or the start of a sequence; just the timeout can tell them
        // apart.
        if (b.size() == 1) return timed_out ? done(1, {27, esc_scan}) : KeyDecodeResult{};
        const uint8_t d = static_cast<uint8_t>(b[1]);
        if (d == '[') return decode_csi(b, timed_out);
        if (d == 'O') return decode_ss3(b, timed_out);
        if (d == '_') return decode_apc(b, timed_out);
        // Alt with a key: ESC and the key's byte.
        if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || (d >= '0' && d <= '9') || d == '-' ||
            d == '=')
            return done(2, ext(alt_scan(d)));
        // Both bytes count as Backspace here, whatever backspace_sends_del says.
        if (d == 0x7F || d == 0x08) return done(2, ext(bksp_scan));
        if (d == 0x0D) return done(2, ext(enter_scan));
        // Using one byte lets ESC ESC [ A come out as Esc and then Up.
        return done(1, {27, esc_scan});  // Esc, and the next byte is a key of its own
    }
    if (c < 0x80) {
        if (plain_byte(c, o, k)) return done(1, k);
        return done(1);
    }
    // UTF-8
    int more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A continuation byte without a lead byte, or a byte that cannot start a character, is dropped
    // alone, so decoding picks up again at the next byte.
    if (more < 0) return done(1);
    // Keeps the lead byte's data bits: five for a two-byte character, four for three bytes, three
    // for four.
    char32_t u = c & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        if (static_cast<std::size_t>(i) >= b.size()) return timed_out ? done(b.size()) : KeyDecodeResult{};
        uint8_t x = static_cast<uint8_t>(b[static_cast<std::size_t>(i)]);
        // The character is broken off. The bytes before this one are dropped, and this one is kept
        // because it may start a key.
        if ((x & 0xC0) != 0x80) return done(static_cast<std::size_t>(i));
        // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 41 = 233, which is é.
        u = (u << 6) | (x & 0x3F);
    }
    int p = pckey::cp437_from_unicode(u);
    // A character outside code page 437 is used up whole, or its remaining bytes would be decoded
    // as strays.
    if (p < 0) return done(static_cast<std::size_t>(more) + 1);
    return done(static_cast<std::size_t>(more) + 1, character(static_cast<uint8_t>(p)));
}

// Decodes a complete piece of input. With timed_out set from the start, an ESC at the end is the
// Esc key and an unfinished sequence is settled at once.
std::vector<PcKey> decode_all(std::string_view bytes, const KeyDecodeOptions& o) {
    std::vector<PcKey> out;
    while (!bytes.empty()) {
        KeyDecodeResult r = decode_key(bytes, true, o);
        // With nothing used the view would not shrink, and the loop would never end.
        if (r.consumed == 0) break;
        out.insert(out.end(), r.keys.begin(), r.keys.end());
        bytes.remove_prefix(r.consumed);
    }
    return out;
}
