// The plot frame: background, outer frame, nice-step tick labels, grid,
// axes with arrowheads and axis titles around a world window; it returns the
// pixel rectangle into which the curves of the window are traced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/window.h"
#include "platform/runtime.h"
#include "program/plot/plot_state.h"
#include "program/plot/tracer.h"

// Where the plot area lies on the screen: left and right are fractions of
// getmaxx, bottom and top fractions of getmaxy measured downwards from the
// top of the screen (bottom > top).
struct FramePlacement {
    Real80 left, right, bottom, top;
    bool operator==(const FramePlacement&) const = default;
};

// Line thickness of the two axes.
inline constexpr int16_t axis_thickness = 3;

// One tick label: the value of the tick (the number its text reads as) and
// its text.
struct AxisLabel {
    Real80 value = 0;
    std::string text;
};
// Tick labels of one axis, in ascending order of value: at most label_capacity.
inline constexpr std::size_t label_capacity = 31;
inline constexpr std::size_t label_length = 20;
using AxisLabels = std::vector<AxisLabel>;

// Draws the frame in screen coordinates (the current viewport must be the
// whole screen) and writes x1, y1, x2, y2 of view; view.clip is left alone.
// The axis titles are cut to 5 characters.
void draw_plot_frame(const FramePlacement& placement, const RegionWindow& window, const PlotLook& look,
                     PlotViewport& view, const std::string& x_title, const std::string& y_title);

// Builds the labels of the range lo .. hi and widens lo and hi in place (one
// per cent on each side; a degenerate range first by a small margin).  Each
// tick is the value its text reads as, and the next tick follows from it.
AxisLabels make_axis_labels(Real80& lo, Real80& hi);

// The tick step for lo .. hi (1, 0.6, 0.4, 0.2 or 0.1 times a power of ten)
// and the decimal exponent of the step.
void nice_step(Real80 lo, Real80 hi, Real80& step, int16_t& exponent);

// Field width and number of decimals of the label of x for a step exponent.
void label_format(Real80 x, int16_t exponent, int16_t& width, int16_t& decimals);

// The number a label text reads as (leading blanks skipped); false when the
// text is not a number.
bool label_value(const std::string& text, Real80& value);

// The largest whole number not above x.
Real80 floor_real(Real80 x);
// e raised to x × 2.30258509299405.
Real80 power_of_ten(Real80 x);
// ln(x) / 2.30258509299405; x must be positive (else an invalid operation, 207).
Real80 log_ten(Real80 x);
