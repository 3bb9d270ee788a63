// Rounding of reals to integers: the current rounding mode, every value.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <random>

#include "platform/runtime.h"

namespace {

// The reference: nearbyint, which rounds in the current mode and touches no flag.
void expect_same_as_nearbyint(long double v) {
    long double want = std::nearbyint(v);
    if (want < -2147483648.0L || want > 2147483647.0L) {
        EXPECT_THROW(round_real(v), RunError) << static_cast<double>(v);
        return;
    }
    EXPECT_EQ(round_real(v), static_cast<int32_t>(want)) << static_cast<double>(v);
}

}  // namespace

// Halfway cases, the neighbours of every halfway point, the range's ends and
// a million random reals of every magnitude round as nearbyint does, in each
// of the four rounding modes; the fault flags stay clear.
TEST(Rounding, EveryValueAsNearbyintInEveryMode) {
    std::mt19937_64 random(20241222);
    std::uniform_real_distribution<long double> unit(-1.0L, 1.0L);
    std::uniform_int_distribution<int> exponent(-70, 34);
    for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        std::feclearexcept(FE_ALL_EXCEPT);
        for (long double h = -1000.5L; h <= 1000.5L; h += 1.0L) {
            expect_same_as_nearbyint(h);
            expect_same_as_nearbyint(std::nextafter(h, -INFINITY));
            expect_same_as_nearbyint(std::nextafter(h, INFINITY));
        }
        for (long double v : {0.0L, -0.0L, 2147483647.0L, 2147483647.4L, 2147483647.5L, -2147483648.0L,
                              -2147483648.5L, -2147483648.6L, 4e9L, -4e9L, 1e-4000L, -1e-4000L})
            expect_same_as_nearbyint(v);
        for (int i = 0; i < 250000; ++i) expect_same_as_nearbyint(std::ldexp(unit(random), exponent(random)));
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
    }
    std::fesetround(FE_TONEAREST);
    EXPECT_THROW(round_real(NAN), RunError);
}
