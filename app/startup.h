// Start-up of the modules, once and in the program's fixed order.
#pragma once

#include <cstdint>

struct CommandLine;

// Resets the machine (adapter and text mode) and starts every module: the
// text toolkit, the text windows, the printer port, the viewports, the exit
// handling, the program screens and the graphics screen services.
void start_modules(const CommandLine& cl, uint8_t text_mode);
