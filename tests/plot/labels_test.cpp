// Tick steps, label formats and the label lists of one axis.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "program/plot/frame.h"

namespace {

// Checks how an axis range turns into tick labels, from the whole list to the step, format,
// parsing and rounding helpers. Ranges go through labels_of, which builds the list, reads each
// text back and returns the texts. The caller's lo and hi are changed on the way, so tests look at
// the widened ends after the call. Expected failures go through error_code, which gives the code
// of a thrown RunError, or 0 if nothing was thrown.
int error_code(auto&& f) {
    try {
        f();
    } catch (const RunError& e) {
        return e.code;
    }
    return 0;
}

std::vector<std::string> labels_of(Real80& lo, Real80& hi) {
    std::vector<std::string> texts;
    for (const AxisLabel& label : make_axis_labels(lo, hi)) {
        // Each label carries the value its text reads as.
        Real80 v = 0;
        EXPECT_TRUE(label_value(label.text, v)) << label.text;
        // Equality is exact on purpose: a label's value must be the number its text parses to, so
        // a running sum of steps that is off in the last bit fails here.
        EXPECT_EQ(v, label.value) << label.text;
        texts.push_back(label.text);
    }
    return texts;
}

}  // namespace

TEST(AxisLabels, RangesOfTheResultScreen) {
    struct Case {
        Real80 lo, hi, wide_lo, wide_hi;
        std::vector<std::string> labels;
    };
    // Each range is widened by 1% of its span on both sides: -2..2 spans 4 and becomes
    // -2.04..2.04. Ticks are the multiples of the step inside that window; with step 0.6 they end
    // at 1.8, as 2.4 falls outside.
    const Case cases[] = {
        {-2, 2, -2.04L, 2.04L, {"-1.8", "-1.2", "-0.6", "0.0", "0.6", "1.2", "1.8"}},
        {-1.1L, 1.1L, -1.122L, 1.122L, {"-0.8", "-0.4", "0.0", "0.4", "0.8"}},
        {0, 5, -0.05L, 5.05L, {"0", "1", "2", "3", "4", "5"}},
        // Given the wrong way round, the ends are swapped first.
        {2, -2, -2.04L, 2.04L, {"-1.8", "-1.2", "-0.6", "0.0", "0.6", "1.2", "1.8"}},
        // The x window of P = 0.1 and of P = 0.3.
        {-10.625L, 0.6640625L, -10.737890625L, 0.776953125L, {"-10", "-8", "-6", "-4", "-2", "0"}},
        {-3.5416667L,
         0.2213542L,
         -3.579296909L,
         0.258984409L,
         {"-3.0", "-2.4", "-1.8", "-1.2", "-0.6", "0.0"}},
    };
    for (const Case& c : cases) {
        // Copies, because the call writes the swapped and widened ends back through its
        // references.
        Real80 lo = c.lo, hi = c.hi;
        EXPECT_EQ(labels_of(lo, hi), c.labels)
            << static_cast<double>(c.lo) << " .. " << static_cast<double>(c.hi);
        EXPECT_NEAR(static_cast<double>(lo), static_cast<double>(c.wide_lo), 1e-9);
        EXPECT_NEAR(static_cast<double>(hi), static_cast<double>(c.wide_hi), 1e-9);
    }
}

TEST(AxisLabels, EveryTickIsTheValueOfItsText) {
    // A step that is not a binary fraction, over many ticks: no accumulated error.
    Real80 lo = 1000.03L, hi = 1000.09L;
    // Widening by 1% of 0.06 gives 1000.0294..1000.0906, so both original ends lie inside the
    // window and get a label.
    const auto labels = labels_of(lo, hi);
    ASSERT_GE(labels.size(), 5u);
    EXPECT_EQ(labels.front(), "1000.03");
    for (std::size_t k = 0; k + 1 < labels.size(); ++k) {
        Real80 a = 0, b = 0;
        ASSERT_TRUE(label_value(labels[k], a));
        ASSERT_TRUE(label_value(labels[k + 1], b));
        EXPECT_NEAR(static_cast<double>(b - a), 0.01, 1e-12) << labels[k];
    }
    EXPECT_EQ(labels.back(), "1000.09");
}

