// The batch tasks over ranges of P: the cost per value of reading a range,
// the cost per P of --ranges over a range
// (JSON and CSV), of --steps for one eigenvalue, and the frames per second of
// the animated sweep (result screen drawn, taken and added to the GIF).
#include <benchmark/benchmark.h>

#include "batch/prange.h"
#include "batch/steps.h"
#include "bench/result_vga.h"
#include "core/region.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "program/driver/result.h"
#include "program/plot/frame.h"
#include "services/pictures.h"

namespace {

std::vector<Real80> range_of(int count) {
    PValues ps;
    std::string error;
    parse_p_values("0.05:0.6:" + std::to_string(count), ps, error);
    return ps.values;
}

// Reading a range of P per value: ends close together and ends whose
// exponents lie 3999 apart cost the same.
void BM_ReadRangePerValue(benchmark::State& state) {
    const std::string text = state.range(0) ? "-1:-1e-3999:10000" : "-1:-0.5:10000";
    for (auto _ : state) {
        PValues ps;
        std::string error;
        benchmark::DoNotOptimize(parse_p_values(text, ps, error));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetLabel(text);
}
BENCHMARK(BM_ReadRangePerValue)->Arg(0)->Arg(1);

void BM_RangesJsonPerP(benchmark::State& state) {
    const std::vector<Real80> ps = range_of(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ranges_json_all(ps));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RangesJsonPerP)->Arg(56)->Arg(1000);

void BM_RangesCsvPerP(benchmark::State& state) {
    const std::vector<Real80> ps = range_of(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ranges_csv(ps));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RangesCsvPerP)->Arg(56)->Arg(1000);

void BM_StableStepsOneEigenvalue(benchmark::State& state) {
    const Eigenvalue e{-3.5L, 0.2L};
    for (auto _ : state) benchmark::DoNotOptimize(stable_steps(0.05L, e));
}
BENCHMARK(BM_StableStepsOneEigenvalue);

#ifdef OBRAVIK_BENCH_GIF
void BM_SweepGifFrames(benchmark::State& state) {
    if (!start_result_vga()) {
        state.SkipWithError("graphics did not start");
        return;
    }
    const std::vector<Real80> ps = range_of(56);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string error, out, piece;
        std::unique_ptr<GifWriter> gif;
        obravik_gif_writer(15, gif, error);
        IndexedImage before;
        for (Real80 p : ps) {
            cleardevice();
            current_region = classify_region(p);
            draw_result_screen(current_region);
            IndexedImage frame = graphics_screen_image();
            if (before.pixels.empty()) gif->head(frame, out, error);
            gif->frame(frame, before.pixels.empty() ? nullptr : &before, piece, error);
            out += piece;
            before = std::move(frame);
        }
        out += gif->tail();
        bytes = out.size();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ps.size()));
    state.counters["gif_bytes"] = static_cast<double>(bytes);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(ps.size()), benchmark::Counter::kIsIterationInvariantRate);
    closegraph();
}
BENCHMARK(BM_SweepGifFrames)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
