// Text windows: start-up of the text screen, its reset and the cursor shape.
#pragma once

#include <cstdint>

// State of the text-window module.
struct WindowsState {
    uint16_t start_mode = 0;       // display mode found at start-up
    uint8_t normal_attribute = 0;  // attribute of an empty screen
    uint8_t cursor_state = 0;      // last cursor shape set: 0 hidden, 1 visible
    bool operator==(const WindowsState&) const = default;
};
extern WindowsState windows_state;

void init_windows();
void close_all_windows();
void set_cursor_shape(uint8_t state);