TEST(AxisLabels, SmallValuesTakeTheScientificForm) {
    Real80 lo = -1e-9L, hi = 0;
    // The zero tick reads 0, not the remainder of the additions.
    EXPECT_EQ(labels_of(lo, hi), (std::vector<std::string>{"-1.000E-0009", "-8.000E-0010", "-6.000E-0010",
                                                           "-4.000E-0010", "-2.000E-0010", "0.0000000000"}));
    lo = 2.5e-12L;
    hi = 2.5e-12L;
    // Degenerate and tiny: widened by at least 1E-10 on each side.
    EXPECT_EQ(labels_of(lo, hi), (std::vector<std::string>{"-8.000E-0011", "-4.000E-0011", " 0.000E+0000",
                                                           " 4.000E-0011", " 8.000E-0011"}));
    // 2.5E-12 - 1E-10 = -9.75E-11, and 1% of the new span of 2E-10 takes off another 2E-12. The
    // tolerance has to be far below the value itself, or 0 would pass too.
    EXPECT_NEAR(static_cast<double>(lo), -9.95e-11, 1e-20);
}

TEST(AxisLabels, DegenerateRangesAreWidened) {
    Real80 lo = 3, hi = 3;
    EXPECT_EQ(labels_of(lo, hi), (std::vector<std::string>{"2.99997", "2.99998", "2.99999", "3.00000",
                                                           "3.00001", "3.00002", "3.00003"}));
    EXPECT_LT(lo, 3);
    EXPECT_GT(hi, 3);
    lo = 0;
    hi = 0;
    // With 1E-10 and then 1% added on each side the window is about -1.02E-10..1.02E-10; step
    // 4E-11 puts ticks at -8, -4, 0, 4 and 8E-11.
    EXPECT_EQ(labels_of(lo, hi).size(), 5u);
    // Large values: still between 5 and 11 labels, all readable.
    lo = -1e30L;
    hi = 3e30L;
    const auto big = labels_of(lo, hi);
    EXPECT_GE(big.size(), 5u);
    EXPECT_LE(big.size(), 11u);
    for (const auto& text : big) {
        Real80 v = 0;
        EXPECT_TRUE(label_value(text, v)) << text;
        EXPECT_LE(text.size(), 20u);
    }
}

TEST(AxisLabels, RangesThatCannotBeLabelledAreRunTimeErrors) {
    const Real80 inf = std::numeric_limits<Real80>::infinity();
    const Real80 nan = std::numeric_limits<Real80>::quiet_NaN();
    Real80 lo = 0, hi = inf;
    EXPECT_EQ(error_code([&] { labels_of(lo, hi); }), rt_fp_overflow);
    lo = -std::numeric_limits<Real80>::max();
    hi = std::numeric_limits<Real80>::max();
    // Both ends are finite here, but their difference is twice the largest Real80 and overflows.
    EXPECT_EQ(error_code([&] { labels_of(lo, hi); }), rt_fp_overflow);
    lo = nan;
    hi = 1;
    EXPECT_EQ(error_code([&] { labels_of(lo, hi); }), rt_fp_invalid);
}

TEST(NiceStep, StepsAndExponents) {
    struct Case {
        Real80 lo, hi, step;
        int16_t exponent;
    };
    // The steps listed are the largest of 1, 2, 4 or 6 times a power of ten that fits at least
    // five times: 250 / 40 = 6.25, while 250 / 60 is only 4.2. A factor of 8 is not used, since
    // 4.08 / 0.8 = 5.1 and yet 0.6 is expected. The exponent is that of the step's leading digit.
    const Case cases[] = {
        {-2.04L, 2.04L, 0.6L, -1},
        {-1.122L, 1.122L, 0.4L, -1},
        {-0.05L, 5.05L, 1, 0},
        {0, 1, 0.2L, -1},
        {0, 0.45L, 0.06L, -2},
        {0, 7, 1, 0},
        {0, 3, 0.6L, -1},
        {-10.737890625L, 0.776953125L, 2, 0},
        // 10 to the power 2 comes out a hair above 100, so 20 does not fit five times.
        {0, 100, 10, 1},
        {0, 250, 40, 1},
    };
    for (const Case& c : cases) {
        Real80 step = 0;
        // No case expects 99, so a call that fails to set the exponent is noticed.
        int16_t exponent = 99;
        nice_step(c.lo, c.hi, step, exponent);
        EXPECT_NEAR(static_cast<double>(step), static_cast<double>(c.step),
                    1e-12 * static_cast<double>(c.step))
            << static_cast<double>(c.lo) << " .. " << static_cast<double>(c.hi);
        EXPECT_EQ(exponent, c.exponent) << static_cast<double>(c.lo) << " .. " << static_cast<double>(c.hi);
    }
}

