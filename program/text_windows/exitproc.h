// How the program ends: the termination handler, the way back from graphics,
// the final restoration of the screen, the start confirmation, and the
// program's own paths and the printer's state.
#pragma once

#include <cstdint>
#include <string>

// State of the exit handling.
struct ExitState {
    bool graphics_active = false;     // the graphics screen is up
    std::string driver_fallback_dir;  // graphics drivers when PATH has none, computed at start-up
    bool operator==(const ExitState&) const = default;
};
extern ExitState exit_state;

void init_exit_handling();
// What closes the graphics screen when the program leaves it: the viewport
// manager, which sits above this module, gives it when it starts.
void set_graphics_closer(void (*close_graphics)());
// Run when the program ends with exit code c; returns the process exit code.
int exit_handler(int c);
std::string path_beside_program(const std::string& name);
int16_t printer_status();
void leave_graphics();
void restore_text_screen_at_exit();
void draw_backdrop();
void confirm_start();
