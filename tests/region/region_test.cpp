// Region cases, ranges, largest ordinate, plot window and the boundary point
// of the method family R(z) = 1 + z + P z^2.
#include "core/region.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <string>

#include "core/realfmt.h"
#include "core/result_panel.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace {

class Region : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_machine();
        region = RegionState{};
        sel.boundary_mode = BoundaryMode::ordinate;
        sel.on_axis = false;
        sel.upper_branch = true;
        sel.upper_half = true;
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    // The selectors start as the classification leaves the region's mode.
    void classify(Real80 p) {
        region = classify_region(p);
        sel.boundary_mode = region.boundary_mode;
    }
    Real80 point_y(Real80 t, bool at_end = false) {
        Real80 x = 0, y = 0;
        boundary_point(region, sel, t, x, y, at_end);
        EXPECT_EQ(x, t);
        return y;
    }
    RegionState region;
    BoundarySelectors sel;
};

std::string fixed(Real80 v) {
    bool e = false;
    return format_real(v, 0, e);
}

// The reference values a faithful port reproduces to display precision.
struct Reference {
    Real80 p;
    int16_t case_title, interval_count, part_count, first_label;
    bool wide;
    const char* ranges[4];  // as the panel lists them: min, max of each interval (or the extent)
    Real80 im, im_tolerance;
    Real80 x_min, x_max, y_min, y_max;
};

const Reference references[] = {
    {0.6L,
     2,
     1,
     1,
     5,
     true,
     {"-1.6784876", "0.0118209", nullptr, nullptr},
     1.62447L,
     5e-6L,
     -1.7833931L,
     0.0125597L,
     -2,
     2},
    {0.3L,
     2,
     1,
     1,
     5,
     false,
     {"-3.3333333", "0.0000000", nullptr, nullptr},
     1.97203L,
     5e-6L,
     -3.5416667L,
     0.2213542L,
     -2,
     2},
    {0.1L,
     3,
     2,
     2,
     1,
     false,
     {"-2.7639320", "0.0000000", "-10.0000000", "-7.2360680"},
     1.29061L,
     5e-6L,
     -10.625L,
     0.6640625L,
     -2,
     2},
    {0.01L,
     4,
     2,
     1,
     1,
     false,
     {"-2.0416848", "0.0000000", "-100.0000000", "-97.9583152"},
     1.02062L,
     5e-6L,
     -2.1692901L,
     0.1355806L,
     -2,
     2},
    {0.0L,
     2,
     1,
     1,
     5,
     false,
     {"-2.0000000", "0.0000000", nullptr, nullptr},
     1.0L,
     5e-8L,
     -2.125L,
     0.1328125L,
     -2,
     2},
    {-0.1L,
     3,
     2,
     2,
     1,
     false,
     {"-1.7082039", "0.0000000", "10.0000000", "11.7082039"},
     0.845153L,
     5e-7L,
     -1.8149667L,
     12.4399667L,
     -2,
     2},
    {5.0L,
     2,
     1,
     1,
     5,
     true,
     {"-0.3294157", "0.1294157", nullptr, nullptr},
     0.6245L,
     5e-5L,
     -0.3500042L,
     0.1375042L,
     -0.6869498L,
     0.6869498L},
};

TEST_F(Region, ReproducesTheReferenceTable) {
    for (const Reference& r : references) {
        SCOPED_TRACE(static_cast<double>(r.p));
        classify(r.p);
        EXPECT_EQ(case_headline(region.case_title), region_title(r.case_title));
        EXPECT_EQ(region.interval_count, r.interval_count);
        EXPECT_EQ(region.part_count, r.part_count);
        EXPECT_EQ(result_panel(region).ranges.at(0).label, range_label(r.first_label));
        EXPECT_EQ(region.wide_region, r.wide);
        std::size_t k = 0;
        for (const RealInterval& interval : region.listed_intervals()) {
            EXPECT_EQ(fixed(interval.re_min), r.ranges[k++]);
            EXPECT_EQ(fixed(interval.re_max), r.ranges[k++]);
        }
        EXPECT_EQ(k, 2u * r.interval_count);
        EXPECT_NEAR(static_cast<double>(region.im_max), static_cast<double>(r.im),
                    static_cast<double>(r.im_tolerance));
        EXPECT_NEAR(static_cast<double>(region.plot_window.x_min), static_cast<double>(r.x_min), 5e-8);
        EXPECT_NEAR(static_cast<double>(region.plot_window.x_max), static_cast<double>(r.x_max), 5e-8);
        EXPECT_NEAR(static_cast<double>(region.plot_window.y_min), static_cast<double>(r.y_min), 5e-8);
        EXPECT_NEAR(static_cast<double>(region.plot_window.y_max), static_cast<double>(r.y_max), 5e-8);
    }
    classify(0.6L);
    EXPECT_EQ(fixed(region.re_min(1)), "-1.6666667");
    EXPECT_EQ(region.re_max(1), 0);
}

