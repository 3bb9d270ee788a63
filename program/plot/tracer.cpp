#include "program/plot/tracer.h"

#include <cmath>

#include "platform/graph.h"
#include "platform/int16.h"
#include "program/plot/plot_state.h"

namespace {

// One coordinate: origin + r(fraction of the span × pixel span), checked.
int16_t map_axis(Real80 lo, Real80 hi, Real80 v, int16_t from, int16_t to) {
    const Real80 span = hi - lo;
    if (std::isnan(span) || std::isnan(v)) run_error(rt_fp_invalid, "world_to_pixel: NaN");
    if (span == 0) run_error(rt_division_by_zero, "world_to_pixel: empty window");
    const Real80 pixels = static_cast<Real80>(static_cast<int32_t>(to) - static_cast<int32_t>(from));
    const Real80 offset = (v - lo) / span * pixels;
    if (std::isnan(offset)) run_error(rt_fp_invalid, "world_to_pixel: invalid");
    // The rounded offset is added in 32 bits; the sum must fit in 16 bits.
    // An offset beyond the 32-bit range (or infinite) cannot fit either.
    if (!(std::fabs(offset) < 2147483647.0L)) run_error(rt_range_check, "world_to_pixel: off the device");
    const int32_t rounded = round_real(offset);
    return Int16::checked(static_cast<long long>(from) + rounded);
}

}  // namespace

void world_to_pixel(Real80 x_min, Real80 x_max, Real80 y_min, Real80 y_max, Real80 x, Real80 y, int16_t left,
                    int16_t right, int16_t bottom, int16_t top, int16_t& px, int16_t& py) {
    const int16_t mx = map_axis(x_min, x_max, x, left, right);
    const int16_t my = map_axis(y_min, y_max, y, bottom, top);
    px = mx;
    py = my;
}

void trace_curve(const PlotViewport& view, const RegionWindow& window, PointFunction point_of,
                 const void* context, Real80 t_start, Real80 t_end, int16_t steps, int16_t colour,
                 int16_t thickness) {
    ++plot_state.trace_calls;
    if (steps == 0) run_error(rt_division_by_zero, "trace_curve: no steps");
    if (steps < 0) run_error(rt_range_check, "trace_curve: negative steps");
    const uint16_t draw_colour = cku16(colour);
    const uint16_t line_thickness = cku16(thickness);

    const Real80 h = (t_end - t_start) / steps;
    if (std::isnan(h)) run_error(rt_fp_invalid, "trace_curve: parameter step");
    if (std::isinf(h)) run_error(rt_fp_overflow, "trace_curve: parameter step");

    setviewport(view.x1, view.y1, view.x2, view.y2, view.clip);
    setcolor(draw_colour);
    setlinestyle(SOLID_LINE, 0, line_thickness);

    const Int16 right = Int16(view.x2) - view.x1;
    const Int16 bottom = Int16(view.y2) - view.y1;
    int16_t prev_x = 0, prev_y = 0;
    // The point function's floating-point faults are watched over the whole
    // arc: one that hides in a finite point ends the trace with its code.
    fp_clear();
    for (int16_t k = 0; k <= steps; ++k) {
        const Real80 t = k * h + t_start;
        Real80 x = 0, y = 0;
        point_of(context, t, x, y, k == 0 || k == steps);
        // A point that is not finite comes from a fault of the point
        // function: raise that fault's own code (its flag is up since the
        // flags were cleared for this arc).
        if (!std::isfinite(x) || !std::isfinite(y)) fp_check("trace_curve");
        int16_t px = 0, py = 0;
        world_to_pixel(window.x_min, window.x_max, window.y_min, window.y_max, x, y, 0, right, bottom, 0, px,
                       py);
        if (k == 0) {
            putpixel(px, py, draw_colour);
        } else {
            moveto(prev_x, prev_y);
            lineto(px, py);
        }
        prev_x = px;
        prev_y = py;
        if (k == steps) break;  // k + 1 would overflow for steps = 32767
    }
    fp_check("trace_curve");
}
