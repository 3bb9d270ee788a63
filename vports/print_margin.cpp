/*
 * Holds the print margin; its setter cuts larger values to 32.
 */
#include "vports/print_margin.h"

#include <algorithm>

uint8_t print_margin = 12;

void set_print_margin(uint8_t columns) { print_margin = std::min<uint8_t>(columns, 32); }
