#include "hosts/terminal/term_graphics.h"

#include <algorithm>
#include <vector>

#ifdef OBRAVIK_HAVE_SIXEL
#include <sixel.h>
#endif
#ifdef OBRAVIK_HAVE_CHAFA
#include <chafa.h>
#endif

namespace {

// Cells of a terminal that does not tell its cell size: about twice as high as wide.
constexpr int default_cell_w = 8, default_cell_h = 16;

#ifdef OBRAVIK_HAVE_SIXEL
int append_output(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
}

std::string sixel_picture(const IndexedImage& img) {
    std::string out;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, append_output, &out, nullptr))) return {};
    int colours = static_cast<int>(img.palette.size());
    if (SIXEL_FAILED(sixel_dither_new(&dither, colours, nullptr))) {
        sixel_output_unref(output);
        return {};
    }
    std::vector<unsigned char> palette;
    for (uint32_t c : img.palette) {
        palette.push_back(static_cast<unsigned char>(c >> 16));
        palette.push_back(static_cast<unsigned char>(c >> 8));
        palette.push_back(static_cast<unsigned char>(c));
    }
    sixel_dither_set_palette(dither, palette.data());
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    std::vector<unsigned char> pixels(img.pixels.begin(), img.pixels.end());
    SIXELSTATUS st = sixel_encode(pixels.data(), img.width, img.height, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    if (SIXEL_FAILED(st)) return {};
    return out;
}
#endif

std::string kitty_picture(const IndexedImage& img, const PictureBox& box) {
    std::vector<unsigned char> rgb;
    rgb.reserve(img.pixels.size() * 3);
    for (uint8_t i : img.pixels) {
        uint32_t c = i < img.palette.size() ? img.palette[i] : 0;
        rgb.push_back(static_cast<unsigned char>(c >> 16));
        rgb.push_back(static_cast<unsigned char>(c >> 8));
        rgb.push_back(static_cast<unsigned char>(c));
    }
    std::string data = base64(rgb.data(), rgb.size());
    std::string out;
    constexpr std::size_t chunk = 4096;
    for (std::size_t at = 0; at < data.size(); at += chunk) {
        bool first = at == 0, more = at + chunk < data.size();
        out += "\x1b_G";
        if (first)
            out += "a=T,i=1,q=2,f=24,s=" + std::to_string(img.width) + ",v=" + std::to_string(img.height) +
                   ",c=" + std::to_string(box.cols) + ",r=" + std::to_string(box.rows) + ",C=1,";
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, chunk);
        out += "\x1b\\";
    }
    return out;
}

#ifdef OBRAVIK_HAVE_CHAFA
std::string symbols_picture(const IndexedImage& img, ColourDepth depth, const PictureBox& box) {
    std::vector<guint8> rgba;
    rgba.reserve(img.pixels.size() * 4);
    for (uint8_t i : img.pixels) {
        uint32_t c = i < img.palette.size() ? img.palette[i] : 0;
        rgba.push_back(static_cast<guint8>(c >> 16));
        rgba.push_back(static_cast<guint8>(c >> 8));
        rgba.push_back(static_cast<guint8>(c));
        rgba.push_back(255);
    }
    ChafaSymbolMap* map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                                   CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_DIAGONAL));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, box.cols, box.rows);
    chafa_canvas_config_set_canvas_mode(config, depth == ColourDepth::truecolor ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                : depth == ColourDepth::ansi16  ? CHAFA_CANVAS_MODE_INDEXED_16
                                                                                : CHAFA_CANVAS_MODE_FGBG);
    chafa_canvas_config_set_symbol_map(config, map);
    chafa_canvas_config_set_cell_geometry(config, default_cell_w, default_cell_h);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), img.width, img.height,
                                 img.width * 4);
    GString* printed = chafa_canvas_print(canvas, nullptr);
    std::string text(printed->str, printed->len);
    g_string_free(printed, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(map);

    // One row per line, each placed at its own cell so that nothing depends
    // on how the terminal treats a line end.
    std::string out;
    int row = 0;
    std::size_t start = 0;
    while (start <= text.size() && row < box.rows) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        out += "\x1b[" + std::to_string(box.top + row) + ";" + std::to_string(box.left) + "H" + line + "\x1b[0m";
        ++row;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}
