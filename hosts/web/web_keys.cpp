/*
 * Turns one browser key event into the PC key codes the machine's keyboard queue takes.
 * web_key_event names the key with named_key, falls back on chord_character, and asks the shared
 * key table for an action; where the table has none, the event's own text may supply the codes.
 * web_mods unpacks the page's modifier word into the form that lookup needs. Nothing is kept
 * between events.
 */
#include "hosts/web/web_keys.h"

namespace {

using hostkey::Key;

// Named keys of KeyboardEvent.key.  The keypad's keys are told by their
// code (Numpad...), since their key is a digit with Num Lock and a
// navigation name without.
Key named_key(const std::string& key, const std::string& code) {
    static const struct {
        const char* code;
        Key key;
    } keypad[] = {
        {"NumpadEnter", Key::kp_enter}, {"Numpad0", Key::kp_0}, {"Numpad1", Key::kp_1},
        {"Numpad2", Key::kp_2},         {"Numpad3", Key::kp_3}, {"Numpad4", Key::kp_4},
        {"Numpad5", Key::kp_5},         {"Numpad6", Key::kp_6}, {"Numpad7", Key::kp_7},
        {"Numpad8", Key::kp_8},         {"Numpad9", Key::kp_9}, {"NumpadDecimal", Key::kp_period},
    };
    // Searched before the names: with Num Lock off, code Numpad7 comes with key "Home" and would
    // otherwise end as Key::home, not kp_7.
    for (const auto& k : keypad)
        if (code == k.code) return k.key;
    static const struct {
        const char* name;
        Key key;
    } names[] = {
        {"Enter", Key::enter},
        {"Backspace", Key::backspace},
        {"Escape", Key::escape},
        {"Esc", Key::escape},
        {"Tab", Key::tab},
        {"ArrowUp", Key::up},
        {"ArrowDown", Key::down},
        {"ArrowLeft", Key::left},
        {"ArrowRight", Key::right},
        {"Home", Key::home},
        {"End", Key::end},
        {"PageUp", Key::pgup},
        {"PageDown", Key::pgdn},
        {"Insert", Key::ins},
        {"Delete", Key::del},
        {"F1", Key::f1},
        {"F2", Key::f2},
        {"F3", Key::f3},
        {"F4", Key::f4},
        {"F5", Key::f5},
        {"F6", Key::f6},
        {"F7", Key::f7},
        {"F8", Key::f8},
        {"F9", Key::f9},
        {"F10", Key::f10},
        {"F11", Key::f11},
        {"F12", Key::f12},
        {"Pause", Key::pause},
        {"Cancel", Key::cancel},
    };
    for (const auto& n : names)
        if (key == n.name) return n.key;
    // Not a failure: the caller then tries the physical key's code, and after that the text.
    return Key::other;
}

// The unshifted ASCII character of a physical key (US layout), for chords:
// Ctrl+A is the key KeyA whatever the layout types on it.
unsigned chord_character(const std::string& code) {
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<unsigned>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
        return static_cast<unsigned>(code[5]);
    static const struct {
        const char* code;
        char ch;
    } others[] = {{"Minus", '-'},      {"Equal", '='},     {"BracketLeft", '['}, {"BracketRight", ']'},
                  {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},      {"Backquote", '`'},
                  {"Comma", ','},      {"Period", '.'},    {"Slash", '/'},       {"Space", ' '}};
    for (const auto& o : others)
        if (code == o.code) return static_cast<unsigned char>(o.ch);
    // Zero leaves the key as Key::other, so NumpadAdd can still type its "+" as text.
    return 0;
}

// One character of UTF-8: a key that types it (not a name such as "Shift").
bool one_character(const std::string& s) {
    if (s.empty()) return false;
    const auto lead = static_cast<unsigned char>(s[0]);
    // The lead byte gives the length the whole string must have: "é" (C3 A9) gives 2 and passes,
    // "Shift" gives 1 against 5 bytes and fails. A stray continuation byte gives 0, which no
    // non-empty string matches.
    const std::size_t len = lead < 0x80             ? 1
                            : (lead & 0xE0) == 0xC0 ? 2
                            : (lead & 0xF0) == 0xE0 ? 3
                            : (lead & 0xF8) == 0xF0 ? 4
                                                    : 0;
    return len == s.size();
}

}  // namespace

WebKeys web_key_event(const std::string& key, const std::string& code, const hostkey::Mods& mods) {
    WebKeys out;
    Key k = named_key(key, code);
    unsigned ch = 0;
    if (k == Key::other) {
        ch = chord_character(code);
        if (ch) k = Key::character;
    }
    // With Num Lock the keypad types its digits and point as text.
    const bool keypad_text = mods.num_lock && k >= Key::kp_0 && k <= Key::kp_period;
    // The range test above relies on kp_0 to kp_period standing together in the enum, with
    // kp_enter outside it.
    const hostkey::KeyAction a = hostkey::pc_key_action(k, ch, mods);
    // Copied even when no keys follow, since take_keys learns of Ctrl+Break from kind alone.
    out.kind = a.kind;
    if (a.kind == hostkey::KeyAction::key) {
        out.keys.emplace_back(a.ch, a.scan);
    } else if (a.kind == hostkey::KeyAction::none &&
               (k == Key::character || k == Key::other || keypad_text) && one_character(key)) {
        // Reached only when the table has no action, so a chord's code wins over its character.
        // Named keys such as Enter never get here.
        out.keys = hostkey::text_keys(key.c_str());
    }
    return out;
}

hostkey::Mods web_mods(int bits) {
    hostkey::Mods m;
    // Each flag is tested by itself: 12 (4 + 8) sets any_alt and shift but leaves left_alt clear,
    // as for AltGr with Shift.
    m.ctrl = bits & web_mod_ctrl;
    m.left_alt = bits & web_mod_left_alt;
    m.any_alt = bits & web_mod_any_alt;
    m.shift = bits & web_mod_shift;
    m.num_lock = bits & web_mod_num_lock;
    return m;
}
