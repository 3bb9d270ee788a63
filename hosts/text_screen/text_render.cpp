/*
 * Draws the emulated screen into an indexed picture and works out which part of it changed. A
 * glyph table, built on first use from the generated font and patterns set here, supplies the rows
 * for each text cell. The text renderer paints the 80 x 25 cells first and the cursor over them,
 * with one blink phase governing both. The graphics picture takes the place of the text screen
 * when it is active and has a width. The blink test and the renderer share the same cursor
 * calculation, so they agree on whether a cursor is visible.
 */
#include "hosts/text_screen/text_render.h"

#include <algorithm>
#include <array>

#include "cp437_font.h"

namespace {

// Characters drawn by our own code: the shades and half blocks (exact PC
// patterns), and the two control-range glyphs the console font lacks.
std::array<std::array<uint8_t, 16>, 256> build_glyphs() {
    std::array<std::array<uint8_t, 16>, 256> g{};
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 16; ++r) g[c][r] = cp437_font_rows[c][r];
    // Replaces all 16 rows of one character, so it has to run after the font rows are copied in.
    auto fill = [&](int c, auto row) {
        for (int r = 0; r < 16; ++r) g[c][r] = static_cast<uint8_t>(row(r));
    };
    fill(0xB0, [](int r) { return r % 2 ? 0x88 : 0x22; });
    fill(0xB1, [](int r) { return r % 2 ? 0xAA : 0x55; });
    fill(0xB2, [](int r) { return r % 2 ? 0x77 : 0xDD; });
    fill(0xDB, [](int) { return 0xFF; });
    fill(0xDC, [](int r) { return r >= 8 ? 0xFF : 0x00; });
    fill(0xDD, [](int) { return 0xF0; });
    fill(0xDE, [](int) { return 0x0F; });
    fill(0xDF, [](int r) { return r < 8 ? 0xFF : 0x00; });
    if (!cp437_font_present[0x08]) {  // inverse bullet
        static const uint8_t rows[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE7, 0xC3,
                                         0xC3, 0xE7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        fill(0x08, [&](int r) { return rows[r]; });
    }
    if (!cp437_font_present[0x0D]) {  // eighth note
        static const uint8_t rows[16] = {0x00, 0x00, 0x3F, 0x33, 0x3F, 0x30, 0x30, 0x30,
                                         0x30, 0x70, 0xF0, 0xE0, 0x00, 0x00, 0x00, 0x00};
        fill(0x0D, [&](int r) { return rows[r]; });
    }
    if (!cp437_font_present[0x10]) {  // right-pointing pointer
        static const uint8_t rows[16] = {0x00, 0x00, 0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xFC,
                                         0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00};
        fill(0x10, [&](int r) { return rows[r]; });
    }
    if (!cp437_font_present[0x11]) {  // left-pointing pointer
        static const uint8_t rows[16] = {0x00, 0x00, 0x00, 0x02, 0x06, 0x0E, 0x1E, 0x7E,
                                         0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00, 0x00, 0x00};
        fill(0x11, [&](int r) { return rows[r]; });
    }
    // Anything else the font lacks shows as a small hollow box.
    for (int c = 1; c < 256; ++c) {
        // The four control characters are listed even when the font supplied them; either way
        // their rows are already final and must not become boxes.
        bool own = (c >= 0xB0 && c <= 0xB2) || (c >= 0xDB && c <= 0xDF) || c == 0x08 || c == 0x0D ||
                   c == 0x10 || c == 0x11;
        if (own || cp437_font_present[c] || c == 0x20 || c == 0xFF) continue;
        // Rows 3 and 12 are the box's top and bottom edges, rows 4 to 11 its two sides; the rest
        // stay empty.
        for (int r = 0; r < 16; ++r) g[c][r] = (r == 3 || r == 12) ? 0x7E : (r > 3 && r < 12) ? 0x42 : 0x00;
    }
    return g;
}

const std::array<std::array<uint8_t, 16>, 256>& glyphs() {
    // Built once, on the first call; the row pointers handed out stay valid for the rest of the
    // program.
    static const auto g = build_glyphs();
    return g;
}

}  // namespace

const uint8_t* glyph_rows(uint8_t c) {
    return glyphs()[c].data();
}

bool glyph_from_font(uint8_t c) {
    // The control characters need no test here: they are drawn by hand only where the font's
    // present flag is false.
    bool own = (c >= 0xB0 && c <= 0xB2) || (c >= 0xDB && c <= 0xDF);
    return !own && cp437_font_present[c];
}

