// The program's start from the command line.
#pragma once

#include <cstdint>

#include "program/driver/startup.h"

struct CommandLine;

// Resets the machine (adapter and text mode), sets the program's arguments
// from the command line and starts every module.
void start_modules(const CommandLine& cl, uint8_t text_mode);
