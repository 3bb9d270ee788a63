// The checked 16-bit integer: its operators end in the run-time's errors at
// the limits of the 16-bit range, exactly where the checked helpers do.
#include "platform/int16.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

// The value of a computation, or the run-time error code it ends in.
template <class F>
std::optional<int> code_of(F f, int* value = nullptr) {
    try {
        int v = f();
        if (value) *value = v;
        return std::nullopt;
    } catch (const RunError& e) {
        return e.code;
    }
}

struct Case {
    const char* what;
    std::function<int()> op;
    int value;  // when code is 0
    int code;   // 0: no error
};

}  // namespace

// At and one beyond each limit: the sum, difference, product, quotient,
// negation and the steps of a counter; a wider integer operand is taken whole.
TEST(Int16, OperationsAtAndBeyondTheLimits) {
    const Int16 max = 32767, min = -32768, one = 1, zero = 0;
    const Case cases[] = {
        {"max + 0", [&] { return max + zero; }, 32767, 0},
        {"max + 1", [&] { return max + one; }, 0, rt_arith_overflow},
        {"min + -1", [&] { return min + -1; }, 0, rt_arith_overflow},
        {"min - 0", [&] { return min - 0; }, -32768, 0},
        {"min - 1", [&] { return min - one; }, 0, rt_arith_overflow},
        {"-1 - max", [&] { return -1 - max; }, -32768, 0},
        {"-2 - max", [&] { return -2 - max; }, 0, rt_arith_overflow},
        {"0 - min", [&] { return zero - min; }, 0, rt_arith_overflow},
        {"-min", [&] { return -min; }, 0, rt_arith_overflow},
        {"-max", [&] { return -max; }, -32767, 0},
        {"181 * 181", [&] { return Int16(181) * Int16(181); }, 32761, 0},
        {"182 * 181", [&] { return Int16(182) * 181; }, 0, rt_arith_overflow},
        {"-1 * min", [&] { return -1 * min; }, 0, rt_arith_overflow},
        {"min * 1", [&] { return min * one; }, -32768, 0},
        {"min / -1", [&] { return min / -1; }, 0, rt_arith_overflow},
        {"min / 1", [&] { return min / one; }, -32768, 0},
        {"-7 / 2", [&] { return Int16(-7) / 2; }, -3, 0},  // truncates toward zero
        {"max / 0", [&] { return max / zero; }, 0, rt_division_by_zero},
        {"0 / 0", [&] { return 0 / zero; }, 0, rt_division_by_zero},
        // A wide operand is not narrowed first: only the result is checked.
        {"max + (70000 - 70000)", [&] { return max + (70000L - 70000L); }, 32767, 0},
        {"min + 65535", [&] { return min + 65535; }, 32767, 0},
        {"1 + 100000", [&] { return one + 100000; }, 0, rt_arith_overflow},
        {"max - size_t 1", [&] { return max - std::size_t{1}; }, 32766, 0},
        {"max += 1",
         [&] {
             Int16 v = max;
             v += 1;
             return v;
         },
         0, rt_arith_overflow},
        {"min -= 1",
         [&] {
             Int16 v = min;
             v -= one;
             return v;
         },
         0, rt_arith_overflow},
        {"16384 *= 2",
         [&] {
             Int16 v = 16384;
             v *= 2;
             return v;
         },
         0, rt_arith_overflow},
        {"++max",
         [&] {
             Int16 v = max;
             return ++v;
         },
         0, rt_arith_overflow},
        {"max++",
         [&] {
             Int16 v = max;
             return v++;
         },
         0, rt_arith_overflow},
        {"--min",
         [&] {
             Int16 v = min;
             return --v;
         },
         0, rt_arith_overflow},
        {"32766++",
         [&] {
             Int16 v = 32766;
             v++;
             return v;
         },
         32767, 0},
        // Stored from a wider integer: the range check.
        {"checked(32767)", [] { return Int16::checked(32767); }, 32767, 0},
        {"checked(32768)", [] { return Int16::checked(32768); }, 0, rt_range_check},
        {"checked(-32769)", [] { return Int16::checked(-32769); }, 0, rt_range_check},
        {"checked(-32768)", [] { return Int16::checked(-32768); }, -32768, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        std::optional<int> code = code_of(c.op, &value);
        if (c.code == 0) {
            EXPECT_FALSE(code) << c.what << " ends in " << code.value_or(0);
            EXPECT_EQ(value, c.value) << c.what;
        } else {
            EXPECT_EQ(code, c.code) << c.what;
        }
    }
}

// Across the neighbourhood of every limit the operators give what the
// checked helpers give: the same value or the same run-time error.
TEST(Int16, AgreesWithTheCheckedHelpers) {
    const long long edges[] = {-32768, -16384, -182, -181, -2, -1, 0, 1, 2, 181, 182, 16383, 16384, 32767};
    for (long long base : edges)
        for (long long da = -2; da <= 2; ++da)
            for (long long other : edges) {
                long long av = base + da;
                if (av < -32768 || av > 32767) continue;
                const Int16 a = Int16::checked(av), b = Int16::checked(other);
                auto same = [&](const char* op, auto typed, auto helper) {
                    int tv = 0, hv = 0;
                    std::optional<int> tc = code_of(typed, &tv), hc = code_of(helper, &hv);
                    EXPECT_EQ(tc, hc) << av << op << other;
                    if (!tc && !hc) {
                        EXPECT_EQ(tv, hv) << av << op << other;
                    }
                };
                same(
                    " + ", [&] { return a + b; }, [&] { return add16(av, other); });
                same(
                    " - ", [&] { return a - b; }, [&] { return sub16(av, other); });
                same(
                    " * ", [&] { return a * b; }, [&] { return mul16(av, other); });
                same(
                    " / ", [&] { return a / b; }, [&] { return div16(av, other); });
                same(
                    " + int ", [&] { return a + static_cast<int>(other); }, [&] { return add16(av, other); });
                same(
                    " int - ", [&] { return static_cast<int>(other) - a; }, [&] { return sub16(other, av); });
            }
}

// Where no Int16 is involved the arithmetic is the plain one, and a real
// operand keeps the real arithmetic: 1.5 * h is not rounded to 16 bits.
TEST(Int16, RealOperandsAndPlainValues) {
    const Int16 h = 14;
    static_assert(std::is_same_v<decltype(1.5L * h), long double>);
    static_assert(std::is_same_v<decltype(h + 1), Int16>);
    static_assert(std::is_same_v<decltype(2 * h), Int16>);
    static_assert(!std::is_convertible_v<long, Int16>);  // a wider integer goes through Int16::checked
    static_assert(!std::is_convertible_v<double, Int16>);
    EXPECT_EQ(1.5L * h, 21.0L);
    EXPECT_EQ(Int16(32767) * 1.5L, 49150.5L);
    const int16_t raw = h;  // reads as its plain value
    EXPECT_EQ(raw, 14);
    EXPECT_TRUE(h == 14 && h < Int16(15) && h >= 0);
}
