/*
 * Turns an indexed picture into the bytes that clear the terminal and show it, centred, as sixel,
 * kitty graphics or coloured symbols. The picture is first fitted into a box of cells, and that
 * box then sets the scaling, the cursor position and the rows of symbols. Sixel and symbols come
 * from modules opened on first use, while the kitty form is built here. When sixel cannot be made
 * the symbols are tried, and when those fail too a line of text stands in.
 */
#include "hosts/terminal/term_graphics.h"

#include <algorithm>
#include <vector>

#include "hosts/terminal/pictures/pictures.h"
#include "services/modules.h"

namespace {

// Cells of a terminal that does not tell its cell size: about twice as high as wide.
constexpr int default_cell_w = 8, default_cell_h = 16;
// xterm's largest sixel picture unless told otherwise (larger ones vanish).
constexpr int default_sixel_max = 1000;

// Sends the pixels unscaled as 24-bit RGB and leaves it to the terminal to stretch them over
// box.cols x box.rows cells. A 320 x 200 picture makes 192000 bytes, 256000 base64 characters and
// so 63 chunks.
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
    // A multiple of 4, so no chunk splits a base64 group.
    constexpr std::size_t chunk = 4096;
    for (std::size_t at = 0; at < data.size(); at += chunk) {
        bool first = at == 0, more = at + chunk < data.size();
        out += "\x1b_G";
        // Only the first chunk describes the picture; later ones carry just the m flag and data.
        // q=2 keeps the terminal from answering, as an answer would arrive among the keys, and C=1
        // leaves the cursor where it is.
        if (first)
            out += "a=T,i=1,q=2,f=24,s=" + std::to_string(img.width) + ",v=" + std::to_string(img.height) +
                   ",c=" + std::to_string(box.cols) + ",r=" + std::to_string(box.rows) + ",C=1,";
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, chunk);
        out += "\x1b\\";
    }
    return out;
}

}  // namespace

namespace {

// The picture modules, opened at the first use; nullptr when missing.
template <typename F>
F picture_entry(const char* module, const char* package, const char* symbol) {
    // The error text goes no further: callers see only nullptr and fall back.
    std::string error;
    void* m = open_module(module, package, error);
    return m ? module_function<F>(m, symbol, error) : nullptr;
}

// The static keeps the result of the first call, a nullptr too, so a missing module is not looked
// for again at each picture.
SixelPictureFunction sixel_entry() {
    static SixelPictureFunction f =
        picture_entry<SixelPictureFunction>("sixel", "libsixel1", "obravik_sixel_picture");
    return f;
}

SymbolsPictureFunction symbols_entry() {
    static SymbolsPictureFunction f =
        picture_entry<SymbolsPictureFunction>("chafa", "libchafa0", "obravik_symbols_picture");
    return f;
}

// One row per line, each placed at its own cell so that nothing depends on
// how the terminal treats a line end.
std::string placed_rows(const std::string& text, const PictureBox& box) {
    // With box.top 3 and box.left 9 the second line starts with ESC[4;9H. Lines beyond box.rows
    // are dropped, and the reset after each line stops its colours from running into the next.
    std::string out;
    int row = 0;
    std::size_t start = 0;
    while (start <= text.size() && row < box.rows) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        out +=
            "\x1b[" + std::to_string(box.top + row) + ";" + std::to_string(box.left) + "H" + line + "\x1b[0m";
        ++row;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace

// Asking this opens the module if it has not been opened yet.
bool sixel_built_in() {
    return sixel_entry() != nullptr;
}

bool symbols_built_in() {
    return symbols_entry() != nullptr;
}

std::string base64(const unsigned char* data, std::size_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        // Three bytes fill 24 bits, read back as four 6-bit digits. Missing bytes count as zero
        // and their digits become '=': the single byte 0x4D gives "TQ==".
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
        // Rounding down keeps sy below img.height: from 200 rows to 400, row 399 reads row 199.
        // The product is taken in long long so that it cannot overflow an int. Pixels are copied,
        // not blended, because they are palette indices.
        int sy = static_cast<int>(static_cast<long long>(y) * img.height / out.height);
        for (int x = 0; x < out.width; ++x) {
            int sx = static_cast<int>(static_cast<long long>(x) * img.width / out.width);
            out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                img.pixels[static_cast<std::size_t>(sy) * img.width + sx];
        }
    }
    return out;
}

// For 80 x 25 cells of unknown size and sixel, 24 rows are usable: 640 x 480 is too high for 384
// pixels and becomes 512 x 384. That is 64 x 24 cells, with left 9 and top 1.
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
    if (p == GraphicsProtocol::sixel) {
        const long long mw = g.sixel_max_w > 0 ? g.sixel_max_w : default_sixel_max;
        const long long mh = g.sixel_max_h > 0 ? g.sixel_max_h : default_sixel_max;
        // Each limit that is exceeded shrinks both sides, which keeps the 4:3 shape. The height is
        // tested after the width has been cut, so it sees the reduced value.
        if (pw > mw) {
            pw = mw;
            ph = pw * 3 / 4;
        }
        if (ph > mh) {
            ph = mh;
            pw = ph * 4 / 3;
        }
        pw = std::max(1LL, pw);
        ph = std::max(1LL, ph);
    }
    PictureBox b;
    // Rounded to the nearest cell, then clamped so that the box never leaves the usable cells.
    b.cols = std::clamp(static_cast<int>((pw + cw / 2) / cw), 1, cols);
    b.rows = std::clamp(static_cast<int>((ph + ch / 2) / ch), 1, rows);
    b.pixel_w = static_cast<int>(pw);
    b.pixel_h = static_cast<int>(ph);
    b.left = 1 + (cols - b.cols) / 2;
    b.top = 1 + (rows - b.rows) / 2;
    return b;
}

std::string graphics_picture(const IndexedImage& img, GraphicsProtocol p, ColourDepth depth,
                             const TermGeometry& g) {
    if (img.width <= 0 || img.height <= 0) return {};
    PictureBox box = picture_box(g, p);
    std::string out = "\x1b[0m\x1b[2J";
    std::string at = "\x1b[" + std::to_string(box.top) + ";" + std::to_string(box.left) + "H";
    switch (p) {
        case GraphicsProtocol::sixel:
            if (auto sixel = sixel_entry()) {
                std::string picture;
                // The picture is scaled here to the exact pixels of the box. If encoding fails,
                // the partial bytes are discarded and the symbols below use the same box.
                if (sixel(scale_nearest(img, box.pixel_w, box.pixel_h), picture)) return out + at + picture;
            }
            break;
        case GraphicsProtocol::kitty:
            // Pictures already placed are deleted before the new one is sent.
            out += "\x1b_Ga=d,q=2\x1b\\" + at + kitty_picture(img, box);
            return out;
        case GraphicsProtocol::symbols:
            break;
    }
    std::string symbols;
    if (auto draw = symbols_entry(); draw && draw(img, static_cast<int>(depth), box.cols, box.rows, symbols))
        return out + placed_rows(symbols, box);
    return out + at + "(graphics screen: this terminal shows no pictures)";
}
