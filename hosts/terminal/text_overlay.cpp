#include "hosts/terminal/text_overlay.h"

#include <algorithm>
#include <array>

#include "hosts/shared/cp437.h"
#include "platform/glyph.h"
#include "platform/graph.h"

namespace {

// The PC colour nearest to each colour value of the screen.
std::array<uint8_t, 256> pc_colour_map(const std::vector<uint32_t>& palette) {
    std::array<uint8_t, 256> map{};
    for (std::size_t v = 0; v < palette.size() && v < 256; ++v) {
        long best = -1;
        for (std::size_t k = 0; k < 16; ++k) {
            auto d = [&](int shift) {
                long a = static_cast<long>((palette[v] >> shift) & 0xFF),
                     b = static_cast<long>((pc_colours[k] >> shift) & 0xFF);
                return (a - b) * (a - b);
            };
            long dist = d(16) + d(8) + d(0);
            if (best < 0 || dist < best) {
                best = dist;
                map[v] = static_cast<uint8_t>(k);
            }
        }
    }
    return map;
}

struct Screen {
    const GraphicsState& g;
    uint8_t at(long long x, long long y) const {
        if (x < 0 || y < 0 || x >= g.width || y >= g.height) return 0;
        return g.fb[static_cast<std::size_t>(y * g.width + x)];
    }
};

// The pixel box of character k (8 x 8 pixels at size 1).
struct Box {
    long long x0, y0, x1, y1;  // x1, y1 past the end
};

Box char_box(const GraphicsText& t, std::size_t k) {
    const GlyphPoint c = glyph_cell(t.x, t.y, t.size, static_cast<long long>(t.text.size()),
                                    static_cast<long long>(k), t.vertical);
    const long long n = 8LL * t.size;
    return {c.x, c.y, c.x + n, c.y + n};
}

long long overlap(const Box& a, const Box& b) {
    const long long w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const long long h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return w > 0 && h > 0 ? w * h : 0;
}

// The share of its glyph's dots a character needs in its colour to count
// as shown: a line or a curve across it leaves it readable, a bar or a
// clearing over it does not.
constexpr int shown_share_percent = 60;

// True when the screen still shows character k of the text: it lies on the
// screen, most dots of its glyph are in the text's colour (a space always
// counts), and no character written later lies over it.
bool still_shown(const Screen& s, const GraphicsText& t, std::size_t k) {
    const Box b = char_box(t, k);
    if (b.x0 < 0 || b.y0 < 0 || b.x1 > s.g.width || b.y1 > s.g.height) return false;
    const long long n = t.size;
    const uint8_t* glyph = font8x8_glyph(static_cast<unsigned char>(t.text[k]));
    int dots = 0, in_colour = 0;
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
            if (!glyph_has_dot(glyph, r, col)) continue;
            const GlyphPoint p = glyph_dot({b.x0, b.y0}, n, r, col, t.vertical);
            ++dots;
            in_colour += s.at(p.x, p.y) == t.colour;
        }
    return in_colour * 100 >= dots * shown_share_percent;
}

// The colour most of the cell's pixels (those not of the glyph) have.
uint8_t background_of(const Screen& s, const GraphicsText& t, std::size_t k) {
    const Box b = char_box(t, k);
    const long long n = t.size;
    const uint8_t* glyph = font8x8_glyph(static_cast<unsigned char>(t.text[k]));
    std::array<int, 256> count{};
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
            if (glyph_has_dot(glyph, r, col)) continue;
            const GlyphPoint p = glyph_dot({b.x0, b.y0}, n, r, col, t.vertical);
            ++count[s.at(p.x, p.y)];
        }
    return static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

// A run of characters of one text that the screen still shows.
struct TextRun {
    const GraphicsText* text;
    std::size_t from, to;  // characters [from, to)
};

// The runs the screen still shows, in the order the texts were written.  A
// character under a later text's character (more than half of its box) is
// not shown: the later one is.
std::vector<TextRun> shown_runs(const Screen& s) {
    const std::vector<GraphicsText>& texts = s.g.texts;
    std::vector<TextRun> runs;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const GraphicsText& t = texts[i];
        auto covered = [&](std::size_t k) {
            const Box b = char_box(t, k);
            const long long half = (b.x1 - b.x0) * (b.y1 - b.y0) / 2;
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                for (std::size_t m = 0; m < texts[j].text.size(); ++m)
                    if (texts[j].text[m] != ' ' && overlap(b, char_box(texts[j], m)) > half) return true;
            return false;
        };
        auto shown = [&](std::size_t k) { return still_shown(s, t, k) && !covered(k); };
        std::size_t k = 0;
        while (k < t.text.size()) {
            if (!shown(k)) {
                ++k;
                continue;
            }
            std::size_t end = k + 1;
            while (end < t.text.size() && shown(end)) ++end;
            runs.push_back({&t, k, end});
            k = end;
        }
    }
    return runs;
}

