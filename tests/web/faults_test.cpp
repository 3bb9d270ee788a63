// The fault flags of the real arithmetic: the x87 raises them in the native
// build, the checks of every operation raise them in the web build (its
// 128-bit real has none of its own).  The same operations give the same
// flags in both.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/runtime.h"

namespace {

// Operands the compiler cannot fold.
volatile Real80 zero = 0, one = 1, two = 2, minus_one = -1, big = std::numeric_limits<Real80>::max(),
                inf = std::numeric_limits<Real80>::infinity(),
                quiet_nan = std::numeric_limits<Real80>::quiet_NaN();

struct Case {
    const char* what;
    Real80 (*op)();
    int flags;  // of FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW
};

TEST(RealFaults, EachOperationRaisesTheFlagOfItsFault) {
    const Case cases[] = {
        {"1 + 2", [] { return one + two; }, 0},
        {"max + max", [] { return big + big; }, FE_OVERFLOW},
        {"-max - max", [] { return -big - big; }, FE_OVERFLOW},
        {"max * 2", [] { return big * two; }, FE_OVERFLOW},
        {"max / 0.5", [] { return big / (one / two); }, FE_OVERFLOW},
        {"1 / 0", [] { return one / zero; }, FE_DIVBYZERO},
        {"0 / 0", [] { return zero / zero; }, FE_INVALID},
        {"inf - inf", [] { return inf - inf; }, FE_INVALID},
        {"0 * inf", [] { return zero * inf; }, FE_INVALID},
        {"inf + 1", [] { return inf + one; }, 0},
        {"NaN + 1", [] { return quiet_nan + one; }, 0},
        {"sqrt(-1)", [] { return std::sqrt(minus_one + zero); }, FE_INVALID},
        {"sqrt(2)", [] { return std::sqrt(two + zero); }, 0},
        {"log(0)", [] { return std::log(zero + zero); }, FE_DIVBYZERO},
        {"log(-1)", [] { return std::log(minus_one + zero); }, FE_INVALID},
        {"exp(1e5)", [] { return std::exp(one * 100000); }, FE_OVERFLOW},
        {"fma(max, 2, 0)", [] { return std::fma(big + zero, two + zero, zero + zero); }, FE_OVERFLOW},
        {"(double) max", [] { return static_cast<Real80>(static_cast<double>(big + zero)); }, FE_OVERFLOW},
    };
    constexpr int faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile Real80 r = c.op();
        (void)r;
        EXPECT_EQ(std::fetestexcept(faults), c.flags);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(RealFaults, FlagsStayUntilClearedAndAreSavedAndRestored) {
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile Real80 r = one / zero;
    r = one + two;  // a clean operation leaves the flag raised
    (void)r;
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
    std::fexcept_t saved;
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
    std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), FE_OVERFLOW);
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The run-time's check turns them into the run-time errors of their kinds.
TEST(RealFaults, TheRunTimeCheckGivesTheErrorOfEachFault) {
    const struct {
        Real80 (*op)();
        int code;
    } cases[] = {
        {[] { return big * two; }, rt_fp_overflow},
        {[] { return one / zero; }, rt_division_by_zero},
        {[] { return zero / zero; }, rt_fp_invalid},
    };
    for (const auto& c : cases) {
        fp_clear();
        volatile Real80 r = c.op();
        (void)r;
        try {
            fp_check("test");
            ADD_FAILURE() << "no run-time error for code " << c.code;
        } catch (const RunError& e) {
            EXPECT_EQ(e.code, c.code);
        }
    }
    fp_clear();
}

}  // namespace