TEST(LabelFormat, WidthAndDecimals) {
    struct Case {
        Real80 x;
        int16_t exponent, width, decimals;
    };
    // Decimals are the negated exponent, or 0 when the exponent is not negative. The width adds
    // sign, integer digits, point and decimals: -12.5 with exponent -1 takes 1 + 2 + 1 + 1 = 5.
    const Case cases[] = {
        {0, -1, 3, 1},
        {-1.8L, -1, 4, 1},
        {5, 0, 1, 0},
        {-12.5L, -1, 5, 1},
        {1234, 2, 4, 0},
        {-0.5L, -2, 5, 2},
        {99.9L, -1, 4, 1},
        {0.001L, -3, 5, 3},
        {-3e-10L, -11, 14, 11},
        // ln(1000) / 2.30258509299405 is a hair below 3: 1000 counts three digits.
        {1000, 0, 3, 0},
    };
    for (const Case& c : cases) {
        int16_t width = -1, decimals = -1;
        label_format(c.x, c.exponent, width, decimals);
        EXPECT_EQ(width, c.width) << static_cast<double>(c.x);
        EXPECT_EQ(decimals, c.decimals) << static_cast<double>(c.x);
    }
}

TEST(LabelValue, ReadsNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        Real80 value;
    };
    // Leading blanks are accepted but trailing ones are not. Forms that strtold would take, such
    // as inf, nan and hexadecimal, are refused, and so is a number too large for Real80.
    const Case cases[] = {
        {"-1.8", true, -1.8L},
        {"   0.6", true, 0.6L},
        {" 1.234E-0005", true, 1.234E-5L},
        {"-8.000E+0011", true, -8e11L},
        {"5", true, 5},
        {".5", true, 0.5L},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"1.2.3", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1E", false, 0},
        {"1 ", false, 0},
        {"0x10", false, 0},
        {"1E+9999", false, 0},
    };
    for (const Case& c : cases) {
        // A refused text must leave the caller's variable untouched, which this preset value
        // shows.
        Real80 v = 42;
        EXPECT_EQ(label_value(c.text, v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, 42) << c.text;
    }
}

TEST(RealHelpers, FloorPowerAndLogarithm) {
    EXPECT_EQ(floor_real(2.5L), 2);
    EXPECT_EQ(floor_real(-2.5L), -3);
    EXPECT_EQ(floor_real(-3), -3);
    EXPECT_EQ(floor_real(0), 0);
    EXPECT_EQ(floor_real(-0.001L), -1);
    // Far beyond the 64-bit integers, so the floor cannot be taken by way of an integer
    // conversion.
    EXPECT_EQ(floor_real(1e30L), 1e30L);
    EXPECT_EQ(power_of_ten(0), 1);
    // Powers other than the zeroth are compared with a tolerance, as they may be a hair off the
    // exact value.
    EXPECT_NEAR(static_cast<double>(power_of_ten(3)), 1000, 1e-9);
    EXPECT_NEAR(static_cast<double>(power_of_ten(-2)), 0.01, 1e-15);
    EXPECT_NEAR(static_cast<double>(log_ten(1e5L)), 5, 1e-12);
    EXPECT_EQ(log_ten(1), 0);
    EXPECT_EQ(error_code([] { log_ten(0); }), rt_fp_invalid);
    EXPECT_EQ(error_code([] { log_ten(-1); }), rt_fp_invalid);
    EXPECT_EQ(error_code([] { floor_real(std::numeric_limits<Real80>::quiet_NaN()); }), rt_fp_invalid);
}
