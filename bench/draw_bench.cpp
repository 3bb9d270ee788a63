// Drawing one whole result screen on the emulated VGA (640 x 350), and the
// PNG picture of that screen.
#include <benchmark/benchmark.h>

#include "bench/result_vga.h"
#include "core/region.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "program/driver/result.h"
#include "program/plot/frame.h"
#include "services/png.h"

namespace {

// Times a full redraw for one P: each pass clears the screen, classifies P and draws, so
// classification counts in the result. The two encoding benchmarks instead draw once before their
// loop and time only the encoding. They share the emulated machine and current_region, so each
// benchmark starts graphics first and closes them after its loop.
void draw_result_screen_for(benchmark::State& state, Real80 p) {
    if (!start_result_vga()) {
        state.SkipWithError("graphics did not start");
        return;
    }
    for (auto _ : state) {
        // Clearing inside the loop gives each pass a blank screen instead of the previous pass's
        // drawing.
        cleardevice();
        current_region = classify_region(p);
        draw_result_screen(current_region);
        benchmark::DoNotOptimize(machine().g.fb.data());
    }
    closegraph();
}

void BM_ResultScreenWide(benchmark::State& state) {
    draw_result_screen_for(state, 0.6L);
}
void BM_ResultScreenTwoParts(benchmark::State& state) {
    draw_result_screen_for(state, 0.1L);
}

void BM_EncodeScreenPng(benchmark::State& state) {
    start_result_vga();
    current_region = classify_region(0.6L);
    draw_result_screen(current_region);
    // The image is taken once, before the loop, so its cost stays out of the encoding time.
    const IndexedImage image = graphics_screen_image();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = encode_png(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
    closegraph();
}

// The picture encoded straight from the screen memory, as --plot writes it,
// at zlib level, strategy, window bits and memory level range(0..3).
void BM_EncodeScreenStraight(benchmark::State& state) {
    start_result_vga();
    current_region = classify_region(0.6L);
    draw_result_screen(current_region);
    PngCompression how;
    // The arguments map by position: {1, 3, 15, 8} means level 1, strategy 3, a window of 2^15 =
    // 32768 bytes and memory level 8.
    how.level = static_cast<int>(state.range(0));
    how.strategy = static_cast<int>(state.range(1));
    how.window_bits = static_cast<int>(state.range(2));
    how.mem_level = static_cast<int>(state.range(3));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = encode_graphics_screen(how);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    // Holds the size from the last pass; the screen does not change between passes.
    state.counters["png_bytes"] = static_cast<double>(bytes);
    closegraph();
}

}  // namespace

BENCHMARK(BM_EncodeScreenStraight)
    ->Args({1, 0, 15, 8})  // what --plot uses
    ->Args({1, 0, 15, 4})
    ->Args({1, 0, 15, 6})
    ->Args({1, 0, 15, 9})
    ->Args({1, 0, 14, 7})
    ->Args({1, 0, 12, 4})
    ->Args({1, 0, 11, 3})
    ->Args({1, 0, 10, 3})
    ->Args({1, 3, 15, 8})  // run lengths alone
    ->Args({1, 0, 13, 8})
    ->Args({1, 0, 12, 8})
    ->Args({1, 0, 11, 8})
    ->Args({1, 3, 9, 8})
    ->Args({6, 0, 15, 8})  // zlib's default
    ->Args({9, 3, 15, 8})
    ->Args({1, 2, 15, 8})  // Huffman codes alone
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultScreenWide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultScreenTwoParts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeScreenPng)->Unit(benchmark::kMicrosecond);
