// What the hosts do for each frame they show: the terminal's text-and-dots
// picture of the result screen (shown where no picture protocol is), and the
// window's search for the rectangle that a blinking cursor changed.
#include <benchmark/benchmark.h>

#include "bench/result_vga.h"
#include "core/region.h"
#include "hosts/terminal/text_overlay.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "program/driver/result.h"
#include "program/plot/frame.h"
#include "services/png.h"
#ifdef OBRAVIK_HAVE_SDL
#include "hosts/text_screen/text_render.h"
#endif

namespace {

bool result_screen(Real80 p) {
    if (!start_result_vga()) return false;
    current_region = classify_region(p);
    draw_result_screen(current_region);
    return true;
}

void BM_TerminalTextAndDots(benchmark::State& state) {
    if (!result_screen(0.1L)) {
        state.SkipWithError("graphics did not start");
        return;
    }
    const IndexedImage img = graphics_screen_image();
    const int cols = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = readable_picture(machine().g, img.palette, ColourDepth::ansi16, cols, rows, 1, 1,
                                           DotCells::braille);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    closegraph();
}
BENCHMARK(BM_TerminalTextAndDots)->Args({80, 25})->Args({200, 60});

#ifdef OBRAVIK_HAVE_SDL
// One blink of the entry field's cursor: the text screen drawn in both
// phases and the rectangle between them found.
void BM_WindowCursorBlink(benchmark::State& state) {
    reset_machine();
    Machine& m = machine();
    for (std::size_t i = 0; i < m.text.size(); i += 2) {
        m.text[i] = static_cast<uint8_t>('A' + i % 26);
        m.text[i + 1] = 0x1F;
    }
    m.cursor_col = 40;
    m.cursor_row = 12;
    m.cursor_start = 6;
    m.cursor_end = 7;
    const IndexedImage on = render_text_screen(m, true);
    PixelRect r;
    bool phase = false;
    for (auto _ : state) {
        IndexedImage now = render_text_screen(m, phase);
        benchmark::DoNotOptimize(changed_rect(on, now, r));
        phase = !phase;
    }
    state.counters["rect_pixels"] = static_cast<double>(r.w) * r.h;
}
BENCHMARK(BM_WindowCursorBlink);
#endif

}  // namespace
