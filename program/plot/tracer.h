// The curve tracer: samples a point function at equally spaced parameter
// values, maps the points from a world window to the pixels of a drawing
// rectangle and joins them with straight segments.
#pragma once

#include <cstdint>

#include "core/window.h"
#include "platform/runtime.h"

// A pixel rectangle in absolute screen pixels; (x1, y1) is the top-left and
// (x2, y2) the bottom-right pixel, both inside.  The field order is that of
// the graphics library's viewport settings.
struct PlotViewport {
    int16_t x1, y1, x2, y2;
    bool clip;
    bool operator==(const PlotViewport&) const = default;
};

// Writes the curve point for the parameter t into x and y; at_end is true for
// the first and for the last sample of a trace.  context is the caller's,
// handed through unchanged: what the function needs to know of its curve.
using PointFunction = void (*)(const void* context, Real80 t, Real80& x, Real80& y, bool at_end);

// Maps (x, y) of the window (x_min .. x_max, y_min .. y_max) to device pixels:
// x_min goes to left, x_max to right, y_min to bottom and y_max to top.
// Rounds to nearest with ties to even.  A zero-width or zero-height window
// is a division by zero (200), a NaN an invalid operation (207), a result
// outside 16 bits a range error (201).  No clipping.
void world_to_pixel(Real80 x_min, Real80 x_max, Real80 y_min, Real80 y_max, Real80 x, Real80 y, int16_t left,
                    int16_t right, int16_t bottom, int16_t top, int16_t& px, int16_t& py);

// Draws one curve: steps + 1 samples of point_of (called with context) from
// t_start to t_end, joined by steps segments, in colour and the given line
// thickness, inside the viewport of view (clipped when view.clip).  Leaves
// the viewport, colour and line style as it set them.  steps must be at
// least 1.
void trace_curve(const PlotViewport& view, const RegionWindow& window, PointFunction point_of,
                 const void* context, Real80 t_start, Real80 t_end, int16_t steps, int16_t colour,
                 int16_t thickness);
