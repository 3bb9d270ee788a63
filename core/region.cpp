// The method family R(z) = 1 + z + P z^2: which shape the region of absolute
// stability has for a given P, its stable real intervals, its largest
// ordinate, the plot window, and the boundary point for a curve parameter.
//
// Every quantity is formed so that no two nearly equal numbers are
// subtracted: for tiny |P| the coefficients of the boundary equation grow
// like 1/P^2 while the root that is kept is of order 1, and the plain
// formulas would lose about 2*|log10 P| digits of it.  The root that is kept,
// the tolerance that selects it and the sampling of the largest ordinate are
// those of the plain formulas; only the arithmetic differs.
//
// A floating-point fault (overflow, division by zero, invalid operation) in
// any of these computations ends the program with its run-time error; no
// NaN or infinity is ever handed on.  An intermediate that would leave the
// range of the reals for a tiny |P| (the square of 0.5/P below about
// 5e-2467) is formed scaled by a power of two, which changes no rounding, so
// such a fault is left only where a figure of the screen is itself out of
// range: -1/P for |P| below the reciprocal of the largest real (about
// 8.4e-4933, a subnormal).  P^2 and 2P^2 underflow to zero below about
// 1e-2466; they serve the bulges of the wide case and the arcs where B >= 0
// (see ordinate_over), which need |P| far from tiny.
#include "core/region.h"

#include <cfenv>
#include <cmath>
#include <iterator>

