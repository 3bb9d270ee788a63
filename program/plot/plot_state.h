// The plot module's state: the look of the program's plots (the frame draws
// with it) and the count of the curves traced.
#pragma once

#include <cstdint>

// The look of a plot: the colours of its parts and the line of its outer frame.
struct PlotLook {
    uint16_t background = 0;  // the plot area
    uint16_t frame = 15;      // the outer frame and the tick labels
    uint16_t axis = 14;       // the axes, the axis titles and the first grid line
    uint16_t grid = 2;        // the other (dotted) grid lines
    uint16_t line_width = 1;  // thickness of the outer frame (NORM_WIDTH)
    uint16_t line_style = 0;  // line style of the outer frame (SOLID_LINE)
    bool operator==(const PlotLook&) const = default;
};

struct PlotState {
    PlotLook plot_colours;  // the look of the program's plots; set by the main driver at start
    int trace_calls = 0;    // trace_curve calls since the machine was reset (read by the tests)
    bool operator==(const PlotState&) const = default;
};
extern PlotState plot_state;
