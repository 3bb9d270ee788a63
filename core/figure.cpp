#include "core/figure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "core/realfmt.h"
#include "core/region.h"

namespace {

using Complex = std::complex<Real80>;

FigurePoint point_of(Complex z) {
    return {static_cast<double>(z.real()), static_cast<double>(z.imag())};
}

}  // namespace

std::vector<std::vector<FigurePoint>> region_outlines(Real80 p, int n) {
    std::vector<std::vector<FigurePoint>> out;
    const Real80 two_pi = 6.283185307179586476925286766559L;
    if (p == 0) {
        std::vector<FigurePoint> circle;
        for (int k = 0; k < n; ++k)
            circle.push_back(point_of(std::polar<Real80>(1, two_pi * k / n) - Real80(1)));
        out.push_back(circle);
        return out;
    }
    // P z^2 + z + 1 - e = 0, e = e^(i theta): z = (-1 +- S) / (2P) with
    // S^2 = D = (1 - 4P) + 4P e, S followed continuously along theta.  The
    // root near 0 is formed as 2 (e - 1) / (1 +- S), without cancellation.
    // When the circle of D goes round 0 (P > 1/8), S comes back as -S after
    // one turn and the two roots make one curve over two turns.
    //
    // Near P = 1/8 the curve runs through the zero of D, where S moves fast:
    // a step that jumps is cut in halves until the points are close.
    const bool one_curve = p > 0.125L;
    const int turns = one_curve ? 2 : 1;
    struct Sample {
        Real80 theta;
        Complex s;
    };
    auto follow = [&](Real80 theta, Complex s_ref) {
        const Complex e = std::polar<Real80>(1, theta);
        Complex s = std::sqrt((1 - 4 * p) + 4 * p * e);
        if (std::abs(s - s_ref) > std::abs(s + s_ref)) s = -s;
        return Sample{theta, s};
    };
    auto root = [&](const Sample& q, bool other) {
        // (-1 + sg) / (2P), with sg = S or -S.
        const Complex e = std::polar<Real80>(1, q.theta);
        const Complex sg = other ? -q.s : q.s;
        return sg.real() >= 0 ? Real80(2) * (e - Real80(1)) / (Real80(1) + sg) : (sg - Real80(1)) / (2 * p);
    };
    std::vector<Sample> samples{follow(0, 1)};
    for (int k = 1; k <= n * turns; ++k) samples.push_back(follow(two_pi * k / n, samples.back().s));
    // The size of the curves, and the longest step allowed on them.
    Real80 size = 0;
    for (const Sample& q : samples)
        size = std::max({size, std::abs(root(q, false)), one_curve ? 0 : std::abs(root(q, true))});
    const Real80 longest = size * 8 / n;
    std::vector<Sample> fine{samples[0]};
    for (std::size_t k = 1; k < samples.size(); ++k) {
        std::vector<Sample> pending{samples[k]};
        int splits = 0;
        while (!pending.empty()) {
            const Sample& last = fine.back();
            const Sample next = pending.back();
            const bool far = std::abs(root(next, false) - root(last, false)) > longest ||
                             (!one_curve && std::abs(root(next, true) - root(last, true)) > longest);
            if (far && splits < 4000) {
                ++splits;
                pending.push_back(follow((last.theta + next.theta) / 2, last.s));
            } else {
                fine.push_back(next);
                pending.pop_back();
            }
        }
    }
    fine.pop_back();  // the last sample closes the curve on the first
    std::vector<FigurePoint> a, b;
    for (const Sample& q : fine) {
        a.push_back(point_of(root(q, false)));
        if (!one_curve) b.push_back(point_of(root(q, true)));
    }
    out.push_back(a);
    if (!one_curve) out.push_back(b);
    return out;
}

std::vector<FigureTick> nice_ticks(double lo, double hi) {
    std::vector<FigureTick> ticks;
    const double span = hi - lo;
    if (!(span > 0) || !std::isfinite(span)) return ticks;
    const double raw = span / 8;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * power >= raw) {
            step = f * power;
            break;
        }
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; k += 1) {
        const double at = k * step;
        if (std::fabs(at) < step * 1e-6) {
            ticks.push_back({0, "0"});
            continue;
        }
        char buf[64];
        if (std::fabs(at) >= 1e6 || decimals > 6)
            std::snprintf(buf, sizeof buf, "%g", at);
        else
            std::snprintf(buf, sizeof buf, "%.*f", decimals, at);
        std::string label = buf;
        if (label[0] == '-') label = "\u2212" + label.substr(1);  // a true minus sign
        ticks.push_back({at, label});
    }
    return ticks;
}

