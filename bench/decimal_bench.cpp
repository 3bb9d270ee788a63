// Decimal texts of reals as the result screen and the entry field write
// them: ordinary values, and tiny and huge ones whose exact expansion has
// thousands of digits.
#include <benchmark/benchmark.h>

#include "platform/decimal.h"

namespace {

void BM_decimal_fixed_text(benchmark::State& state, Real80 v) {
    for (auto _ : state) benchmark::DoNotOptimize(decimal_fixed_text(v, 7));
}
BENCHMARK_CAPTURE(BM_decimal_fixed_text, ranges_value, -1.6784876123L);
BENCHMARK_CAPTURE(BM_decimal_fixed_text, exact_half, 0.00390625L);  // its guard digits are 0: the exact way

void BM_decimal_exponent_text(benchmark::State& state, Real80 v) {
    for (auto _ : state) benchmark::DoNotOptimize(decimal_exponent_text(v, 4));
}
BENCHMARK_CAPTURE(BM_decimal_exponent_text, ordinary, 1.2345678e-3L);
BENCHMARK_CAPTURE(BM_decimal_exponent_text, tiny_1e_4000, 1.0086e-4000L);
BENCHMARK_CAPTURE(BM_decimal_exponent_text, huge_1e4000, 1.0086e4000L);
BENCHMARK_CAPTURE(BM_decimal_exponent_text, tiny_power_of_ten, 1e-4000L);  // rounds to ...0000: the exact way

}  // namespace
