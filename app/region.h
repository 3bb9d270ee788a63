// The method family R(z) = 1 + z + P z^2: region cases, stable real
// intervals, largest ordinate, plot window, and the boundary evaluation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime.h"
#include "plot/window.h"

// Module state of the main program (shared with the result screen and the driver).
extern Real80 param_p;
extern Real80 re_min[3], re_max[3];   // indices 1..2 are used
extern Real80 im_max;
extern int16_t interval_count, part_count, case_title, first_label, boundary_mode;
extern bool wide_region;
extern Real80 p_squared, two_p, two_p_squared, four_p_minus_one;
extern Real80 centre_re, half_width, cross_height;
extern RegionWindow plot_window;

// Selectors of boundary_point.
extern bool on_axis, upper_branch, upper_half;

extern const std::string region_titles[5];   // indices 1..4
extern const std::string range_labels[8];    // indices 1..7

void classify_region();
Real80 inner_root(Real80 p);
Real80 outer_root(Real80 p);
void boundary_point(Real80 t, Real80& x, Real80& y, bool at_end);
