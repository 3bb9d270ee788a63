// The batch tasks over ranges of P: the cost per value of reading a range,
// the cost per P of --ranges over a range
// (JSON and CSV), of --steps for one eigenvalue, and the frames per second of
// the animated sweep (result screen drawn, taken and added to the GIF).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/prange.h"
#include "batch/steps.h"
#include "bench/result_vga.h"
#include "core/realfmt.h"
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

// The numbers of the batch outputs: 21 digits (number_text), and the fewest
// that read back (shortest_real_text) for a step size of 20 digits and an
// eigenvalue's part of 8, each appended to one line as the tasks do.
void BM_NumberTextAppended(benchmark::State& state) {
    std::string line;
    for (auto _ : state) {
        line.clear();
        append_number_text(line, -1.6784876123456789L);
        benchmark::DoNotOptimize(line.data());
    }
}
BENCHMARK(BM_NumberTextAppended);

void BM_ShortestRealTextAppended(benchmark::State& state) {
    const Real80 v = state.range(0) ? 0.036214081783902327830L : -46.244014L;
    std::string line;
    for (auto _ : state) {
        line.clear();
        append_shortest_real_text(line, v);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetLabel(state.range(0) ? "a step size" : "an eigenvalue's part");
}
BENCHMARK(BM_ShortestRealTextAppended)->Arg(0)->Arg(1);

// --steps per eigenvalue as the task makes the text: 1000 eigenvalues of the
// numpy comparison's kind (-uniform(0.01, 50) + uniform(-20, 20) i).
void BM_StepsTextPerEigenvalue(benchmark::State& state) {
    std::vector<Eigenvalue> lambdas;
    std::uint64_t seed = 23;
    auto unit = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<long double>(seed >> 11) / 9007199254740992.0L;
    };
    for (int i = 0; i < 1000; ++i) lambdas.push_back({-(0.01L + 49.99L * unit()), -20 + 40 * unit()});
    for (auto _ : state) benchmark::DoNotOptimize(steps_text(0.6L, lambdas));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StepsTextPerEigenvalue);

// Reading an eigenvalue file per line: "re im" with six decimals.
void BM_ReadEigenvalueFilePerLine(benchmark::State& state) {
    const std::string path = "/tmp/obravik-bench-eigenvalues-" + std::to_string(::getpid()) + ".txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f) {
            state.SkipWithError("cannot write the eigenvalue file");
            return;
        }
        for (int i = 0; i < 10000; ++i)
            std::fprintf(f, "-%d.%06d %d.%06d\n", i % 50, (i * 7919) % 1000000, i % 20,
                         (i * 104729) % 1000000);
        std::fclose(f);
    }
    for (auto _ : state) {
        std::vector<Eigenvalue> out;
        std::string error;
        benchmark::DoNotOptimize(read_eigenvalue_file(path, out, error));
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ReadEigenvalueFilePerLine);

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