namespace {

constexpr int fault_flags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// Watches the floating-point fault flags over one computation.  Flags that
// were already raised by someone else are put aside for the computation and
// given back afterwards, so that they neither count as our fault nor get lost
// for the code that raised them.
struct FpWatch {
    bool stale = false;
    std::fexcept_t saved{};
};

inline void watch_begin(FpWatch& w) {
    w.stale = std::fetestexcept(fault_flags) != 0;
    if (w.stale) {
        std::fegetexceptflag(&w.saved, FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
    }
}

inline void watch_end(FpWatch& w, const char* where) {
    fp_check(where);
    if (w.stale) std::fesetexceptflag(&w.saved, FE_ALL_EXCEPT);
}

// (P x + 1) x + 2 = P x^2 + x + 2, carried with the rounding errors of its
// products and sums (exact by fma and two-sum) and added in at the end.  Near
// P = 0.125 the two roots of this quadratic close in on x = -4 and plain
// evaluation there loses the digits that the thin neck of the region needs.
Real80 quadratic_plus_two(Real80 p, Real80 x) {
    const Real80 p1 = p * x;
    const Real80 e1 = std::fma(p, x, -p1);  // p x = p1 + e1
    const Real80 s1 = p1 + 1;
    const Real80 b1 = s1 - p1;
    const Real80 e2 = (p1 - (s1 - b1)) + (1 - b1);  // p1 + 1 = s1 + e2
    const Real80 p2 = s1 * x;
    const Real80 e3 = std::fma(s1, x, -p2);  // s1 x = p2 + e3
    const Real80 s2 = p2 + 2;
    const Real80 b2 = s2 - p2;
    const Real80 e4 = (p2 - (s2 - b2)) + (2 - b2);  // p2 + 2 = s2 + e4
    return s2 + (e4 + (e3 + (e1 + e2) * x));
}

// Ordinate magnitude of the boundary over the abscissa x (x = t), or the
// cross height at the ends of the top arc of a wide region.
//
// With w = (P x + 1) x the squared ordinate u = y^2 solves
//   u^2 - 2 B u + C = 0,  C = w (w + 2) / P^2,  B = (2P - 1 - 2P w) / (2 P^2),
// whose discriminant is D = ((2P - 1)^2 - 4P (4P - 1) w) / (4 P^4).
// Everything is carried scaled by 2P^2: beta = 2P^2 B, delta = 4P^4 D,
// c2 = 2P^2 C, so that the roots are (beta -+ sqrt(delta)) / (2P^2) and the
// one of smaller magnitude is c2 / (beta +- sqrt(delta)).  The selector
// "B >= 0.9999999999 r" reads the same on the scaled values.
//
// The tolerance of that selector lets the smaller root B - r stand for zero
// at the ends x = 0 and x = -1/P of the interval, where rounding leaves it a
// little below zero.  For a large P the two roots differ so much in size that
// the tolerance, measured against r, would also take a smaller root that is
// truly negative, in the inside of the interval, and put the upper arc on the
// axis there.  So B - r is kept only when it is zero within the same relative
// tolerance measured against the size of its own terms, that is, near the
// ends of the interval; otherwise the larger root is taken.
//
// ordinate_square gives u before its root (any value, a NaN among them);
// ordinate_over is u > 0 ? sqrt(u) : 0, or the cross height.
Real80 ordinate_square(const RegionState& r, Real80 x) {
    const Real80 p = r.param_p;
    const Real80 w = (p * x + 1) * x;
    Real80 w_plus_2 = w + 2;
    if (std::fabs(w_plus_2) < 0.001L) w_plus_2 = quadratic_plus_two(p, x);
    const Real80 a = r.two_p - 1;
    const Real80 beta = a - r.two_p * w;
    const Real80 delta = a * a - (r.two_p * r.four_p_minus_one) * (w + w);
    const Real80 c2 = (w + w) * w_plus_2;
    Real80 u;
    if (delta >= 0) {
        const Real80 s = std::sqrt(delta);
        if (beta >= 0.9999999999L * s) {
            // The smaller root B - r, as C / (B + r).
            const Real80 den = beta + s;
            if (den > 0) {
                // u = c2 / den is negative beyond the tolerance when c2 is,
                // measured against the size of its terms (den > 0).
                const Real80 size = 2 * (std::fabs(p * x) + 1) * std::fabs(x) * (std::fabs(w) + 2);
                u = c2 < -1e-10L * size ? den / r.two_p_squared : c2 / den;
            } else {
                u = 0;
            }
        } else if (beta >= 0) {
            u = (beta + s) / r.two_p_squared;  // B + r, both terms positive
        } else {
            u = c2 / (beta - s);  // B + r, as C / (B - r)
        }
    } else {
        u = beta / r.two_p_squared;
    }
    return u;
}

Real80 ordinate_over(const RegionState& r, Real80 x, bool at_end) {
    if (at_end && r.wide_region) return r.cross_height;
    const Real80 u = ordinate_square(r, x);
    return u > 0 ? std::sqrt(u) : 0;
}

// Abscissa of a bulge of the wide region at the ordinate magnitude t.
//
// With s = (P t)^2 and q = sqrt((4P - 1) s + P^2) the squared distance from
// the centre line is g / P^2, g = q + 0.25 - (s + P).  Since q^2 - P^2 =
// (4P - 1) s and (3P - 1)^2 - q^2 = (4P - 1)(2P - 1 - s),
//   g - 0.25 = s (4P - 1)(2P - 1 - s) / ((q + P)(q + 3P - 1)),
// a product of terms that are not negative on 0 <= s <= 2P - 1.  The
// right-hand point centre_re + sqrt(g) / P = (sqrt(g) - 0.5) / P is formed
// as (g - 0.25) / (P (sqrt(g) + 0.5)).
void bulge_point(const RegionState& r, const BoundarySelectors& sel, Real80 t, Real80& x, Real80& y) {
    const Real80 p = r.param_p;
    const Real80 two_p = r.two_p, four_p_minus_one = r.four_p_minus_one, centre_re = r.centre_re;
    const bool upper_branch = sel.upper_branch;
    const Real80 pt = p * t;
    const Real80 s = pt * pt;
    const Real80 q = std::sqrt(four_p_minus_one * s + r.p_squared);
    if (p > 0.5L) {
        const Real80 g_excess = s * four_p_minus_one * ((two_p - 1) - s) / ((q + p) * (q + (p * 3 - 1)));
        const Real80 root_g = std::sqrt(g_excess + 0.25L);
        x = upper_branch ? g_excess / (p * (root_g + 0.5L)) : centre_re - root_g / p;
    } else {
        // Outside the wide case the bulges do not exist; the plain formula
        // keeps its own domain there.
        const Real80 g = q + 0.25L - (s + p);
        const Real80 d = std::sqrt(g) / p;
        x = upper_branch ? centre_re + d : centre_re - d;
    }
    y = sel.upper_half ? t : -t;
}

// sqrt(2P - 1)/P: the cross height of a wide region, half the stable
// segment of the imaginary axis.
Real80 cross_height_of(Real80 p) {
    return std::sqrt(p * 2 - 1) / p;
}

// Ordinate window for the largest ordinate found: the fixed limits 2 and -2,
// or 1.1 times the largest ordinate when that is 0.7 or less.
void ordinate_window(Real80 im, Real80& y_min, Real80& y_max) {
    if (im > 0.7L) {
        y_min = -2.0L;
        y_max = 2.0L;
    } else {
        y_max = 1.1L * im;
        y_min = -y_max;
    }
}

// sqrt(a b) for a and b of one sign and of about the same size.  For the
// reciprocal of a tiny P the product itself leaves the range of the reals
// while its root does not: both factors are then scaled by the power of two
// of a, which changes no rounding, and the root is scaled back.
Real80 root_of_product(Real80 a, Real80 b) {
    if (std::fabs(a) < 0x1p8000L) return std::sqrt(a * b);
    const int e = std::ilogb(a);
    return std::ldexp(std::sqrt(std::ldexp(a, -e) * std::ldexp(b, -e)), e);
}

}  // namespace

void region_ordinate_window(Real80 im, Real80& y_min, Real80& y_max) {
    ordinate_window(im, y_min, y_max);
}

Real80 inner_root(Real80 p) {
    FpWatch w;
    watch_begin(w);
    const Real80 r = 2 / (std::sqrt(0.25L - (p + p)) + 0.5L);
    watch_end(w, "inner_root");
    return r;
}

// With t = 0.5 / P the root is t + sqrt(t (t - 4)).  For P > 0 both terms are
// positive; t - 4 is formed as (0.5 - 4P) / P, which is exact in its
// numerator near P = 0.125 where t is close to 4.  For P < 0, t is negative
// and the sum is formed as 4|t| / (|t| + sqrt(t (t - 4))), with |t| and the
// root scaled by the power of two of |t| where 4|t| would overflow.  The
// product t (t - 4) is formed by root_of_product, so that a tiny P whose
// root is a real number gets it.
Real80 outer_root(Real80 p) {
    FpWatch w;
    watch_begin(w);
    const Real80 t = 0.5L / p;
    fp_check("outer_root");
    Real80 r;
    if (p > 0) {
        const Real80 t_minus_4 = (0.5L - p * 4) / p;
        r = t + root_of_product(t, t_minus_4);
    } else {
        Real80 m = -t;
        Real80 root = root_of_product(t, t - 4);
        if (m >= 0x1p8000L) {
            const int e = std::ilogb(m);
            m = std::ldexp(m, -e);
            root = std::ldexp(root, -e);
        }
        r = (m * 4) / (m + root);
    }
    watch_end(w, "outer_root");
    return r;
}

Real80 region_im_extent(Real80 p) {
    FpWatch w;
    watch_begin(w);
    const Real80 r = p <= 1.0L / 6.0L ? 1 / std::sqrt(1 - p * 4) : std::sqrt(p * 8 - 1) / (p + p);
    watch_end(w, "region_im_extent");
    return r;
}

Real80 region_imaginary_interval(Real80 p) {
    FpWatch w;
    watch_begin(w);
    const Real80 r = p > 0.5L ? cross_height_of(p) : 0.0L;
    watch_end(w, "region_imaginary_interval");
    return r;
}

// boundary_point is sampled thousands of times per screen, so it does not
// watch the fault flags itself: a result that is not finite raises the
// fault's code at once, and a fault hidden inside a finite result is raised
// by the caller's watch over the whole computation (classify_region over its
// sweep, the curve tracer over each arc, the command-line outputs over their
// samples).
void boundary_point(const RegionState& region, const BoundarySelectors& sel, Real80 t, Real80& x, Real80& y,
                    bool at_end) {
    const BoundaryMode mode = sel.boundary_mode;
    if (mode != BoundaryMode::circle && mode != BoundaryMode::ordinate && mode != BoundaryMode::abscissa)
        return;
    Real80 bx = t, by = 0;
    if (mode == BoundaryMode::abscissa) {
        bulge_point(region, sel, t, bx, by);
    } else if (!sel.on_axis) {
        Real80 d;
        if (mode == BoundaryMode::circle) {
            // The circle |1 + z| = 1: 1 - (x + 1)^2 = -x (x + 2).
            d = -(t * (t + 2));
            d = d > 0 ? std::sqrt(d) : 0;
        } else {
            d = ordinate_over(region, t, at_end);
        }
        by = sel.upper_branch ? d : -d;
    }
    if (!std::isfinite(bx) || !std::isfinite(by)) {
        fp_check_value(bx, "boundary_point");
        fp_check_value(by, "boundary_point");
    }
    x = bx;
    y = by;
}

void boundary_curve_point(const void* curve, Real80 t, Real80& x, Real80& y, bool at_end) {
    const BoundaryCurve& c = *static_cast<const BoundaryCurve*>(curve);
    boundary_point(*c.region, c.selectors, t, x, y, at_end);
}

const char* arc_kind_name(ArcKind kind) {
    switch (kind) {
        case ArcKind::band:
            return "band";
        case ArcKind::upper:
            return "upper";
        case ArcKind::lower:
            return "lower";
        case ArcKind::bulge:
            return "bulge";
    }
    return "";
}

char case_letter(RegionCase c) {
    switch (c) {
        case RegionCase::a:
            return 'A';
        case RegionCase::b:
            return 'B';
        case RegionCase::c:
            return 'C';
        case RegionCase::d:
            return 'D';
    }
    return '?';
}

BoundaryArcs boundary_arcs(const RegionState& r) {
    BoundaryArcs arcs;
    auto add = [&](int16_t part, ArcKind kind, Real80 from, Real80 to, BoundaryMode mode, bool on_axis,
                   bool upper_branch, bool upper_half) {
        if (arcs.count == static_cast<int>(std::size(arcs.arc))) run_error(rt_range_check, "boundary_arcs");
        arcs.arc[arcs.count++] =
            BoundaryArc{part, kind, from, to, BoundarySelectors{mode, on_axis, upper_branch, upper_half}};
    };
    if (r.part_count < 1 || r.part_count > 2) run_error(rt_range_check, "boundary_arcs: part count");
    for (int16_t i = 1; i <= r.part_count; ++i) {
        const Real80 from = r.re_min(i), to = r.re_max(i);
        add(i, ArcKind::band, from, to, r.boundary_mode, true, true, true);
        add(i, ArcKind::upper, from, to, r.boundary_mode, false, true, true);
        add(i, ArcKind::lower, from, to, r.boundary_mode, false, false, true);
        if (r.wide_region) {
            // The four bulges beyond x = 0 and x = -1/P: (right, upper),
            // (left, upper), (left, lower), (right, lower).
            const bool branches[4][2] = {{true, true}, {false, true}, {false, false}, {true, false}};
            for (const auto& b : branches)
                add(i, ArcKind::bulge, 0, r.cross_height, BoundaryMode::abscissa, false, b[0], b[1]);
        }
    }
    return arcs;
}

std::vector<BoundarySample> boundary_samples(const RegionState& region) {
    const BoundaryArcs arcs = boundary_arcs(region);
    std::vector<BoundarySample> out;
    out.reserve(static_cast<std::size_t>(arcs.count) * (arc_trace_steps + 1));
    int number = 0;
    for (const BoundaryArc& arc : arcs) {
        // As the curve tracer samples: t = k h + t_start, at_end for the
        // first and the last sample.
        ++number;
        const Real80 h = (arc.t_end - arc.t_start) / arc_trace_steps;
        fp_clear();
        for (int k = 0; k <= arc_trace_steps; ++k) {
            const Real80 t = static_cast<Real80>(k) * h + arc.t_start;
            Real80 x = 0, y = 0;
            boundary_point(region, arc.selectors, t, x, y, k == 0 || k == arc_trace_steps);
            out.push_back(BoundarySample{number, arc_kind_name(arc.kind), t, x, y});
        }
        fp_check("boundary samples");
    }
    return out;
}

namespace {

// The coefficients of the boundary equation.
void set_coefficients(RegionState& r) {
    const Real80 p = r.param_p;
    r.p_squared = p * p;
    r.two_p = p + p;
    r.two_p_squared = r.p_squared + r.p_squared;
    r.four_p_minus_one = p * 4 - 1;
    fp_check("classify_region");
}

// Case A, P > 1/8: one interval [-1/P, 0]; a wide region (P > 1/2) also
// has its extent beyond both ends.
void set_case_a(RegionState& r) {
    const Real80 p = r.param_p;
    r.region_case = RegionCase::a;
    r.interval_count = 1;
    r.part_count = 1;
    r.case_title = CaseTitle::connected;
    RealInterval& stable = r.ranges[0];
    stable.re_min = -1 / p;
    if (r.wide_region) {
        RealInterval& extent = r.ranges[1];
        r.centre_re = stable.re_min / 2;
        const Real80 root = std::sqrt(r.four_p_minus_one);
        r.half_width = 1 / root;
        r.cross_height = cross_height_of(p);
        // -1/(2P) + 1/sqrt(4P - 1) = (2P - 1)^2 / (2P sqrt(4P - 1) (2P + sqrt(4P - 1))).
        const Real80 a = r.two_p - 1;
        extent.re_max = (a / r.two_p) * (a / (root * (r.two_p + root)));
        extent.re_min = r.centre_re - r.half_width;
    }
}

// Case B, 0 < P <= 1/8: [-inner_root, 0] and [-1/P, -outer_root]; both
// parts are drawn when P > 0.03.
void set_case_b(RegionState& r) {
    const Real80 p = r.param_p;
    r.region_case = RegionCase::b;
    r.interval_count = 2;
    r.part_count = p > 0.03L ? 2 : 1;
    r.case_title = p > 0.03L ? CaseTitle::both_parts : CaseTitle::near_part;
    // The panel lists -1/P: below the reciprocal of the largest real that
    // figure itself is out of range, and its overflow is the run-time error.
    r.ranges[1].re_min = -1 / p;
    fp_check("classify_region");
    r.ranges[1].re_max = -outer_root(p);
    r.ranges[0].re_min = -inner_root(p);
}

// Case C, P = 0: the circle |1 + z| = 1 over [-2, 0].
void set_case_c(RegionState& r) {
    r.region_case = RegionCase::c;
    r.interval_count = 1;
    r.part_count = 1;
    r.case_title = CaseTitle::connected;
    r.boundary_mode = BoundaryMode::circle;
    r.ranges[0].re_min = -2.0L;
}

// Case D, P < 0: [-outer_root, 0] and the interval of the same length from
// -1/P on the positive axis; both parts are drawn when P < -0.03.
void set_case_d(RegionState& r) {
    const Real80 p = r.param_p;
    r.region_case = RegionCase::d;
    r.interval_count = 2;
    r.part_count = p < -0.03L ? 2 : 1;
    r.case_title = p < -0.03L ? CaseTitle::both_parts : CaseTitle::near_part;
    r.ranges[1].re_min = -1 / p;
    fp_check("classify_region");
    r.ranges[0].re_min = -outer_root(p);
    r.ranges[1].re_max = r.ranges[1].re_min - r.ranges[0].re_min;
}

// The abscissa range of the plot: the extent of a wide region, else the
// intervals of the parts drawn, with a margin of 1/16 (on the right of a
// range that ends at 0, 1/16 of its width).
void set_abscissa_range(const RegionState& r, Real80& x_min, Real80& x_max) {
    if (r.param_p >= 0 && r.wide_region) {
        x_min = r.re_min(2);
        x_max = r.re_max(2);
    } else if (r.param_p >= 0) {
        x_min = r.re_min(r.part_count);
        x_max = r.re_max(1);
    } else {
        x_min = r.re_min(1);
        x_max = r.re_max(r.part_count);
    }
    x_min = x_min * 1.0625L;
    x_max = x_max * 1.0625L;
    if (x_max == 0) x_max = x_max + (x_max - x_min) * 0.0625L;
}

// The largest ordinate on the upper arc off the axis: the largest of 201
// samples x_i = i step + re_max (i = 0..200) from 0 to -1/P in case A (0 when
// none is above 0), else the ordinate at the middle of interval 1.
//
// In case A the ordinate over the interval has one hump, or two near
// P = 1/8 where the region narrows at x = -4, each many samples wide; so the
// samples are taken every eighth, and from each of those that is not below
// its two neighbours the samples are climbed one by one to the top of its
// hump; the steps next to the top are then sampled whole.  The largest
// sample is among those visited, each computed as the whole sweep would
// compute it (tests/region compares the two over P).
//
// Off the ends, a sample's ordinate is the root of u (ordinate_square), and
// the root keeps the order of the u: most comparisons are decided on the u
// alone, and the root is taken only where two come within a few units of
// the last place of each other (or of the top), so that every decision and
// the largest sample are those of the roots themselves.
class OrdinateSamples {
  public:
    static constexpr int last = 200;

