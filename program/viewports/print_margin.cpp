#include "program/viewports/print_margin.h"

#include <algorithm>

PrintMarginState print_margin_state;

void set_print_margin(uint8_t columns) {
    print_margin_state.print_margin = std::min<uint8_t>(columns, 32);
}
