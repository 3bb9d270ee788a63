// Accuracy of the region arithmetic over the whole range that the entry
// field admits, against |R(x + iy)| = 1 and the defining equations evaluated
// in 113-bit arithmetic.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <string>
#include <vector>

#include "batch/report.h"
#include "core/region.h"
#include "platform/machine.h"

namespace {

using Q = __float128;

Q q(Real80 v) {
    return static_cast<Q>(v);
}
Q qabs(Q v) {
    return v < 0 ? -v : v;
}
double dbl(Q v) {
    return static_cast<double>(v);
}

// |R(z)|^2 - 1 and the length of its gradient 2 |R(z)| |R'(z)| at z = x + iy.
struct Level {
    Q f, grad;
};
Level level(Q p, Q x, Q y) {
    const Q re = 1 + x + p * (x * x - y * y);
    const Q im = y + 2 * p * x * y;
    const Q dre = 1 + 2 * p * x, dim = 2 * p * y;
    return {re * re + im * im - 1, 2 * sqrtq(re * re + im * im) * sqrtq(dre * dre + dim * dim)};
}

// Distance of (x, y) from the curve |R| = 1, to first order.
Q distance(Q p, Q x, Q y) {
    const Level l = level(p, x, y);
    if (l.f == 0) return 0;
    if (l.grad == 0) return 1e300;
    return qabs(l.f) / l.grad;
}

Q rel(Q a, Q b) {
    if (a == b) return 0;
    return qabs(a - b) / qabs(b);
}

std::vector<Real80> accepted_p() {
    std::vector<Real80> ps;
    const Real80 magnitudes[] = {1e-30L, 1e-20L, 1e-12L, 1e-10L, 1e-8L, 1e-6L, 1e-4L, 0.001L, 0.01L,
                                 0.1L,   0.3L,   0.6L,   1.0L,   5.0L,  1e3L,  1e6L,  1e8L};
    for (Real80 m : magnitudes) {
        ps.push_back(m);
        ps.push_back(-m);
    }
    // Tiny values: the square of 0.5/P is out of range below about 5e-2467,
    // and below 3.4e-4932 P is subnormal.
    for (Real80 m : {4e-2467L, 1e-2500L, 1e-4000L, 1e-4900L, 1e-4932L}) {
        ps.push_back(m);
        ps.push_back(-m);
    }
    ps.push_back(1e9L);
    ps.push_back(999999999.999999L);
    ps.push_back(-99999999.999999L);
    for (Real80 threshold : {0.03L, -0.03L, 0.125L, 0.5L, 1.0L / 6}) {
        ps.push_back(threshold);
        for (Real80 offset : {1e-10L, 1e-15L}) {
            ps.push_back(threshold - offset);
            ps.push_back(threshold + offset);
        }
        Real80 below = threshold, above = threshold;
        for (int k = 0; k < 3; ++k) {
            below = std::nextafter(below, -1e10L);
            above = std::nextafter(above, 1e10L);
            ps.push_back(below);
            ps.push_back(above);
        }
    }
    return ps;
}

class Accuracy : public ::testing::Test {
  protected:
    void SetUp() override { reset_machine(); }
};

TEST_F(Accuracy, EveryTracedPointLiesOnTheBoundary) {
    for (Real80 p : accepted_p()) {
        SCOPED_TRACE(std::to_string(static_cast<double>(p)));
        const std::vector<BoundarySample> samples = boundary_samples(classify_region(p));
        const RegionState region = classify_region(p);
        const Q size = q(region.plot_window.x_max - region.plot_window.x_min) > 2 * q(region_im_extent(p))
                           ? q(region.plot_window.x_max - region.plot_window.x_min)
                           : 2 * q(region_im_extent(p));
        Q worst = 0;
        for (const BoundarySample& s : samples) {
            const std::string kind = s.kind;
            if (kind == "band") {
                ASSERT_EQ(s.y, 0);
                ASSERT_EQ(s.x, s.t);
                // The band lies on the stable interval (up to the rounding of t).
                ASSERT_LE(dbl(level(q(p), q(s.x), 0).f), 1e-15);
                continue;
            }
            ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
            const Q d = distance(q(p), q(s.x), q(s.y)) / size;
            if (d > worst) worst = d;
        }
        EXPECT_LE(dbl(worst), 1e-12);
        // Far below what the plain formulas reach for tiny |P|.
        EXPECT_LE(dbl(worst), 1e-16);
    }
}

TEST_F(Accuracy, IntervalsSolveTheirDefiningEquations) {
    for (Real80 p : accepted_p()) {
        SCOPED_TRACE(std::to_string(static_cast<double>(p)));
        const RegionState region = classify_region(p);
        const Q P = q(p);
        // Ends where R(x) = 1: x = 0 and x = -1/P.
        EXPECT_EQ(region.re_max(1), 0);
        if (p > 0.125L) {
            EXPECT_LE(dbl(rel(q(region.re_min(1)), -1 / P)), 1e-19);
        } else {
            // Ends where R(x) = -1: P x^2 + x + 2 = 0, roots -4/(1 + S) and
            // -(1 + S)/(2P) with S = sqrt(1 - 8P).
            const Q S = sqrtq(1 - 8 * P);
            const Q near = -4 / (1 + S), far = -(1 + S) / (2 * P);
            EXPECT_LE(dbl(rel(q(region.re_min(1)), near)), 1e-18);
            EXPECT_LE(dbl(qabs(P * q(region.re_min(1)) * q(region.re_min(1)) + q(region.re_min(1)) + 2)),
                      1e-18);
            EXPECT_LE(dbl(rel(q(region.re_min(2)), -1 / P)), 1e-19);
            if (p > 0) {
                EXPECT_LE(dbl(rel(q(region.re_max(2)), far)), 1e-18);
            } else {
                EXPECT_LE(dbl(rel(q(region.re_max(2)), -1 / P - near)), 1e-18);
            }
            const Q x2 = q(region.re_max(2));
            EXPECT_LE(dbl(qabs(P * x2 * x2 + x2 + 2) / (qabs(P * x2 * x2) + qabs(x2) + 2)), 1e-18);
        }
        if (region.wide_region) {
            // The horizontal extent: centre -1/(2P), half width 1/sqrt(4P - 1);
            // its right end is formed without cancellation here too.
            const Q r = sqrtq(4 * P - 1);
            EXPECT_LE(dbl(rel(q(region.centre_re), -1 / (2 * P))), 1e-19);
            EXPECT_LE(dbl(rel(q(region.half_width), 1 / r)), 1e-18);
            EXPECT_LE(dbl(rel(q(region.cross_height), sqrtq(2 * P - 1) / P)), 1e-18);
            EXPECT_LE(dbl(rel(q(region.re_min(2)), -1 / (2 * P) - 1 / r)), 1e-18);
            const Q a = 2 * P - 1;
            EXPECT_LE(dbl(rel(q(region.re_max(2)), a * a / (2 * P * r * (2 * P + r)))), 1e-18);
            if (p > 0.55L) {
                EXPECT_LE(dbl(rel(q(region.re_max(2)), -1 / (2 * P) + 1 / r)), 1e-17);
            }
        }
    }
}

// The largest |Im z| of the region from its parametrisation
// z = (-1 +- sqrt(W)) / (2P), W = 1 - 4P + 4P e^(i theta), maximised over theta.
Q im_extent_by_search(Q p) {
    // sqrt((|W| - Re W) / 2) / (2 |P|), with |W| - Re W = (Im W)^2 / (|W| + Re W)
    // for Re W > 0 and Im W = 4P sin(theta) divided out: no cancellation, and
    // no square of P that would leave the range for a tiny P.
    auto f = [&](Q theta) {
        const Q x = 1 - 4 * p + 4 * p * cosq(theta), s = sinq(theta), y = 4 * p * s;
        const Q m = hypotq(x, y);
        if (x > 0) return 2 * qabs(s) / sqrtq(2 * (m + x));
        return sqrtq((m - x) / 2) / (2 * qabs(p));
    };
    const Q pi = M_PIq;
    int best = 0;
    Q best_v = -1;
    const int n = 2000;
    for (int i = 0; i <= n; ++i) {
        const Q v = f(pi * i / n);
        if (v > best_v) {
            best_v = v;
            best = i;
        }
    }
    Q lo = pi * (best > 0 ? best - 1 : 0) / n, hi = pi * (best < n ? best + 1 : n) / n;
    const Q g = (sqrtq(5) - 1) / 2;
    for (int k = 0; k < 160; ++k) {
        const Q a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (f(a) < f(b))
            lo = a;
        else
            hi = b;
    }
    const Q v = f((lo + hi) / 2);
    return v > best_v ? v : best_v;
}

TEST_F(Accuracy, LargestOrdinateAndExtent) {
    for (Real80 p : accepted_p()) {
        SCOPED_TRACE(std::to_string(static_cast<double>(p)));
        const RegionState region = classify_region(p);
        const Q P = q(p);
        const Q extent = P <= Q(1) / 6 ? 1 / sqrtq(1 - 4 * P) : sqrtq(8 * P - 1) / (2 * P);
        EXPECT_LE(dbl(rel(q(region_im_extent(p)), extent)), 1e-18);
        EXPECT_LE(dbl(rel(im_extent_by_search(P), extent)), 1e-25);
        EXPECT_LE(dbl(q(region.im_max)), dbl(extent * (1 + Q(1e-18))));
        if (p <= 0.125L) {
            // One point at the middle of the near interval, on the upper arc.
            const Q x = (q(region.re_min(1)) + q(region.re_max(1))) / 2;
            const Level l = level(P, x, q(region.im_max));
            const Q fy = 2 * (1 + x + P * (x * x - q(region.im_max) * q(region.im_max))) *
                             (-2 * P * q(region.im_max)) +
                         2 * q(region.im_max) * (1 + 2 * P * x) * (1 + 2 * P * x);
            EXPECT_LE(dbl(qabs(l.f / fy) / q(region.im_max)), 1e-18);
        } else if (P >= Q(1) / 6) {
            // The sweep meets the top of the region at x = -1/(2P).
            EXPECT_LE(dbl(rel(q(region.im_max), extent)), 1e-17);
        } else {
            EXPECT_GT(dbl(q(region.im_max)), dbl(extent * (1 - Q(1e-3))));
        }
        // The stable segment of the imaginary axis.
        const Real80 half = region_imaginary_interval(p);
        if (p > 0.5L) {
            // |R(iy)|^2 - 1 = y^2 (P^2 y^2 + 1 - 2P): the bracket changes sign at y = L.
            const Q L = q(half);
            auto bracket = [&](Q y) { return P * P * y * y + 1 - 2 * P; };
            EXPECT_LE(dbl(qabs(bracket(L)) / (2 * P - 1)), 1e-18);
            EXPECT_LT(bracket(L * Q(0.99)), 0);
            EXPECT_GT(bracket(L * Q(1.01)), 0);
        } else {
            EXPECT_EQ(half, 0);
            EXPECT_GT(level(P, 0, Q(1e-3)).f, 0);
        }
    }
}

}  // namespace