// The screen laid out in cells: where each pixel goes, which cells hold a
// character, which pixels are lettered (the dots leave those out).
struct Layout {
    const Screen& s;
    ReadableScreen& out;
    std::array<uint8_t, 256> pc;
    long long W, H;
    std::vector<bool> taken;
    std::vector<bool> lettered;

    int col_of(long long x) const {
        return static_cast<int>(std::clamp<long long>(x * out.cols / W, 0, out.cols - 1));
    }
    int row_of(long long y) const {
        return static_cast<int>(std::clamp<long long>(y * out.rows / H, 0, out.rows - 1));
    }
    std::size_t index(int c, int r) const { return static_cast<std::size_t>(r * out.cols + c); }

    void put(int c, int r, const GraphicsText& t, std::size_t k) {
        taken[index(c, r)] = true;
        const Box b = char_box(t, k);
        for (long long y = std::max(0LL, b.y0); y < std::min(H, b.y1); ++y)
            for (long long x = std::max(0LL, b.x0); x < std::min(W, b.x1); ++x)
                lettered[static_cast<std::size_t>(y * W + x)] = true;
        out.cells[index(c, r)] = ReadableCell{cp437_unicode[static_cast<unsigned char>(t.text[k])],
                                              pc[t.colour], pc[background_of(s, t, k)], true};
    }
};

// Down one column, first character at the top, each where it lies.
void place_vertical(Layout& l, const TextRun& run) {
    const long long half = 4LL * run.text->size;
    for (std::size_t j = run.from; j < run.to; ++j) {
        const Box b = char_box(*run.text, j);
        const int c = l.col_of(b.x0 + half), r = l.row_of(b.y0 + half);
        if (!l.taken[l.index(c, r)]) l.put(c, r, *run.text, j);
    }
}

// A run across goes whole to the cells under its middle, moved left as far
// as it must to end on the screen; where those cells are taken (lines
// closer together than the cells are high) to the nearest row below or
// above with room for all of it.
void place_across(Layout& l, const TextRun& run) {
    const long long half = 4LL * run.text->size;
    const Box first = char_box(*run.text, run.from);
    const int n =
        static_cast<int>(std::min<std::size_t>(run.to - run.from, static_cast<std::size_t>(l.out.cols)));
    const int c0 = std::min(l.col_of(first.x0 + half), l.out.cols - n);
    const int r0 = l.row_of(first.y0 + half);
    auto free_row = [&](int r) {
        if (r < 0 || r >= l.out.rows) return false;
        for (int j = 0; j < n; ++j)
            if (l.taken[l.index(c0 + j, r)]) return false;
        return true;
    };
    for (int d = 0; d < l.out.rows; ++d)
        for (int r : {r0 + d, r0 - d})
            if (free_row(r)) {
                for (int j = 0; j < n; ++j)
                    l.put(c0 + j, r, *run.text, run.from + static_cast<std::size_t>(j));
                return;
            }
}

// The texts, top to bottom, each placed whole and none over another.
void place_texts(Layout& l) {
    std::vector<TextRun> runs = shown_runs(l.s);
    std::stable_sort(runs.begin(), runs.end(), [](const TextRun& a, const TextRun& b) {
        return a.text->y != b.text->y ? a.text->y < b.text->y : a.text->x < b.text->x;
    });
    for (const TextRun& run : runs) run.text->vertical ? place_vertical(l, run) : place_across(l, run);
}

