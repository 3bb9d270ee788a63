// The text of every number on the result screen.
#include "core/realfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/runtime.h"

namespace {

struct Case {
    Real80 x;
    int16_t width;
    bool flag_in;
    const char* text;
    bool flag_out;
};

const Case cases[] = {
    // The thresholds of the exponent form.
    {9999.99999L, 0, false, "9999.9999900", false},
    {std::nextafter(9999.99999L, 1e5L), 0, false, " 1.000E+0004", true},
    {10000.0L, 0, false, " 1.000E+0004", true},
    {-999.99999L, 0, false, "-999.9999900", false},
    {std::nextafter(-999.99999L, -1e5L), 0, false, "-1.000E+0003", true},
    {-1000.0L, 0, false, "-1.000E+0003", true},
    {-9999.0L, 0, false, "-9.999E+0003", true},
    {0.0001L, 0, false, "0.0001000", false},
    {-0.0001L, 0, false, "-0.0001000", false},
    {0.00009L, 0, false, " 9.000E-0005", true},
    {-0.00009L, 0, false, "-9.000E-0005", true},
    {0.0L, 0, false, "0.0000000", false},
    {-0.0L, 0, false, "0.0000000", false},
    // Fixed text: seven decimals rounded half up, right-aligned, never cut.
    {-5.0L / 3, 0, false, "-1.6666667", false},
    {-97.95831523L, 12, false, " -97.9583152", false},
    {-100.0L, 12, false, "-100.0000000", false},
    {0.0118209L, 10, false, " 0.0118209", false},
    {1.5L, 3, false, "1.5000000", false},
    {0.00390625L, 0, false, "0.0039063", false},    // exactly half: up
    {-0.00390625L, 0, false, "-0.0039063", false},  // the magnitude rounds up
    {9.99999995L, 0, false, "10.0000000", false},   // carry into a new digit
    {0.6L, 16, false, "       0.6000000", false},
    // Exponent text: 12 characters, four significant digits rounded half up.
    {1.5L, 0, true, " 1.500E+0000", true},
    {1.5L, 20, true, " 1.500E+0000", true},
    {0.0L, 0, true, " 0.000E+0000", true},
    {-0.0L, 0, true, " 0.000E+0000", true},
    {999950.0L, 0, false, " 1.000E+0006", true},  // exactly half with a carry
    {999949.0L, 0, false, " 9.999E+0005", true},
    {1.0625L, 0, true, " 1.063E+0000", true},  // exactly half: up
    {-1.0625L, 0, true, "-1.063E+0000", true},
    {1.0624999999999L, 0, true, " 1.062E+0000", true},
    {12345.0L, 0, false, " 1.235E+0004", true},  // exactly half
    {1e35L, 0, true, " 1.000E+0035", true},
    {-1e-30L, 0, false, "-1.000E-0030", true},
    {1e4000L, 0, false, " 1.000E+4000", true},
    {3.6451995318824746025e-4951L, 0, false, " 3.645E-4951", true},  // the smallest denormal
    {1e-12L, 0, false, " 1.000E-0012", true},
};

TEST(FormatReal, TableOfCases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool flag = c.flag_in;
        EXPECT_EQ(format_real(c.x, c.width, flag), c.text);
        EXPECT_EQ(flag, c.flag_out);
    }
}

TEST(FormatReal, ExponentTextIsAlwaysTwelveCharacters) {
    for (Real80 x = 1e-4000L; x < 1e4000L; x *= 7.77L) {
        for (Real80 s : {1.0L, -1.0L}) {
            bool flag = true;
            const std::string t = format_real(s * x, 0, flag);
            ASSERT_EQ(t.size(), 12u) << t;
            EXPECT_EQ(t[0], s > 0 ? ' ' : '-');
            EXPECT_EQ(t[2], '.');
            EXPECT_EQ(t[6], 'E');
            // The text reads back to the value within half a unit of the fourth digit.
            const Real80 back = std::strtold(t.c_str(), nullptr);
            EXPECT_LE(std::fabs(back - s * x), std::fabs(x) * 5.0001e-4L) << t;
        }
    }
}

TEST(FormatReal, RoundsOnTheExactDecimalValue) {
    // 1/256 = 0.00390625 and 1.0625 are exact halves; their neighbours in
    // binary lie just below and just above the half.
    struct Near {
        Real80 x;
        bool exponent;
        const char* below;
        const char* above;
    };
    const Near halves[] = {
        {0.00390625L, false, "0.0039062", "0.0039063"},
        {1.0625L, true, " 1.062E+0000", " 1.063E+0000"},
        {999950.0L, true, " 9.999E+0005", " 1.000E+0006"},
        {-1.0625L, true, "-1.062E+0000", "-1.063E+0000"},
    };
    for (const Near& h : halves) {
        const Real80 sign = h.x < 0 ? -1 : 1;
        bool flag = h.exponent;
        EXPECT_EQ(format_real(std::nextafter(h.x, 0.0L), 0, flag), h.below);
        flag = h.exponent;
        EXPECT_EQ(format_real(std::nextafter(h.x, sign * 1e6L), 0, flag), h.above);
    }
}

TEST(FormatReal, NotANumberIsARunTimeError) {
    bool flag = false;
    try {
        format_real(std::nanl(""), 0, flag);
        ADD_FAILURE();
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, rt_fp_invalid);
    }
    try {
        format_real(-HUGE_VALL, 0, flag);
        ADD_FAILURE();
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, rt_fp_overflow);
    }
}

TEST(FormatReal, ResultIsCutToEightyCharacters) {
    bool flag = false;
    EXPECT_EQ(format_real(1.0L, 200, flag).size(), 80u);
}

}  // namespace