TEST_F(Region, CoefficientsAndWideQuantities) {
    classify(0.6L);
    EXPECT_EQ(region.p_squared, 0.6L * 0.6L);
    EXPECT_EQ(region.two_p, 1.2L);
    EXPECT_EQ(region.two_p_squared, 0.6L * 0.6L + 0.6L * 0.6L);
    EXPECT_EQ(region.four_p_minus_one, 0.6L * 4 - 1);
    EXPECT_EQ(region.centre_re, -1 / 0.6L / 2);
    EXPECT_NEAR(static_cast<double>(region.half_width), 1 / std::sqrt(1.4), 1e-15);
    EXPECT_NEAR(static_cast<double>(region.cross_height), std::sqrt(0.2) / 0.6, 1e-15);
    EXPECT_NEAR(static_cast<double>(region.re_min(2)), -1 / 1.2 - 1 / std::sqrt(1.4), 1e-15);
    EXPECT_NEAR(static_cast<double>(region.re_max(2)), -1 / 1.2 + 1 / std::sqrt(1.4), 1e-15);
    EXPECT_EQ(region.boundary_mode, BoundaryMode::ordinate);
}

TEST_F(Region, ThresholdsOfTheCases) {
    // 0.125 is case B with both parts; the intervals touch at -4.
    classify(0.125L);
    EXPECT_EQ(region.case_title, CaseTitle::both_parts);
    EXPECT_EQ(region.part_count, 2);
    EXPECT_EQ(region.re_min(1), -4);
    EXPECT_EQ(region.re_max(2), -4);
    EXPECT_EQ(region.re_min(2), -8);

    // Just above 0.125 is case A.
    classify(std::nextafter(0.125L, 1.0L));
    EXPECT_EQ(region.case_title, CaseTitle::connected);
    EXPECT_EQ(region.interval_count, 1);

    // +-0.03 list two intervals but draw the near part only, with headline 4.
    for (Real80 p : {0.03L, -0.03L}) {
        classify(p);
        EXPECT_EQ(region.interval_count, 2);
        EXPECT_EQ(region.part_count, 1);
        EXPECT_EQ(region.case_title, CaseTitle::near_part);
        EXPECT_EQ(result_panel(region).ranges.at(0).label, "Re_min1 = ");
    }
    for (Real80 p : {std::nextafter(0.03L, 1.0L), std::nextafter(-0.03L, -1.0L)}) {
        classify(p);
        EXPECT_EQ(region.part_count, 2);
        EXPECT_EQ(region.case_title, CaseTitle::both_parts);
    }

    // Case D: interval 2 on the positive axis with the length of interval 1.
    classify(-0.1L);
    EXPECT_NEAR(static_cast<double>(region.re_max(2) - region.re_min(2)),
                static_cast<double>(-region.re_min(1)), 1e-15);

    // P = 0 is the circle.
    classify(0.0L);
    EXPECT_EQ(region.boundary_mode, BoundaryMode::circle);
    EXPECT_EQ(region.re_min(1), -2);
    EXPECT_EQ(region.im_max, 1);

    // 0.5 is not wide.
    classify(0.5L);
    EXPECT_FALSE(region.wide_region);
    EXPECT_EQ(fixed(region.re_min(1)), "-2.0000000");
    EXPECT_EQ(region.plot_window.x_min, -2.125L);
    EXPECT_EQ(region.plot_window.x_max, 0.1328125L);
}