// Bit 5 of the start value hides the cursor, as does a position off the screen or a start below
// the cell. An end past the cell is cut to its last line. The outputs are written only when the
// result is true.
bool cursor_rows(const Machine& m, int& first, int& last, bool& split) {
    if (m.cursor_start & 0x20) return false;
    if (m.cursor_col >= 80 || m.cursor_row >= 25) return false;
    const int lines = m.video_mode == 7 ? 14 : 8;  // the cell height the BIOS values are given in
    int s = m.cursor_start & 0x1F, e = m.cursor_end & 0x1F;
    if (s >= lines) return false;
    if (e >= lines) e = lines - 1;
    // Scales to the 16-row cell, last row inclusive: start 6 and end 7 of 8 lines give rows 12 to
    // 15.
    first = s * glyph_height / lines;
    last = (e + 1) * glyph_height / lines - 1;
    // With start 6 and end 1 of 8 lines, first is 12 and last is 3, so rows 0 to 3 and 12 to 15
    // light up.
    split = s > e;  // the start below the end: the cursor wraps around the cell
    return true;
}

IndexedImage render_text_screen(const Machine& m, bool blink_on) {
    IndexedImage img;
    img.width = 80 * glyph_width;
    img.height = 25 * glyph_height;
    img.palette.assign(pc_colours.begin(), pc_colours.end());
    img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, 0);
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            // Each cell is two bytes, character then attribute, so row 1 starts at byte 160.
            std::size_t o = static_cast<std::size_t>(row * 80 + col) * 2;
            uint8_t ch = m.text[o];
            CellLook l = cell_look(m.text[o + 1], m.video_mode);
            bool show_fg = !l.blink || blink_on;
            const uint8_t* rows = glyph_rows(ch);
            for (int y = 0; y < glyph_height; ++y) {
                // In the off phase a blinking cell is all background, its underline included.
                uint8_t bits = show_fg ? rows[y] : 0;
                if (show_fg && l.underline && y == glyph_height - 2) bits = 0xFF;
                uint8_t* p = &img.pixels[static_cast<std::size_t>(row * glyph_height + y) * img.width +
                                         static_cast<std::size_t>(col * glyph_width)];
                for (int x = 0; x < glyph_width; ++x) p[x] = (bits & (0x80 >> x)) ? l.fg : l.bg;
            }
        }
    int first = 0, last = 0;
    bool split = false;
    // Drawn after the cells, because the cursor's solid rows replace the glyph pixels beneath
    // them.
    if (blink_on && cursor_rows(m, first, last, split)) {
        std::size_t o = static_cast<std::size_t>(m.cursor_row * 80 + m.cursor_col) * 2;
        uint8_t colour = cell_look(m.text[o + 1], m.video_mode).fg;
        for (int y = 0; y < glyph_height; ++y) {
            bool on = split ? (y <= last || y >= first) : (y >= first && y <= last);
            if (!on) continue;
            uint8_t* p = &img.pixels[static_cast<std::size_t>(m.cursor_row * glyph_height + y) * img.width +
                                     static_cast<std::size_t>(m.cursor_col * glyph_width)];
            for (int x = 0; x < glyph_width; ++x) p[x] = colour;
        }
    }
    return img;
}

IndexedImage render_screen(const Machine& m, bool blink_on) {
    if (m.g.active) {
        // A picture without width falls through to the text screen.
        IndexedImage g = graphics_screen_image(m.g);
        if (g.width > 0) return g;
    }
    return render_text_screen(m, blink_on);
}

bool text_screen_blinks(const Machine& m) {
    if (m.g.active) return false;
    int a, b;
    bool s;
    if (cursor_rows(m, a, b, s)) return true;
    // Starts at 1 and steps by 2 to visit attribute bytes only; bit 7 marks blinking.
    for (std::size_t o = 1; o < m.text.size(); o += 2)
        if (m.text[o] & 0x80) return true;
    return false;
}

bool changed_rect(const IndexedImage& a, const IndexedImage& b, PixelRect& r) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
        // Pictures of different sizes cannot be compared pixel by pixel, so all of b counts as
        // changed.
        r = {0, 0, b.width, b.height};
        return true;
    }
    const int w = a.width;
    int x0 = w, x1 = -1, y0 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y) {
        const uint8_t* pa = &a.pixels[static_cast<std::size_t>(y) * w];
        const uint8_t* pb = &b.pixels[static_cast<std::size_t>(y) * w];
        if (std::equal(pa, pa + w, pb)) continue;
        if (y0 < 0) y0 = y;
        y1 = y;
        // These scans need no bounds check: the row is known to differ, so both stop at a
        // differing pixel.
        int l = 0, rr = w - 1;
        while (pa[l] == pb[l]) ++l;
        while (pa[rr] == pb[rr]) --rr;
        x0 = std::min(x0, l);
        x1 = std::max(x1, rr);
    }
    if (y0 < 0) return false;
    // The edges are inclusive, hence the + 1: changes in columns 10 to 20 give a width of 11.
    r = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return true;
}
