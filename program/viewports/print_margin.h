// The left margin of the graphic screen print, kept between printouts; the
// viewport manager sets it when graphics start, the print reads it.
#pragma once

#include <cstdint>

struct PrintMarginState {
    uint8_t print_margin = 12;  // spaces at the start of every printed line, at most 32
    bool operator==(const PrintMarginState&) const = default;
};
extern PrintMarginState print_margin_state;

// Values above 32 become 32.
void set_print_margin(uint8_t columns);
