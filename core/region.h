// The method family R(z) = 1 + z + P z^2: region cases, stable real
// intervals, largest ordinate, plot window, and the boundary evaluation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime.h"
#include "core/window.h"

// Everything the result screen needs of one P: the case, the ranges, the
// largest ordinate, the plot window and the coefficients of the boundary.
struct RegionState {
    Real80 param_p = 0;
    Real80 re_min[3] = {0, 0, 0}, re_max[3] = {0, 0, 0};  // indices 1..2 are used
    Real80 im_max = 0;
    int16_t interval_count = 1, part_count = 1, case_title = 2, first_label = 5, boundary_mode = 2;
    bool wide_region = false;
    Real80 p_squared = 0, two_p = 0, two_p_squared = 0, four_p_minus_one = 0;
    Real80 centre_re = 0, half_width = 0, cross_height = 0;
    RegionWindow plot_window = {0, 0, 0, 0};
};

// Which piece of the boundary boundary_point returns.  boundary_mode: 1 the
// circle (P = 0), 2 the ordinate over the abscissa, 3 the abscissa over the
// ordinate (the bulges of a wide region); any other value writes nothing.
struct BoundarySelectors {
    int16_t boundary_mode = 2;
    bool on_axis = false, upper_branch = true, upper_half = true;
};

// The region of the program: param_p is the value the entry shows (0.6 at
// start) and the rest the classification of the last P drawn.
extern RegionState current_region;

extern const std::string region_titles[5];  // indices 1..4
extern const std::string range_labels[8];   // indices 1..7

// Classifies P: every field follows from P alone.  A floating-point fault is
// the run-time error of its kind.
RegionState classify_region(Real80 p);
Real80 inner_root(Real80 p);
Real80 outer_root(Real80 p);
void boundary_point(const RegionState& region, const BoundarySelectors& selectors, Real80 t, Real80& x,
                    Real80& y, bool at_end);

// One arc of the boundary as the result screen traces it, in drawing order.
// band: the stable real interval on the axis (drawn thick, then thin along
// its middle); upper, lower: the arcs over the interval; bulge: one of the
// four bulges of a wide region beyond x = 0 and x = -1/P.
enum class ArcKind : uint8_t { band, upper, lower, bulge };
const char* arc_kind_name(ArcKind kind);

struct BoundaryArc {
    int16_t part;  // 1 or 2
    ArcKind kind;
    Real80 t_start, t_end;
    BoundarySelectors selectors;
};

// At most one part of three arcs and four bulges, or two parts of three.
struct BoundaryArcs {
    BoundaryArc arc[7];
    int count = 0;
    const BoundaryArc* begin() const { return arc; }
    const BoundaryArc* end() const { return arc + count; }
};

// The arcs of the result screen for a classified region.
BoundaryArcs boundary_arcs(const RegionState& region);

// boundary_point as the curve tracer's point function; its context is a
// BoundaryCurve.
struct BoundaryCurve {
    const RegionState* region;
    BoundarySelectors selectors;
};
void boundary_curve_point(const void* curve, Real80 t, Real80& x, Real80& y, bool at_end);

// The largest |Im z| of the whole region: 1/sqrt(1 - 4P) for P <= 1/6,
// sqrt(8P - 1)/(2P) above.
Real80 region_im_extent(Real80 p);
// Half the length of the stable segment of the imaginary axis:
// sqrt(2P - 1)/P for P > 1/2, else 0.
Real80 region_imaginary_interval(Real80 p);
// The ordinate range of the plot for a largest ordinate im: -2 .. 2 above
// 0.7, otherwise -1.1 im .. 1.1 im.
void region_ordinate_window(Real80 im, Real80& y_min, Real80& y_max);
