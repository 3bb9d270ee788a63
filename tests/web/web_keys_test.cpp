// The browser's keydown events in PC codes: the same codes as the window
// host gives for the same keys, chords included.
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<std::pair<uint8_t, uint8_t>>;
using K = hostkey::KeyAction;

enum : int { ctrl = 1, left_alt = 2, altgr = 4, shift = 8, num = 16 };

hostkey::Mods mods_of(int bits) {
    hostkey::Mods m;
    m.ctrl = bits & ctrl;
    m.left_alt = bits & left_alt;
    m.any_alt = (bits & left_alt) || (bits & altgr);
    m.shift = bits & shift;
    m.num_lock = bits & num;
    return m;
}

struct Case {
    const char* key;
    const char* code;
    int mods;
    K::Kind kind;
    Keys keys;
};

TEST(WebKeys, BrowserEventsGiveTheWindowsPcCodes) {
    const Case cases[] = {
        {"F1", "F1", 0, K::key, {{0, 59}}},
        {"F10", "F10", 0, K::key, {{0, 68}}},
        {"F2", "F2", shift, K::key, {{0, 85}}},
        {"F3", "F3", ctrl, K::key, {{0, 96}}},
        {"F4", "F4", left_alt, K::key, {{0, 107}}},
        {"ArrowUp", "ArrowUp", 0, K::key, {{0, 72}}},
        {"ArrowLeft", "ArrowLeft", ctrl, K::key, {{0, 115}}},
        {"ArrowRight", "ArrowRight", ctrl, K::key, {{0, 116}}},
        {"Home", "Home", 0, K::key, {{0, 71}}},
        {"End", "End", ctrl, K::key, {{0, 117}}},
        {"PageDown", "PageDown", 0, K::key, {{0, 81}}},
        {"Delete", "Delete", 0, K::key, {{0, 83}}},
        {"Enter", "Enter", 0, K::key, {{13, 28}}},
        {"Enter", "NumpadEnter", 0, K::key, {{13, 28}}},
        {"Enter", "Enter", ctrl, K::key, {{10, 28}}},
        {"Backspace", "Backspace", 0, K::key, {{8, 14}}},
        {"Backspace", "Backspace", ctrl, K::key, {{127, 14}}},
        {"Escape", "Escape", 0, K::key, {{27, 1}}},
        {"Tab", "Tab", 0, K::key, {{9, 15}}},
        {"Tab", "Tab", shift, K::key, {{0, 15}}},
        // Keys that type: their text, with the scan code of the US key.
        {"a", "KeyA", 0, K::none, {{'a', 30}}},
        {"S", "KeyS", shift, K::none, {{'S', 31}}},
        {"0", "Digit0", 0, K::none, {{'0', 11}}},
        {".", "Period", 0, K::none, {{'.', 52}}},
        {"-", "Minus", 0, K::none, {{'-', 12}}},
        {" ", "Space", 0, K::none, {{' ', 57}}},
        {"\xc3\xa9", "Digit2", 0, K::none, {{0x82, 0}}},  // é of a French keyboard
        {"\xe2\x82\xac", "KeyE", altgr, K::none, {}},     // € is not in code page 437
        // The keypad: digits with Num Lock, navigation without.
        {"8", "Numpad8", num, K::none, {{'8', 9}}},
        {"ArrowUp", "Numpad8", 0, K::key, {{0, 72}}},
        {".", "NumpadDecimal", num, K::none, {{'.', 52}}},
        {"Delete", "NumpadDecimal", 0, K::key, {{0, 83}}},
        {"Clear", "Numpad5", 0, K::none, {}},
        // Chords go by the physical key, whatever the layout types on it.
        {"g", "KeyG", left_alt, K::key, {{0, 34}}},
        {"d", "KeyD", left_alt, K::key, {{0, 32}}},
        {"c", "KeyC", ctrl, K::key, {{3, 46}}},
        {"z", "KeyY", ctrl, K::key, {{25, 21}}},  // Ctrl on the key marked Z of a German layout
        {"1", "Digit1", ctrl, K::swallow, {}},
        {"\xc5\x82", "KeyL", altgr, K::none, {}},  // AltGr types (ł is not in the code page)
        // Names that type nothing.
        {"Shift", "ShiftLeft", shift, K::none, {}},
        {"Dead", "Quote", 0, K::none, {}},
        {"CapsLock", "CapsLock", 0, K::none, {}},
        // The window host's own chords, and Ctrl+Break.
        {"Enter", "Enter", left_alt, K::toggle_fullscreen, {}},
        {"F12", "F12", 0, K::screenshot, {}},
        {"Pause", "Pause", ctrl, K::ctrl_break, {}},
        {"Cancel", "Pause", ctrl, K::ctrl_break, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.code + " mods " + std::to_string(c.mods));
        const WebKeys w = web_key_event(c.key, c.code, mods_of(c.mods));
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.keys, c.keys);
    }
}

}  // namespace
