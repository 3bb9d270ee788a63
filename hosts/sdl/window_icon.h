// The window's icon: the desktop entry's picture (packaging/obravik-48.png),
// built into the program so that a window started from the build tree has it
// too.
#pragma once

#include <cstdint>
#include <vector>

struct WindowIcon {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // row by row, 0xAARRGGBB; empty when it could not be read
};

WindowIcon window_icon();
