// The world window of a plot.
#pragma once

#include "platform/runtime.h"

#ifndef OBRAVIK_REGION_WINDOW_DEFINED
#define OBRAVIK_REGION_WINDOW_DEFINED
// x_min maps to the left edge of the drawing rectangle, x_max to its right
// edge, y_min to its bottom edge and y_max to its top edge.
struct RegionWindow {
    Real80 x_min, x_max, y_min, y_max;
};
#endif