// The drawing character of the dots set in bits (braille: bit k is dot
// k+1; quadrants: 1 top left, 2 top right, 4 bottom left, 8 bottom right).
char32_t dot_character(unsigned bits, DotCells dots) {
    if (bits == 0) return U' ';
    if (dots == DotCells::braille) return static_cast<char32_t>(0x2800 + bits);
    static const char32_t quad[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                      U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                      U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
    return quad[bits & 15];
}

// Every cell without a character: the colour most of its pixels have as
// the background, and a dot wherever a part of the cell shows anything
// else, in the colour most of those pixels have.
void dot_cells(Layout& l, DotCells dots) {
    const Screen& s = l.s;
    const long long W = l.W, H = l.H;
    const int dx = 2, dy = dots == DotCells::braille ? 4 : 2;
    for (int r = 0; r < l.out.rows; ++r)
        for (int c = 0; c < l.out.cols; ++c) {
            const std::size_t i = l.index(c, r);
            if (l.taken[i]) continue;
            const long long x0 = c * W / l.out.cols, x1 = std::max(x0 + 1, (c + 1) * W / l.out.cols);
            const long long y0 = r * H / l.out.rows, y1 = std::max(y0 + 1, (r + 1) * H / l.out.rows);
            std::array<int, 256> count{};
            bool any = false;
            for (long long y = y0; y < y1; ++y)
                for (long long x = x0; x < x1; ++x)
                    if (!l.lettered[static_cast<std::size_t>(y * W + x)]) {
                        ++count[s.at(x, y)];
                        any = true;
                    }
            if (!any)
                for (long long y = y0; y < y1; ++y)
                    for (long long x = x0; x < x1; ++x) ++count[s.at(x, y)];
            const uint8_t bg =
                static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
            count[bg] = 0;
            const uint8_t fg =
                static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
            unsigned bits = 0;
            for (int sy = 0; sy < dy; ++sy)
                for (int sx = 0; sx < dx; ++sx) {
                    const long long ax = x0 + (x1 - x0) * sx / dx,
                                    bx = std::max(ax + 1, x0 + (x1 - x0) * (sx + 1) / dx);
                    const long long ay = y0 + (y1 - y0) * sy / dy,
                                    by = std::max(ay + 1, y0 + (y1 - y0) * (sy + 1) / dy);
                    bool ink = false;
                    for (long long y = ay; y < by && !ink; ++y)
                        for (long long x = ax; x < bx && !ink; ++x)
                            ink = !l.lettered[static_cast<std::size_t>(y * W + x)] && s.at(x, y) != bg;
                    if (!ink) continue;
                    if (dots == DotCells::braille) {
                        static const unsigned dot[4][2] = {
                            {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
                        bits |= dot[sy][sx];
                    } else {
                        bits |= 1u << (sy * 2 + sx);
                    }
                }
            ReadableCell& cell = l.out.cells[i];
            cell.bg = l.pc[bg];
            cell.fg = l.pc[fg];
            cell.ch = dot_character(bits, dots);
        }
}

}  // namespace

std::string ReadableScreen::row_text(int row) const {
    std::string s;
    for (int c = 0; c < cols; ++c) s += utf8_of(at(c, row).ch);
    return s;
}

ReadableScreen readable_screen(const GraphicsState& g, const std::vector<uint32_t>& palette, int cols,
                               int rows, DotCells dots) {
    ReadableScreen out;
    out.cols = std::max(1, cols);
    out.rows = std::max(1, rows);
    out.cells.assign(static_cast<std::size_t>(out.cols * out.rows), ReadableCell{});
    if (g.width <= 0 || g.height <= 0 || g.fb.size() != static_cast<std::size_t>(g.width) * g.height)
        return out;
    const Screen s{g};
    Layout l{s, out, pc_colour_map(palette), g.width, g.height, {}, {}};
    l.taken.assign(out.cells.size(), false);
    l.lettered.assign(static_cast<std::size_t>(l.W * l.H), false);
    place_texts(l);
    dot_cells(l, dots);
    return out;
}

std::string readable_picture(const GraphicsState& g, const std::vector<uint32_t>& palette, ColourDepth depth,
                             int cols, int rows, int top, int left, DotCells dots) {
    ReadableScreen screen = readable_screen(g, palette, cols, rows, dots);
    std::string out = "\x1b[0m\x1b[2J";
    for (int r = 0; r < screen.rows; ++r) {
        out += "\x1b[" + std::to_string(top + r) + ";" + std::to_string(left) + "H";
        bool have = false;
        ShownCell last;
        for (int c = 0; c < screen.cols; ++c) {
            const ReadableCell& cell = screen.at(c, r);
            ShownCell look;
            look.fg = cell.fg;
            look.bg = cell.bg;
            // Without colours the dots show plain, the texts on a light ground reversed.
            if (depth == ColourDepth::mono && !cell.text) look.bg = 0;
            if (!have || !(look == last)) {
                out += sgr_for(look, depth);
                last = look;
                have = true;
            }
            out += utf8_of(cell.ch);
        }
    }
    out += "\x1b[0m";
    return out;
}
