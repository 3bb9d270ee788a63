// The checked 16-bit arithmetic: an expression of the plot frame written with
// Int16's operators against the same expression through the checked helpers
// (same values and errors, see int16_test).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/int16.h"

namespace {

struct Frame {
    int16_t ay, y1, y2, hx;
};

std::vector<Frame> frames() {
    std::vector<Frame> f;
    for (int i = 0; i < 1024; ++i)
        f.push_back({static_cast<int16_t>(40 + i % 200), static_cast<int16_t>(i % 30),
                     static_cast<int16_t>(300 + i % 40), static_cast<int16_t>(8 + i % 3)});
    return f;
}

void BM_Int16Operators(benchmark::State& state) {
    const auto f = frames();
    for (auto _ : state) {
        int sum = 0;
        for (const Frame& x : f) {
            const Int16 ay = x.ay, y1 = x.y1, y2 = x.y2, hx = x.hx;
            sum += (y2 - (ay + 3) - (hx + 4) >= 0) + (ay - 3 - (y1 + 2) - (hx + 4) >= 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.size()));
}

void BM_CheckedHelpers(benchmark::State& state) {
    const auto f = frames();
    for (auto _ : state) {
        int sum = 0;
        for (const Frame& x : f) {
            sum += (sub16(sub16(x.y2, add16(x.ay, 3)), add16(x.hx, 4)) >= 0) +
                   (sub16(sub16(sub16(x.ay, 3), add16(x.y1, 2)), add16(x.hx, 4)) >= 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.size()));
}

}  // namespace

BENCHMARK(BM_Int16Operators);
BENCHMARK(BM_CheckedHelpers);
