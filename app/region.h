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

// The largest |Im z| of the whole region: 1/sqrt(1 - 4P) for P <= 1/6,
// sqrt(8P - 1)/(2P) above.
Real80 region_im_extent(Real80 p);
// Half the length of the stable segment of the imaginary axis:
// sqrt(2P - 1)/P for P > 1/2, else 0.
Real80 region_imaginary_interval(Real80 p);
// The ordinate range of the plot for a largest ordinate im: -2 .. 2 above
// 0.7, otherwise -1.1 im .. 1.1 im.
void region_ordinate_window(Real80 im, Real80& y_min, Real80& y_max);
