// Rounding a real to the nearest pixel: the run-time's round_real against
// the library's nearbyint it replaces (same results, see rounding_test).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/runtime.h"

namespace {

std::vector<long double> values() {
    std::vector<long double> v;
    for (int i = 0; i < 1024; ++i) v.push_back(-700.25L + 1.37L * i);
    return v;
}

void BM_RoundReal(benchmark::State& state) {
    const auto v = values();
    for (auto _ : state) {
        long sum = 0;
        for (long double x : v) sum += round_real(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}

void BM_NearbyintLibrary(benchmark::State& state) {
    const auto v = values();
    for (auto _ : state) {
        long sum = 0;
        for (long double x : v) sum += static_cast<long>(std::nearbyint(x));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}

}  // namespace

BENCHMARK(BM_RoundReal);
BENCHMARK(BM_NearbyintLibrary);