TEST_F(Region, TheCaseAndTheIntervalsAreReadFromTheRegion) {
    // At and beside every threshold: the letter, the stable intervals (the
    // wide region's interval 1 alone) and what the panel lists (its extent).
    struct Case {
        Real80 p;
        char letter;
        std::size_t stable, listed_from;  // number of stable intervals; listed: ranges index of the first
    };
    const Case cases[] = {
        {0.6L, 'A', 1, 1},
        {std::nextafter(0.5L, 1.0L), 'A', 1, 1},
        {0.5L, 'A', 1, 0},
        {std::nextafter(0.125L, 1.0L), 'A', 1, 0},
        {0.125L, 'B', 2, 0},
        {0.01L, 'B', 2, 0},
        {std::numeric_limits<Real80>::denorm_min() * 0x1p200L, 'B', 2, 0},
        {0.0L, 'C', 1, 0},
        {-0.0L, 'C', 1, 0},
        {-1e-30L, 'D', 2, 0},
        {-0.1L, 'D', 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.p));
        classify(c.p);
        EXPECT_EQ(case_letter(region.region_case), c.letter);
        const std::span<const RealInterval> stable = region.stable_intervals();
        ASSERT_EQ(stable.size(), c.stable);
        for (std::size_t i = 0; i < stable.size(); ++i) {
            EXPECT_EQ(stable[i].re_min, region.re_min(static_cast<int>(i) + 1));
            EXPECT_EQ(stable[i].re_max, region.re_max(static_cast<int>(i) + 1));
            EXPECT_LE(stable[i].re_min, stable[i].re_max);
        }
        const std::span<const RealInterval> listed = region.listed_intervals();
        EXPECT_EQ(listed.size(), static_cast<std::size_t>(region.interval_count));
        EXPECT_EQ(&listed[0], &region.ranges[c.listed_from]);
        EXPECT_EQ(region.imaginary_interval(), region_imaginary_interval(c.p));
    }
    // Interval numbers other than 1 and 2 are range errors.
    classify(0.1L);
    for (int i : {0, 3, -1}) {
        try {
            (void)region.re_min(i);
            ADD_FAILURE() << i;
        } catch (const RunError& e) {
            EXPECT_EQ(e.code, rt_range_check);
        }
    }
}

TEST_F(Region, JustAboveOneHalfTheRightmostRealPartIsPositive) {
    for (Real80 p : {std::nextafter(0.5L, 1.0L), 0.5L + 1e-10L, 0.5000001L, 0.51L}) {
        SCOPED_TRACE(static_cast<double>(p));
        classify(p);
        EXPECT_TRUE(region.wide_region);
        const Real80 a = 2 * p - 1;
        const Real80 expected = a * a / (2 * p * std::sqrt(4 * p - 1) * (2 * p + std::sqrt(4 * p - 1)));
        EXPECT_GT(region.re_max(2), 0);
        EXPECT_NEAR(static_cast<double>(region.re_max(2) / expected), 1.0, 1e-17);
        EXPECT_GT(region.plot_window.x_max, 0);
        EXPECT_EQ(region.plot_window.x_max, region.re_max(2) * 1.0625L);
        EXPECT_EQ(region.plot_window.x_min, region.re_min(2) * 1.0625L);
    }
}

TEST_F(Region, OrdinateWindow) {
    Real80 y_min = 0, y_max = 0;
    region_ordinate_window(0.7L, y_min, y_max);
    EXPECT_EQ(y_max, 1.1L * 0.7L);
    EXPECT_EQ(y_min, -y_max);
    EXPECT_NEAR(static_cast<double>(y_max), 0.77, 1e-15);
    region_ordinate_window(std::nextafter(0.7L, 1.0L), y_min, y_max);
    EXPECT_EQ(y_min, -2);
    EXPECT_EQ(y_max, 2);
    // A large P has a small region and a scaled window.
    classify(1e6L);
    EXPECT_EQ(region.plot_window.y_max, 1.1L * region.im_max);
    EXPECT_EQ(region.plot_window.y_min, -region.plot_window.y_max);
    EXPECT_GT(region.plot_window.y_max, 0);
}

