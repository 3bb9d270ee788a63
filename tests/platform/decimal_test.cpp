// Decimal texts of the 80-bit real: exact digits rounded half away from zero.
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

TEST(DecimalText, FixedAndExponentFormsUnderEveryRoundingMode) {
    struct Case {
        Real80 x;
        int places;
        const char* fixed;
        const char* exponent;
    };
    const Case cases[] = {
        {0.0L, 7, "0.0000000", " 0.000E+0000"},
        {0.00390625L, 7, "0.0039063", " 3.906E-0003"},  // exactly half at the eighth place: up
        {-0.00390625L, 7, "-0.0039063", "-3.906E-0003"},
        {2.5L, 0, "3", " 2.500E+0000"},  // no point without places
        {-2.5L, 0, "-3", "-2.500E+0000"},
        {1.0625L, 3, "1.063", " 1.063E+0000"},       // exactly half at the fifth digit
        {999950.0L, 1, "999950.0", " 1.000E+0006"},  // a carry into a new digit
        {9.99999995L, 7, "10.0000000", " 1.000E+0001"},
        {0.1L, 20, "0.10000000000000000000", " 1.000E-0001"},
    };
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        if (std::fegetround() != mode) continue;  // a mode the machine has not (WebAssembly: only to nearest)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fixed);
            EXPECT_EQ(decimal_fixed_text(c.x, c.places), c.fixed);
            EXPECT_EQ(decimal_exponent_text(c.x, 4), c.exponent);
            EXPECT_EQ(std::fegetround(), mode);
        }
    }
    std::fesetround(FE_TONEAREST);
}

TEST(DecimalText, SignificantDigitsOfTheExponentForm) {
    EXPECT_EQ(decimal_exponent_text(123456.0L, 2), " 1.2E+0005");
    EXPECT_EQ(decimal_exponent_text(-123456.0L, 6), "-1.23456E+0005");
    EXPECT_EQ(decimal_exponent_text(1e-4000L, 4), " 1.000E-4000");
    EXPECT_EQ(decimal_exponent_text(3.6451995318824746025e-4951L, 4),
              " 3.645E-4951");  // the smallest denormal
}

}  // namespace