    explicit OrdinateSamples(const RegionState& r)
        : r_(r), step_((r.ranges[0].re_min - r.ranges[0].re_max) / last), from_(r.ranges[0].re_max) {}

    // y_i < y_j, both sampled.
    bool less(int i, int j) {
        if (!given_[i] && !given_[j] && u_[j] > 0x1p-16000L) {
            if (u_[i] >= u_[j]) return false;             // the root keeps the order
            if (u_[i] < u_[j] * near_below) return true;  // apart by far more than a rounding
        }
        return y(i) < y(j);
    }

    // y_i >= t, for t >= 0.
    bool at_least(int i, Real80 t) {
        if (!given_[i] && t > 0x1p-8000L && t < 0x1p8000L) {  // t^2 neither overflows nor underflows
            const Real80 t2 = t * t;
            if (u_[i] < t2 * near_below) return false;
            if (u_[i] > t2 * near_above) return true;
        }
        return y(i) >= t;
    }

    void sample(int i) {
        if (known_[i]) return;
        known_[i] = true;
        rooted_[i] = false;
        const Real80 x = static_cast<Real80>(i) * step_ + from_;
        const bool at_end = i == 0 || i == last;
        bool finite = std::isfinite(x);
        if (at_end && r_.wide_region) {
            given_[i] = true;
            y_[i] = r_.cross_height;
            finite = finite && std::isfinite(y_[i]);
        } else {
            const Real80 u = ordinate_square(r_, x);
            given_[i] = false;
            u_[i] = u > 0 ? u : 0;
            finite = finite && std::isfinite(u_[i]);
        }
        if (!finite) {
            // The boundary point's own checks raise the fault.
            const BoundarySelectors upper{r_.boundary_mode, false, true, true};
            Real80 bx = 0;
            boundary_point(r_, upper, x, bx, y_[i], at_end);
            given_[i] = true;
        }
        if (given_[i]) {
            if (y_[i] > largest_given_) largest_given_ = y_[i];
        } else if (top_u_ < 0 || u_[i] > u_[top_u_]) {
            top_u_ = i;
        }
    }