TEST_F(Region, ASecondComputationDependsOnTheNewPAlone) {
    const Real80 ps[] = {0.01L, 0.6L, -0.1L, 0.0L, 5.0L, 0.1L, 0.3L};
    for (Real80 first : ps) {
        for (Real80 second : ps) {
            classify(second);
            const RegionWindow fresh = region.plot_window;
            const Real80 fresh_im = region.im_max, fresh_min1 = region.re_min(1),
                         fresh_max2 = region.re_max(2);
            const BoundaryMode fresh_mode = region.boundary_mode;
            const int16_t fresh_parts = region.part_count;
            classify(first);
            region.boundary_mode = BoundaryMode::abscissa;  // left over by a wide drawing
            classify(second);
            EXPECT_EQ(region.plot_window.x_min, fresh.x_min);
            EXPECT_EQ(region.plot_window.x_max, fresh.x_max);
            EXPECT_EQ(region.plot_window.y_min, fresh.y_min);
            EXPECT_EQ(region.plot_window.y_max, fresh.y_max);
            EXPECT_EQ(region.im_max, fresh_im);
            EXPECT_EQ(region.re_min(1), fresh_min1);
            EXPECT_EQ(region.re_max(2), fresh_max2);
            EXPECT_EQ(region.boundary_mode, fresh_mode);
            EXPECT_EQ(region.part_count, fresh_parts);
        }
    }
}

TEST_F(Region, OrdinateOverTheAbscissa) {
    classify(0.6L);
    EXPECT_NEAR(static_cast<double>(point_y(-0.5L)), 1.54683, 5e-6);
    sel.upper_branch = false;
    EXPECT_NEAR(static_cast<double>(point_y(-0.5L)), -1.54683, 5e-6);

    // At the ends of the interval one root is 0 and the tolerance selects it;
    // with at_end in a wide region the ends give the cross height.
    for (Real80 p : {0.6L, 5.0L, 0.3L, 0.5L, 0.1L, 0.01L, -0.1L, -0.01L, 1e-12L, -1e-12L, 1e6L, 1e9L}) {
        SCOPED_TRACE(static_cast<double>(p));
        classify(p);
        sel.upper_branch = true;
        sel.boundary_mode = BoundaryMode::ordinate;
        EXPECT_EQ(point_y(0), 0);
        EXPECT_EQ(point_y(-1 / p), 0);
        if (region.wide_region) {
            EXPECT_EQ(point_y(0, true), region.cross_height);
            EXPECT_EQ(point_y(-1 / p, true), region.cross_height);
            sel.upper_branch = false;
            EXPECT_EQ(point_y(0, true), -region.cross_height);
        } else {
            EXPECT_EQ(point_y(0, true), 0);
        }
    }
}

TEST_F(Region, CircleAndAxis) {
    classify(0.0L);
    sel.upper_branch = true;
    EXPECT_EQ(point_y(-1), 1);
    EXPECT_EQ(point_y(-2), 0);
    EXPECT_EQ(point_y(0), 0);
    sel.upper_branch = false;
    EXPECT_EQ(point_y(-1), -1);
    EXPECT_NEAR(static_cast<double>(point_y(-0.5L)), -std::sqrt(0.75), 1e-18);

    // On the axis modes 1 and 2 give (t, 0) whatever the branch.
    sel.on_axis = true;
    for (BoundaryMode mode : {BoundaryMode::circle, BoundaryMode::ordinate}) {
        for (bool branch : {true, false}) {
            sel.boundary_mode = mode;
            sel.upper_branch = branch;
            EXPECT_EQ(point_y(-1), 0);
            EXPECT_EQ(point_y(-0.25L), 0);
        }
    }
}

