// The text of every number on the result screen.
#include "core/realfmt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

// The numeric outputs' texts come from the exact value of the real in one
// step; they must be the texts that printf and strtold give: 21 digits
// (%.21Lg), and the first of %.1Lg, %.2Lg, ... that reads back, a whole
// number below 10^21 written out.
namespace {

std::string printf_number(Real80 v) {
    if (v == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return buf;
}

std::string printf_shortest(Real80 v) {
    if (v == 0) return "0";
    char buf[64];
    for (int digits = 1; digits < 21; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*Lg", digits, v);
        if (std::strtold(buf, nullptr) != v) continue;
        std::string text = buf;
        const std::size_t e = text.find('e');
        if (e == std::string::npos) return text;
        const int places = std::atoi(text.c_str() + e + 1);
        if (places < 0 || places >= 21) return text;
        std::string out = v < 0 ? "-" : "";
        for (std::size_t i = 0; i < e; ++i)
            if (text[i] >= '0' && text[i] <= '9') out += text[i];
        out.resize((v < 0 ? 1 : 0) + static_cast<std::size_t>(places) + 1, '0');
        return out;
    }
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return buf;
}

Real80 from_bits(std::uint64_t mant, unsigned top) {
    Real80 x = 0;
    std::memcpy(&x, &mant, 8);
    const auto t = static_cast<std::uint16_t>(top);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &t, 2);
    return x;
}

void expect_as_printf(Real80 v) {
    ASSERT_EQ(number_text(v), printf_number(v)) << printf_number(v);
    ASSERT_EQ(shortest_real_text(v), printf_shortest(v)) << printf_number(v);
}

}  // namespace

TEST(NumberTexts, AreThoseOfPrintfForEveryKindOfReal) {
    std::mt19937_64 rng(23);
    // clang-format off
    std::vector<Real80> values = {1, -1, 0.1L, 0.5L, 0.125L, 1e21L, 1e22L, 9.999999999999999999e21L, 1e-30L,
                                  123456789012345678901.0L, 100, 1e20L, 0.30000000000000004L, 2.5L, 0.25L};
    // clang-format on
    // Powers of two and ten with their neighbours, and decimals of few digits
    // (the ties and the lengths that read back).
    for (int e = -120; e <= 90; ++e) {
        for (Real80 b : {std::ldexp(1.0L, e), std::pow(10.0L, static_cast<Real80>(e) / 3)}) {
            values.push_back(b);
            values.push_back(std::nextafter(b, 0.0L));
            values.push_back(std::nextafter(b, 1e4000L));
        }
    }
    // OBRAVIK_NUMBER_TEXTS=N runs N times as many random values.
    const char* scale_text = std::getenv("OBRAVIK_NUMBER_TEXTS");
    const int scale = scale_text ? std::max(1, std::atoi(scale_text)) : 1;
#ifdef __EMSCRIPTEN__
    // The page's real is software, a few hundred times slower: a share of the
    // values says the same there.
    constexpr int share = 200;
#else
    constexpr int share = 1;
#endif
    std::uniform_int_distribution<int> digits(1, 21), expo(-35, 25);
    for (int i = 0; i < 20000 * scale / share; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%llue%d",
                      static_cast<unsigned long long>(rng() % 10000000000000000000ull) /
                          static_cast<unsigned long long>(std::pow(10.0, 19 - digits(rng) % 20)),
                      expo(rng));
        values.push_back(std::strtold(text, nullptr));
    }
    // Random bit patterns over the whole range, and over the range the exact
    // digits cover (1e-30 to 1e22), subnormals among them.
    for (int i = 0; i < 100000 * scale / share; ++i) {
        const std::uint64_t mant = rng() | (std::uint64_t{1} << 63);
        values.push_back(from_bits(mant, 0x3fff - 110 + static_cast<unsigned>(rng() % 190)));
        if (i % 50 == 0) values.push_back(from_bits(mant, static_cast<unsigned>(rng() % 0x7fff)));
        if (i % 200 == 0) values.push_back(from_bits(rng() >> 1, 0));
    }
    for (Real80 v : values) {
        expect_as_printf(v);
        expect_as_printf(-v);
    }
}
