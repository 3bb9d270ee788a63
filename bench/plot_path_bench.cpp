// The --plot path as a whole: classify, start graphics, draw, encode the PNG.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "batch/options.h"
#include "batch/startup.h"
#include "core/region.h"
#include "program/driver/driver.h"
#include "program/driver/result.h"
#include "program/graphics_screen/gstart.h"
#include "program/text_windows/exitproc.h"
#include "services/png.h"

static void BM_PlotPathToPngBytes(benchmark::State& state) {
    // The driver files are found in the current directory.
    if (chdir(OBRAVIK_DATA_DIR) != 0) {
        state.SkipWithError("no data directory");
        return;
    }
    CommandLine cl;
    start_modules(cl, 3);
    set_result_colours();
    const long double ps[] = {0.6L, 0.1L, -0.1L};
    long double p = ps[state.range(0)];
    std::size_t bytes = 0;
    for (auto _ : state) {
        show_result_screen(p);
        std::vector<uint8_t> png = encode_png(graphics_screen_image());
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
        leave_graphics();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlotPathToPngBytes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