TEST_F(Region, BulgesOfTheWideRegion) {
    classify(0.6L);
    sel.boundary_mode = BoundaryMode::abscissa;
    Real80 x = 1, y = 1;
    sel.upper_branch = true;
    sel.upper_half = true;
    boundary_point(region, sel, 0, x, y, true);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    sel.upper_branch = false;
    boundary_point(region, sel, 0, x, y, true);
    EXPECT_EQ(x, region.re_min(1));
    EXPECT_EQ(fixed(x), "-1.6666667");

    // The far end meets the axes x = 0 and x = -1/P again; in between the
    // bulge reaches the horizontal extent of the region.
    sel.upper_half = false;
    boundary_point(region, sel, region.cross_height, x, y, true);
    EXPECT_NEAR(static_cast<double>(x), static_cast<double>(region.re_min(1)), 1e-17);
    EXPECT_EQ(y, -region.cross_height);
    sel.upper_branch = true;
    boundary_point(region, sel, region.cross_height, x, y, true);
    EXPECT_NEAR(static_cast<double>(x), 0, 1e-17);
    Real80 widest = 0;
    for (int k = 0; k <= 10000; ++k) {
        boundary_point(region, sel, region.cross_height * k / 10000, x, y, false);
        widest = std::max(widest, x);
    }
    EXPECT_LE(widest, region.re_max(2) * (1 + 1e-17L));
    EXPECT_GT(widest, region.re_max(2) * (1 - 1e-7L));
}

