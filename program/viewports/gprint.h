// The graphic screen print: the whole graphics screen goes to the printer as
// a bit image for 8-pin dot-matrix printers, turned by 90 degrees, in bands
// of eight screen columns; Esc between printed lines cancels it.
#pragma once

#include <cstdint>

#include "program/viewports/print_margin.h"

// State of the graphic screen print.
struct PrintState {
    uint16_t print_status = 0;     // result of the last printer write taken, 0 = success
    bool print_cancelled = false;  // Esc was read during the last printout
    int held_error = 0;            // result of a failed write not yet taken
    bool operator==(const PrintState&) const = default;
};
extern PrintState print_state;

// Prints the whole screen on the program's printer (the first parallel port)
// and makes the open viewport current again.
void print_graphics_screen();
// Prints the pixels (0, 0) .. (x_max, y_max) of the current viewport.
void print_screen_area(int16_t x_max, int16_t y_max);
