// Keyboard input and beeps of the text toolkit and the text-window module.
#pragma once

#include <cstdint>

extern uint8_t key_code;          // last key of read_key, upper-cased; 0 for an extended key
extern uint8_t window_key;        // last key of read_key_code, upper-cased; 0 for an extended key
extern uint8_t window_key_scan;   // second code of that key when extended, else 0
extern uint16_t window_key_code;  // window_key + 256 * window_key_scan
extern bool sound_on;             // warning beeps on (Alt+G toggles it through read_key_code)

inline constexpr int tone_table[2] = {586, 782};

void read_key();
void wait_for_esc();
void beep(int16_t count);
void read_key_code();
void warn_beep(uint8_t count);
// Upper-case a to z only.
uint8_t upcase_key(uint8_t c);
