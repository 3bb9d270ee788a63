// The symbols picture module (libchafa).
#include <chafa.h>

#include <vector>

#include "hosts/terminal/cells.h"
#include "hosts/terminal/pictures/pictures.h"

namespace {

// Cells of a terminal that does not tell its cell size: about twice as high as wide.
constexpr int cell_w = 8, cell_h = 16;

}  // namespace

// Draws img with libchafa and leaves the printed text in out. The C linkage keeps the symbol name
// unmangled, which lets the module be looked up by that name; depth is an int that carries a
// ColourDepth.
extern "C" bool obravik_symbols_picture(const IndexedImage& img, int depth, int cols, int rows,
                                        std::string& out) {
    std::vector<guint8> rgba;
    rgba.reserve(img.pixels.size() * 4);
    for (uint8_t i : img.pixels) {
        // An index past the palette becomes black instead of reading beyond its end. Palette
        // entries are 0xRRGGBB, so 0xAA5500 is pushed as AA, 55, 00 and then an opaque alpha.
        uint32_t c = i < img.palette.size() ? img.palette[i] : 0;
        rgba.push_back(static_cast<guint8>(c >> 16));
        rgba.push_back(static_cast<guint8>(c >> 8));
        rgba.push_back(static_cast<guint8>(c));
        rgba.push_back(255);
    }
    const auto d = static_cast<ColourDepth>(depth);
    ChafaSymbolMap* map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(
        map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                          CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_DIAGONAL));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    // The 240-colour mode leaves out the first 16 entries, which belong to the terminal's theme.
    // Any other depth, mono included, draws with just foreground and background.
    chafa_canvas_config_set_canvas_mode(config, d == ColourDepth::truecolor ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                : d == ColourDepth::ansi256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                : d == ColourDepth::ansi16  ? CHAFA_CANVAS_MODE_INDEXED_16
                                                                            : CHAFA_CANVAS_MODE_FGBG);
    chafa_canvas_config_set_symbol_map(config, map);
    chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), img.width, img.height,
                                 img.width * 4);
    GString* printed = chafa_canvas_print(canvas, nullptr);
    // The text is copied with its length before the GString and its buffer are freed.
    out.assign(printed->str, printed->len);
    g_string_free(printed, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(map);
    return true;
}
