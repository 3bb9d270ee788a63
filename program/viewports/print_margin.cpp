/*
 * Keeps the printout's left margin in registered module state.
 */
#include "program/viewports/print_margin.h"

#include <algorithm>

#include "platform/module_state.h"

PrintMarginState print_margin_state;
static const ModuleStateRegistration print_margin_registration{"print_margin_state", print_margin_state};

void set_print_margin(uint8_t columns) {
    // Zero stays zero here; print_screen_area still sends one space for it.
    print_margin_state.print_margin = std::min<uint8_t>(columns, 32);
}