bool mark_inside(Real80 p, Eigenvalue lambda, Real80 h) {
    for (const StepInterval& iv : stable_steps(p, lambda))
        if (iv.lo <= h && h <= iv.hi) return true;
    return false;
}

FigureScene figure_scene(const std::vector<Real80>& ps, const FigureOptions& options) {
    FigureScene scene;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    auto take = [&](const FigurePoint& q) {
        x_min = std::min(x_min, q.x), x_max = std::max(x_max, q.x);
        y_min = std::min(y_min, q.y), y_max = std::max(y_max, q.y);
    };
    for (Real80 p : ps) {
        FigureRegion r;
        const std::string digits = shortest_real_text(p);
        r.label = "P = " + (p < 0 ? "\u2212" + digits.substr(1) : digits);  // a true minus sign
        r.id = "P_" + digits;  // an XML name: letters, digits, "_", "-", "."
        r.outlines = region_outlines(p, 2048);
        const RegionState region = classify_region(p);
        for (const RealInterval& interval : region.stable_intervals())
            r.intervals.push_back(
                {static_cast<double>(interval.re_min), static_cast<double>(interval.re_max)});
        // The figure's reals are doubles: a region that reaches beyond them
        // (-1/P for |P| below about 1e-308) is the run-time error of an
        // overflow, as a figure of the result screen beyond the 80-bit real is.
        for (const auto& outline : r.outlines)
            for (const FigurePoint& q : outline) {
                if (!std::isfinite(q.x) || !std::isfinite(q.y)) run_error(rt_fp_overflow, "figure_scene");
                take(q);
            }
        for (const FigurePoint& iv : r.intervals)
            if (!std::isfinite(iv.x) || !std::isfinite(iv.y)) run_error(rt_fp_overflow, "figure_scene");
        scene.regions.push_back(std::move(r));
    }
    if (options.euler) scene.references.push_back({"Euler (P = 0)", region_outlines(0, 1024)});
    if (options.second_order)
        scene.references.push_back({"2nd order (P = 1/2)", region_outlines(0.5L, 1024)});
    for (const FigureReference& ref : scene.references)
        for (const auto& outline : ref.outlines)
            for (const FigurePoint& q : outline) take(q);
    if (!options.marks.empty() && !ps.empty()) {
        for (const Eigenvalue& e : options.marks) {
            const FigureMark m{point_of(Complex(options.h * e.re, options.h * e.im)),
                               mark_inside(ps[0], e, options.h)};
            if (!std::isfinite(m.z.x) || !std::isfinite(m.z.y)) run_error(rt_fp_overflow, "figure marks");
            scene.marks.push_back(m);
            take(m.z);
        }
        // h as typed when it is short, else in six digits (the legend is no table).
        std::string h = shortest_real_text(options.h);
        if (h.size() > 10) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.6Lg", options.h);
            h = buf;
        }
        scene.marks_label = "z = h\u03bb, h = " + h;
    }
    const double raw_y_min = y_min, raw_y_max = y_max;
    // A margin round everything, and a shape between a wide strip and a square.
    double dx = x_max - x_min, dy = y_max - y_min;
    const double pad = 0.08 * std::max(dx, dy);
    x_min -= pad, x_max += pad, y_min -= pad, y_max += pad;
    dx = x_max - x_min, dy = y_max - y_min;
    if (dy < 0.45 * dx) {
        y_min -= (0.45 * dx - dy) / 2, y_max += (0.45 * dx - dy) / 2;
    } else if (dy > 1.1 * dx) {
        x_min -= (dy / 1.1 - dx) / 2, x_max += (dy / 1.1 - dx) / 2;
    }
    if (options.x_window) x_min = options.x_min, x_max = options.x_max;
    if (options.y_window) y_min = options.y_min, y_max = options.y_max;
    if (options.x_window && !options.y_window) {
        // The ordinates of everything, with a margin.
        const double pad_y = 0.08 * (raw_y_max - raw_y_min);
        y_min = raw_y_min - pad_y, y_max = raw_y_max + pad_y;
    } else if (options.y_window && !options.x_window) {
        const double span = x_max - x_min, most = 2.5 * (y_max - y_min);
        if (span > most) x_min += (span - most) / 2, x_max -= (span - most) / 2;
    }
    for (double v : {x_min, x_max, y_min, y_max, x_max - x_min, y_max - y_min})
        if (!std::isfinite(v)) run_error(rt_fp_overflow, "figure_scene");
    scene.x_min = x_min, scene.x_max = x_max, scene.y_min = y_min, scene.y_max = y_max;
    scene.x_ticks = nice_ticks(x_min, x_max);
    scene.y_ticks = nice_ticks(y_min, y_max);
    return scene;
}
