// The method family R(z) = 1 + z + P z^2: the region of a P as one value
// (its case, the stable real intervals, the largest ordinate, the plot
// window, the coefficients of the boundary), the boundary point of a curve
// parameter, and the arcs of the boundary in the order the result screen
// traces them.  The texts that show a region are in core/result_panel.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/window.h"
#include "platform/runtime.h"

// The case of a P, named by its letter: A P > 1/8 (one connected region),
// B 0 < P <= 1/8 (two parts on the negative real axis), C P = 0 (the circle
// |1 + z| = 1), D P < 0 (two parts, the second on the positive real axis).
enum class RegionCase : uint8_t { a, b, c, d };
// 'A', 'B', 'C' or 'D'.
char case_letter(RegionCase c);

// What the second headline of the result screen says of the region: it is
// one connected region, it has two parts and both are drawn, or it has two
// parts and only the one nearer the origin is drawn (|P| <= 0.03).
enum class CaseTitle : uint8_t { connected, both_parts, near_part };

// Which piece of the boundary boundary_point returns: the circle |1 + z| = 1
// (P = 0), the ordinate as a function of the abscissa (t = x), or the
// abscissa as a function of the ordinate magnitude (t = |y|, the bulges of a
// wide region).  boundary_point writes nothing for any other value.
enum class BoundaryMode : int16_t { circle = 1, ordinate = 2, abscissa = 3 };

// A segment of the real axis: re_min <= re_max.
struct RealInterval {
    Real80 re_min = 0, re_max = 0;
};

// Everything the result screen and the command line need of one P.  A plain
// value: classify_region makes it from P alone.
struct RegionState {
    Real80 param_p = 0;
    RegionCase region_case = RegionCase::a;
    CaseTitle case_title = CaseTitle::connected;
    BoundaryMode boundary_mode = BoundaryMode::ordinate;  // of the arcs over the intervals
    int16_t interval_count = 1;                           // real intervals the panel lists: 1 or 2
    int16_t part_count = 1;                               // parts of the region drawn: 1 or 2
    bool wide_region = false;                             // P > 0.5: the region reaches beyond 0 and -1/P

    // ranges[0] is interval 1, the one at the origin; ranges[1] interval 2,
    // or in the wide case the horizontal extent of the whole region.
    std::array<RealInterval, 2> ranges{};
    Real80 im_max = 0;  // the largest ordinate of the boundary (upper half plane)

    // Coefficients of the boundary: P^2, 2P, 2P^2 (as P^2 + P^2), 4P - 1; in
    // the wide case the centre -1/(2P), the half width 1/sqrt(4P - 1) of the
    // extent and the cross height sqrt(2P - 1)/P where the boundary crosses
    // x = 0 and x = -1/P (0 otherwise).
    Real80 p_squared = 0, two_p = 0, two_p_squared = 0, four_p_minus_one = 0;
    Real80 centre_re = 0, half_width = 0, cross_height = 0;
    RegionWindow plot_window = {0, 0, 0, 0};

    // The ends of interval i = 1, 2 (the numbering of the panel); any other i
    // is a range error (201).
    Real80 re_min(int i) const { return range(i).re_min; }
    Real80 re_max(int i) const { return range(i).re_max; }
    const RealInterval& range(int i) const {
        if (i < 1 || i > 2) run_error(rt_range_check, "region: interval");
        return ranges[static_cast<std::size_t>(i - 1)];
    }
    // The stable real intervals: interval 1 alone in the wide case, else the
    // interval_count intervals.
    std::span<const RealInterval> stable_intervals() const {
        return {ranges.data(), wide_region ? 1u : static_cast<std::size_t>(interval_count == 2 ? 2 : 1)};
    }
    // The horizontal extent of a wide region: its leftmost and rightmost real
    // parts, beyond -1/P and 0.  Read it only when wide_region: the same
    // place holds interval 2 in the cases of two intervals.
    const RealInterval& extent() const { return ranges[1]; }
    // The intervals the ranges panel lists: the extent in the wide case, else
    // the stable intervals.
    std::span<const RealInterval> listed_intervals() const {
        return wide_region ? std::span<const RealInterval>{&extent(), 1} : stable_intervals();
    }
    // Half the length of the stable segment of the imaginary axis: the cross
    // height, sqrt(2P - 1)/P for P > 1/2, else 0.
    Real80 imaginary_interval() const { return cross_height; }
};

// How boundary_point follows one piece of the boundary.  on_axis: the point
// on the real axis under the arc (y = 0); upper_branch: the upper arc over
// the interval, or the right-hand bulge; upper_half: the bulge above the axis.
struct BoundarySelectors {
    BoundaryMode boundary_mode = BoundaryMode::ordinate;
    bool on_axis = false, upper_branch = true, upper_half = true;
};

// Classifies P: every field follows from P alone.  A floating-point fault is
// the run-time error of its kind.
RegionState classify_region(Real80 p);
// 2 / (sqrt(0.25 - 2P) + 0.5): for 0 < P <= 1/8 the distance from the origin
// to the nearer root of 1 + x + P x^2 = -1.
Real80 inner_root(Real80 p);
// t + sqrt(t (t - 4)) with t = 0.5/P: for 0 < P <= 1/8 the distance to the
// farther root; for P < 0, minus the negative root.
Real80 outer_root(Real80 p);
// The point of the boundary at the curve parameter t; at_end marks the first
// and the last point of an arc (the top arc of a wide region ends at the
// cross height).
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

// Steps of the curve tracer along every arc: t = k h + t_start, k = 0..100.
inline constexpr int16_t arc_trace_steps = 100;

// One sample of one traced arc: arc counts the arcs of boundary_arcs from 1,
// kind is arc_kind_name of the arc.
struct BoundarySample {
    int arc;
    const char* kind;
    Real80 t, x, y;
};
// Every point the result screen traces, in drawing order: 101 per arc (the
// band, drawn thick and then thin along the same points, once).
std::vector<BoundarySample> boundary_samples(const RegionState& region);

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
// sqrt(2P - 1)/P for P > 1/2, else 0 (the cross height of the region).
Real80 region_imaginary_interval(Real80 p);
// The ordinate range of the plot for a largest ordinate im: -2 .. 2 above
// 0.7, otherwise -1.1 im .. 1.1 im.
void region_ordinate_window(Real80 im, Real80& y_min, Real80& y_max);