#endif

}  // namespace

bool sixel_built_in() {
#ifdef OBRAVIK_HAVE_SIXEL
    return true;
#else
    return false;
#endif
}

bool symbols_built_in() {
#ifdef OBRAVIK_HAVE_CHAFA
    return true;
#else
    return false;
#endif
}

std::string base64(const unsigned char* data, std::size_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        uint32_t v = static_cast<uint32_t>(data[i]) << 16;
        if (i + 1 < n) v |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (i + 2 < n) v |= data[i + 2];
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < n ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < n ? digits[v & 63] : '=';
    }
    return out;
}

IndexedImage scale_nearest(const IndexedImage& img, int w, int h) {
    IndexedImage out;
    out.width = std::max(1, w);
    out.height = std::max(1, h);
    out.palette = img.palette;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        int sy = static_cast<int>(static_cast<long long>(y) * img.height / out.height);
        for (int x = 0; x < out.width; ++x) {
            int sx = static_cast<int>(static_cast<long long>(x) * img.width / out.width);
            out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                img.pixels[static_cast<std::size_t>(sy) * img.width + sx];
        }
    }
    return out;
}

PictureBox picture_box(const TermGeometry& g, GraphicsProtocol p) {
    const int cw = g.cell_w > 0 ? g.cell_w : default_cell_w;
    const int ch = g.cell_h > 0 ? g.cell_h : default_cell_h;
    // A sixel picture that reaches the last line would scroll the screen.
    const int rows = std::max(1, p == GraphicsProtocol::sixel ? g.rows - 1 : g.rows);
    const int cols = std::max(1, g.cols);
    // The largest 4:3 picture (in pixels) in the cells there are.
    long long pw = static_cast<long long>(cols) * cw, ph = pw * 3 / 4;
    if (ph > static_cast<long long>(rows) * ch) {
        ph = static_cast<long long>(rows) * ch;
        pw = ph * 4 / 3;
    }
    PictureBox b;
    b.cols = std::clamp(static_cast<int>((pw + cw / 2) / cw), 1, cols);
    b.rows = std::clamp(static_cast<int>((ph + ch / 2) / ch), 1, rows);
    b.pixel_w = static_cast<int>(pw);
    b.pixel_h = static_cast<int>(ph);
    b.left = 1 + (cols - b.cols) / 2;
    b.top = 1 + (rows - b.rows) / 2;
    return b;
}

std::string graphics_picture(const IndexedImage& img, GraphicsProtocol p, ColourDepth depth, const TermGeometry& g) {
    if (img.width <= 0 || img.height <= 0) return {};
    PictureBox box = picture_box(g, p);
    std::string out = "\x1b[0m\x1b[2J";
    std::string at = "\x1b[" + std::to_string(box.top) + ";" + std::to_string(box.left) + "H";
    switch (p) {
    case GraphicsProtocol::sixel:
#ifdef OBRAVIK_HAVE_SIXEL
        out += at + sixel_picture(scale_nearest(img, box.pixel_w, box.pixel_h));
        return out;
#else
        break;
#endif
    case GraphicsProtocol::kitty:
        out += "\x1b_Ga=d,q=2\x1b\\" + at + kitty_picture(img, box);
        return out;
    case GraphicsProtocol::symbols:
        break;
    }
#ifdef OBRAVIK_HAVE_CHAFA
    out += symbols_picture(img, depth, box);
#else
    (void)depth;
    out += at + "(graphics screen: this terminal shows no pictures)";
#endif
    return out;
}