TEST_F(Region, AnOtherModeWritesNothing) {
    classify(0.6L);
    sel.boundary_mode = static_cast<BoundaryMode>(0);
    Real80 x = 7, y = 8;
    boundary_point(region, sel, -0.5L, x, y, false);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    sel.boundary_mode = static_cast<BoundaryMode>(4);
    boundary_point(region, sel, -0.5L, x, y, false);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST_F(Region, TinyPKeepsTheOrdinateAndTheWindow) {
    for (Real80 p : {1e-12L, -1e-12L, 1e-20L, -1e-20L, 1e-30L, -1e-30L, 1e-300L, 1e-2000L, -1e-2000L,
                     1e-2500L, -1e-4900L}) {
        SCOPED_TRACE(static_cast<double>(p));
        classify(p);
        EXPECT_NEAR(static_cast<double>(region.im_max), 1.0, 1e-11);
        EXPECT_EQ(fixed(region.im_max), "1.0000000");
        EXPECT_EQ(region.plot_window.y_min, -2);
        EXPECT_EQ(region.plot_window.y_max, 2);
        EXPECT_LT(region.plot_window.x_min, -2);
        EXPECT_GT(region.plot_window.x_max, 0.13L);
    }
}

// The smallest P > 0 whose reciprocal is a real number: a subnormal near
// 8.4e-4933.
Real80 smallest_p_with_a_reciprocal() {
    Real80 p = 1 / std::numeric_limits<Real80>::max();
    while (!std::isfinite(1 / p)) p = std::nextafter(p, 1.0L);
    std::feclearexcept(FE_ALL_EXCEPT);
    return p;
}

// Below about 5e-2467 the square of 0.5/P leaves the range of the reals,
// far above the figures of the screen: such a P is drawn like 1e-2000, down
// to the smallest P whose -1/P is itself a real number.
TEST_F(Region, TinyPIsDrawnLikeAnyOther) {
    const Real80 least = smallest_p_with_a_reciprocal();
    const Real80 ps[] = {5e-2467L, 4e-2467L,  1e-2500L,  -1e-2500L,
                         1e-4000L, -1e-4000L, -1e-4900L, std::numeric_limits<Real80>::min(),
                         1e-4932L, least,     -least};
    for (Real80 p : ps) {
        SCOPED_TRACE(std::to_string(static_cast<double>(std::log10(std::fabs(p)))));
        try {
            classify(p);
        } catch (const RunError& e) {
            ADD_FAILURE() << "run-time error " << e.code;
            continue;
        }
        EXPECT_EQ(region.case_title, CaseTitle::near_part);
        EXPECT_EQ(region.interval_count, 2);
        EXPECT_EQ(region.part_count, 1);
        EXPECT_EQ(region.re_min(1), -2);
        EXPECT_EQ(region.re_max(1), 0);
        EXPECT_EQ(region.re_min(2), -1 / p);
        // The far end -1/P + 2 + ... is -1/P within its rounding.
        EXPECT_EQ(region.re_max(2), region.re_min(2));
        EXPECT_EQ(fixed(region.im_max), "1.0000000");
        EXPECT_EQ(region.plot_window.x_min, -2.125L);
        EXPECT_EQ(region.plot_window.x_max, 0.1328125L);
        EXPECT_EQ(region.plot_window.y_min, -2);
        EXPECT_EQ(region.plot_window.y_max, 2);
        EXPECT_EQ(point_y(-1), 1);
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
    }
}

// The far root of P x^2 + x + 2 = 0 over the whole range, across the size of
// 0.5/P from which its square is formed scaled: the residual stays at the
// rounding of the terms P x^2 and x, each of the size of 1/P.
TEST_F(Region, OuterRootOverEveryMagnitude) {
    for (int k : {4, 20, 1000, 7990, 7999, 8000, 8001, 8002, 8100, 12000, 16000, 16382, 16383}) {
        for (Real80 m : {1.0L, 1.5L, 1.9999999999L}) {
            for (Real80 sign : {1.0L, -1.0L}) {
                const Real80 p = sign * std::ldexp(m, -k);
                SCOPED_TRACE(std::to_string(static_cast<double>(p * std::ldexp(1.0L, k))) + " * 2^-" +
                             std::to_string(k));
                if (p > 0) {
                    const Real80 x = -outer_root(p);
                    const Real80 px = p * x;
                    const Real80 residual = px * x + x + 2;
                    EXPECT_LE(std::fabs(residual), std::fabs(x) * 0x1p-62L);
                    EXPECT_LE(x, -4);
                } else {
                    // The near root of the negative case: -4 / (1 + sqrt(1 - 8P)).
                    const Real80 x = -outer_root(p);
                    const Real80 near = -4 / (1 + std::sqrt(1 - 8 * p));
                    EXPECT_LE(std::fabs(x - near), 3 * std::fabs(near) * 0x1p-63L) << static_cast<double>(x);
                }
            }
        }
    }
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
}

int run_error_of(Real80 p) {
    try {
        classify_region(p);
    } catch (const RunError& e) {
        return e.code;
    }
    return 0;
}

TEST_F(Region, FloatingPointFaultsAreRunTimeErrors) {
    // -1/P, a figure of the panel, is itself out of range below the
    // smallest P that has a reciprocal.
    const Real80 least = smallest_p_with_a_reciprocal();
    const Real80 tiniest = std::numeric_limits<Real80>::denorm_min();
    for (Real80 p : {std::nextafter(least, 0.0L), -std::nextafter(least, 0.0L), tiniest, -tiniest}) {
        EXPECT_EQ(run_error_of(p), rt_fp_overflow) << static_cast<double>(std::log10(std::fabs(p)));
    }
    try {
        outer_root(tiniest);
        ADD_FAILURE() << "no run-time error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, rt_fp_overflow);
    }
    try {
        outer_root(0);
        ADD_FAILURE() << "no run-time error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, rt_division_by_zero);
    }
    try {
        inner_root(0.2L);
        ADD_FAILURE() << "no run-time error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, rt_fp_invalid);
    }
    EXPECT_EQ(run_error_of(std::nanl("")), rt_fp_invalid);
    // After a fault the next computation is clean.
    EXPECT_EQ(run_error_of(0.6L), 0);
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
}

TEST_F(Region, FaultsRaisedElsewhereAreNeitherOursNorLost) {
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_EQ(run_error_of(0.01L), 0);
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    classify(0.01L);
    Real80 x = 0, y = 0;
    boundary_point(region, sel, -0.5L, x, y, false);
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(Region, RootsOfTheTwoPartCases) {
    EXPECT_EQ(inner_root(0.125L), 4);
    EXPECT_EQ(outer_root(0.125L), 4);
    EXPECT_NEAR(static_cast<double>(inner_root(0.1L)), 2.7639320225002103, 1e-15);
    EXPECT_NEAR(static_cast<double>(outer_root(0.1L)), 7.2360679774997897, 1e-14);
    EXPECT_NEAR(static_cast<double>(outer_root(-0.1L)), 1.7082039324993691, 1e-15);
}

TEST_F(Region, ExtentOfTheRegion) {
    EXPECT_EQ(region_im_extent(0), 1);
    EXPECT_NEAR(static_cast<double>(region_im_extent(0.6L)), std::sqrt(3.8) / 1.2, 1e-15);
    EXPECT_NEAR(static_cast<double>(region_im_extent(-0.1L)), 1 / std::sqrt(1.4), 1e-15);
    // Both formulas meet at P = 1/6.
    EXPECT_NEAR(static_cast<double>(region_im_extent(1.0L / 6)), std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(static_cast<double>(region_im_extent(std::nextafter(1.0L / 6, 1.0L))), std::sqrt(3.0), 1e-15);
    EXPECT_EQ(region_imaginary_interval(0.5L), 0);
    EXPECT_EQ(region_imaginary_interval(0.1L), 0);
    EXPECT_EQ(region_imaginary_interval(-3), 0);
    classify(0.6L);
    EXPECT_EQ(region_imaginary_interval(0.6L), region.cross_height);
}

}  // namespace

namespace {

class LargeP : public ::testing::Test {
  protected:
    void SetUp() override { reset_machine(); }
};

// For a large P the two roots of the boundary equation differ by many orders
// of magnitude; the upper arc must still stay off the axis inside the
// interval and follow the top of the region.
TEST_F(LargeP, UpperArcStaysOffTheAxisInsideTheInterval) {
    for (Real80 p : {1e6L, 1e8L, 1e9L, 999999999.999999L}) {
        SCOPED_TRACE(static_cast<double>(p));
        const RegionState region = classify_region(p);
        BoundarySelectors sel;
        sel.boundary_mode = BoundaryMode::ordinate;
        sel.on_axis = false;
        sel.upper_branch = true;
        for (int k = 1; k < 100; ++k) {
            Real80 x = 0, y = 0;
            boundary_point(region, sel, region.re_min(1) * k / 100, x, y, false);
            EXPECT_GT(y, region.cross_height * 0.99L) << k;
            EXPECT_LE(y, region.im_max);
        }
    }
}

}  // namespace

// The largest ordinate of the panel is the largest of the 201 samples over
// interval 1 (case A), whichever of them the computation visits: the same
// value as the whole sweep, for P over the case's whole range and densely
// where the region narrows (P near 1/8), turns wide (1/2) or changes its
// ordinate formula (1/6).
TEST(LargestOrdinate, IsTheLargestOfTheWholeSweep) {
    auto sweep = [](const RegionState& r) {
        const BoundarySelectors upper{r.boundary_mode, false, true, true};
        const RealInterval& first = r.ranges[0];
        Real80 im = 0;
        const Real80 step = (first.re_min - first.re_max) / 200;
        for (int i = 0; i <= 200; ++i) {
            const Real80 x = static_cast<Real80>(i) * step + first.re_max;
            Real80 bx = 0, by = 0;
            boundary_point(r, upper, x, bx, by, i == 0 || i == 200);
            if (by > im) im = by;
        }
        return im;
    };
    std::vector<Real80> ps;
    std::mt19937_64 rng(20261225);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < 60000; ++k) ps.push_back(0.125L * std::pow(8e8L, static_cast<Real80>(unit(rng))));
    for (Real80 at : {0.125L, 1.0L / 6, 0.5L, 1.0L})
        for (int e = 1; e < 64; ++e)
            for (Real80 sign : {1.0L, -1.0L}) ps.push_back(at + sign * std::ldexp(at, -e));
    for (int k = 0; k < 20000; ++k) ps.push_back(0.125L + 0.05L * static_cast<Real80>(unit(rng)));
    int checked = 0;
    for (Real80 p : ps) {
        if (!(p > 0.125L)) continue;
        const RegionState r = classify_region(p);
        ASSERT_EQ(r.im_max, sweep(r)) << static_cast<double>(p);
        ++checked;
    }
    EXPECT_GT(checked, 80000);
}
