// The window's icon: the stable region of one method of the family
// (P = 0.3) on the program's blue, with its boundary and the axes.
#pragma once

#include <cstdint>
#include <vector>

// size x size pixels, row by row, as 0xAARRGGBB.
std::vector<uint32_t> window_icon_pixels(int size);
