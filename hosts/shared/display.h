// Whether a window can be opened here: the one display check of the front
// end (before it loads the window's module) and of the window host itself.
#pragma once

#include <string>

// True when DISPLAY or WAYLAND_DISPLAY names a display, or SDL_VIDEODRIVER
// names the video driver to use (offscreen, kmsdrm, ...).
bool display_present();

// Why no window opens when display_present() is false.
std::string no_display_reason();