    // The largest ordinate sampled so far, 0 when none is above 0.
    Real80 largest() {
        Real80 im = largest_given_;
        if (top_u_ >= 0 && y(top_u_) > im) im = y(top_u_);
        return im;
    }

  private:
    // 1 - 2^-58 and 1 + 2^-58: u that far apart (after the rounding of the
    // product) have roots that differ by more than their two roundings.
    static constexpr Real80 near_below = 1 - 0x1p-58L, near_above = 1 + 0x1p-58L;

    Real80 y(int i) {
        if (!given_[i] && !rooted_[i]) {
            y_[i] = std::sqrt(u_[i]);
            rooted_[i] = true;
        }
        return y_[i];
    }

    const RegionState& r_;
    const Real80 step_, from_;
    // u_: the sample's u (clamped at 0) whose root is its ordinate; given_:
    // the ordinate is y_ itself (the cross height at the ends of a wide
    // region); rooted_: y_ holds the root of u_.
    Real80 u_[last + 1], y_[last + 1];
    bool known_[last + 1] = {}, given_[last + 1], rooted_[last + 1];
    Real80 largest_given_ = 0;
    int top_u_ = -1;  // the sample of the largest u_
};

Real80 largest_ordinate(const RegionState& r) {
    const BoundarySelectors upper{r.boundary_mode, false, true, true};
    const RealInterval& first = r.ranges[0];
    if (r.region_case == RegionCase::a) {  // whose arcs are over x (BoundaryMode::ordinate)
        constexpr int last = OrdinateSamples::last, stride = 8;
        OrdinateSamples y(r);
        for (int i = 0; i <= last; i += stride) y.sample(i);
        for (int c = 0; c <= last; c += stride) {
            if ((c > 0 && y.less(c, c - stride)) || (c + stride <= last && y.less(c, c + stride))) continue;
            for (int dir : {-1, 1}) {
                int i = c;
                while (i + dir >= 0 && i + dir <= last) {
                    y.sample(i + dir);
                    if (y.less(i + dir, i)) break;
                    i += dir;
                }
            }
        }
        // Two humps of nearly the same height (P near 1/6, where the top
        // splits in two) may share one step of the coarse samples: every
        // step whose ends come within 0.2 % of the top is sampled whole.
        const Real80 near_top = y.largest() * 0.998L;
        for (int c = 0; c + stride <= last; c += stride)
            if (y.at_least(c, near_top) || y.at_least(c + stride, near_top))
                for (int i = c + 1; i < c + stride; ++i) y.sample(i);
        return y.largest();
    }
    const Real80 x = (first.re_max + first.re_min) * 0.5L;
    Real80 bx = 0, by = 0;
    boundary_point(r, upper, x, bx, by, false);
    return by;
}

}  // namespace

RegionState classify_region(Real80 param_p) {
    FpWatch w;
    watch_begin(w);
    // Every field starts from its default; nothing of an earlier P is kept.
    RegionState r;
    r.param_p = fp_check_value(param_p, "classify_region");
    r.wide_region = r.param_p > 0.5L;
    set_coefficients(r);

    const Real80 p = r.param_p;
    if (p > 0.125L)
        set_case_a(r);
    else if (p > 0)
        set_case_b(r);
    else if (p == 0)
        set_case_c(r);
    else
        set_case_d(r);
    fp_check("classify_region");

    Real80 x_min = 0, x_max = 0;
    set_abscissa_range(r, x_min, x_max);
    r.im_max = largest_ordinate(r);
    Real80 y_min = 0, y_max = 0;
    ordinate_window(r.im_max, y_min, y_max);
    r.plot_window = RegionWindow{x_min, x_max, y_min, y_max};
    watch_end(w, "classify_region");
    return r;
}
