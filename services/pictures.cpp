/*
 * Makes GIF writers and figures by looking up an entry point in a module opened on demand, so a
 * module that cannot be opened ends in a false or null result with error passed along.
 */
#include "services/pictures.h"

#include "services/modules.h"

std::unique_ptr<GifWriter> open_gif_writer(int delay_ms, std::string& error) {
    void* m = open_module("gif", "libgif7", error);
    if (!m) return nullptr;
    auto make = module_function<decltype(&obravik_gif_writer)>(m, "obravik_gif_writer", error);
    if (!make) return nullptr;
    std::unique_ptr<GifWriter> writer;
    // Adding 5 rounds to the nearest hundredth of a second: 54 ms gives 5, 55 ms gives 6.
    if (!make((delay_ms + 5) / 10, writer, error)) return nullptr;
    return writer;
}

namespace {

decltype(&obravik_render_figure) figure_renderer(std::string& error) {
    void* m = open_module("figure", "libcairo2", error);
    if (!m) return nullptr;
    return module_function<decltype(&obravik_render_figure)>(m, "obravik_render_figure", error);
}

}  // namespace

bool figure_renderer_ready(std::string& error) {
    return figure_renderer(error) != nullptr;
}

bool render_figure(const FigureScene& scene, FigureFormat format, int dpi, std::string& bytes,
                   std::string& error) {
    auto render = figure_renderer(error);
    return render && render(scene, format, dpi, bytes, error);
}
