// Keyboard input and beeps of the text toolkit and the text-window module.
#pragma once

#include <cstdint>

// State of the keyboard module.
struct KeysState {
    uint8_t key_code = 0;          // last key of read_key, upper-cased; 0 for an extended key
    uint8_t window_key = 0;        // last key of read_key_code, upper-cased; 0 for an extended key
    uint8_t window_key_scan = 0;   // second code of that key when extended, else 0
    uint16_t window_key_code = 0;  // window_key + 256 * window_key_scan
    bool sound_on = false;         // warning beeps on (Alt+G toggles it through read_key_code)
    bool operator==(const KeysState&) const = default;
};
extern KeysState keys_state;

inline constexpr int tone_table[2] = {586, 782};

void read_key();
void wait_for_esc();
void beep(int16_t count);
void read_key_code();
void warn_beep(uint8_t count);
// Upper-case a to z only.
uint8_t upcase_key(uint8_t c);
