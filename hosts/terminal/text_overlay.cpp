#include "hosts/terminal/text_overlay.h"

#include <algorithm>
#include <array>

#include "hosts/shared/cp437.h"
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

// Character k of a text as it lies on the screen: the top-left corner of its cell.
void char_cell(const GraphicsText& t, std::size_t k, long long& x, long long& y) {
    const long long cell = 8LL * t.size, len = static_cast<long long>(t.text.size());
    if (t.vertical) {
        x = t.x;
        y = t.y + cell * (len - 1 - static_cast<long long>(k));
    } else {
        x = t.x + cell * static_cast<long long>(k);
        y = t.y;
    }
}

// True when the screen still shows character k of the text: every dot of
// its glyph is in the text's colour (a space always counts as shown).
bool still_shown(const Screen& s, const GraphicsText& t, std::size_t k) {
    long long cx, cy;
    char_cell(t, k, cx, cy);
    const long long n = t.size;
    if (cx < 0 || cy < 0 || cx + 8 * n > s.g.width || cy + 8 * n > s.g.height) return false;
    const uint8_t* glyph = font8x8_glyph(static_cast<unsigned char>(t.text[k]));
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
            if (!((glyph[r] >> (7 - col)) & 1)) continue;
            const long long px = t.vertical ? cx + r * n : cx + col * n;
            const long long py = t.vertical ? cy + (7 - col) * n : cy + r * n;
            if (s.at(px, py) != t.colour) return false;
        }
    return true;
}

// The colour most of the cell's pixels (those not of the glyph) have.
uint8_t background_of(const Screen& s, const GraphicsText& t, std::size_t k) {
    long long cx, cy;
    char_cell(t, k, cx, cy);
    const long long n = t.size;
    const uint8_t* glyph = font8x8_glyph(static_cast<unsigned char>(t.text[k]));
    std::array<int, 256> count{};
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
            if ((glyph[r] >> (7 - col)) & 1) continue;
            const long long px = t.vertical ? cx + r * n : cx + col * n;
            const long long py = t.vertical ? cy + (7 - col) * n : cy + r * n;
            ++count[s.at(px, py)];
        }
    return static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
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
    const std::array<uint8_t, 256> pc = pc_colour_map(palette);
    const long long W = g.width, H = g.height;
    auto col_of = [&](long long x) {
        return static_cast<int>(std::clamp<long long>(x * out.cols / W, 0, out.cols - 1));
    };
    auto row_of = [&](long long y) {
        return static_cast<int>(std::clamp<long long>(y * out.rows / H, 0, out.rows - 1));
    };

    // The texts first, top to bottom: each run of characters still shown
    // goes to the cells under its middle; where those are taken (lines
    // closer together than the cells are high) it moves to the nearest free
    // row below or above.
    std::vector<const GraphicsText*> order;
    for (const GraphicsText& t : g.texts) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const GraphicsText* a, const GraphicsText* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    std::vector<bool> taken(out.cells.size(), false);
    // The pixels of the characters placed as text: the dots leave them out,
    // so that a text line across two rows of cells leaves no dots behind.
    std::vector<bool> lettered(static_cast<std::size_t>(W * H), false);
    auto letter = [&](const GraphicsText& t, std::size_t k) {
        long long cx, cy;
        char_cell(t, k, cx, cy);
        const long long n = 8LL * t.size;
        for (long long y = std::max(0LL, cy); y < std::min(H, cy + n); ++y)
            for (long long x = std::max(0LL, cx); x < std::min(W, cx + n); ++x)
                lettered[static_cast<std::size_t>(y * W + x)] = true;
    };
    for (const GraphicsText* t : order) {
        const long long half = 4LL * t->size;
        std::size_t k = 0;
        while (k < t->text.size()) {
            if (!still_shown(s, *t, k)) {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < t->text.size() && still_shown(s, *t, end)) ++end;
            if (t->vertical) {
                // Down one column, first character at the top.
                for (std::size_t j = k; j < end; ++j) {
                    long long cx, cy;
                    char_cell(*t, j, cx, cy);
                    int c = col_of(cx + half), r = row_of(cy + half);
                    std::size_t i = static_cast<std::size_t>(r * out.cols + c);
                    if (taken[i]) continue;
                    taken[i] = true;
                    letter(*t, j);
                    out.cells[i] = ReadableCell{cp437_unicode[static_cast<unsigned char>(t->text[j])],
                                                pc[t->colour], pc[background_of(s, *t, j)], true};
                }
            } else {
                long long cx, cy;
                char_cell(*t, k, cx, cy);
                const int c0 = col_of(cx + half), r0 = row_of(cy + half);
                const int n =
                    static_cast<int>(std::min<std::size_t>(end - k, static_cast<std::size_t>(out.cols - c0)));
                auto free_row = [&](int r) {
                    if (r < 0 || r >= out.rows) return false;
                    for (int j = 0; j < n; ++j)
                        if (taken[static_cast<std::size_t>(r * out.cols + c0 + j)]) return false;
                    return true;
                };
                int r = -1;
                for (int d = 0; d < out.rows && r < 0; ++d) {
                    if (free_row(r0 + d))
                        r = r0 + d;
                    else if (free_row(r0 - d))
                        r = r0 - d;
                }
                if (r >= 0)
                    for (int j = 0; j < n; ++j) {
                        std::size_t i = static_cast<std::size_t>(r * out.cols + c0 + j);
                        std::size_t from = k + static_cast<std::size_t>(j);
                        taken[i] = true;
                        letter(*t, from);
                        out.cells[i] = ReadableCell{cp437_unicode[static_cast<unsigned char>(t->text[from])],
                                                    pc[t->colour], pc[background_of(s, *t, from)], true};
                    }
            }
            k = end;
        }
    }

    // Every other cell: the colour most of its pixels have as the
    // background, and a dot wherever a part of the cell shows anything else,
    // in the colour most of those pixels have.
    const int dx = 2, dy = dots == DotCells::braille ? 4 : 2;
    for (int r = 0; r < out.rows; ++r)
        for (int c = 0; c < out.cols; ++c) {
            std::size_t i = static_cast<std::size_t>(r * out.cols + c);
            if (taken[i]) continue;
            const long long x0 = c * W / out.cols, x1 = std::max(x0 + 1, (c + 1) * W / out.cols);
            const long long y0 = r * H / out.rows, y1 = std::max(y0 + 1, (r + 1) * H / out.rows);
            std::array<int, 256> count{};
            bool any = false;
            for (long long y = y0; y < y1; ++y)
                for (long long x = x0; x < x1; ++x)
                    if (!lettered[static_cast<std::size_t>(y * W + x)]) {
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
                            ink = !lettered[static_cast<std::size_t>(y * W + x)] && s.at(x, y) != bg;
                    if (!ink) continue;
                    if (dots == DotCells::braille) {
                        static const unsigned dot[4][2] = {
                            {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
                        bits |= dot[sy][sx];
                    } else {
                        bits |= 1u << (sy * 2 + sx);
                    }
                }
            ReadableCell& cell = out.cells[i];
            cell.bg = pc[bg];
            cell.fg = pc[fg];
            if (bits == 0) {
                cell.ch = U' ';
            } else if (dots == DotCells::braille) {
                cell.ch = static_cast<char32_t>(0x2800 + bits);
            } else {
                // Bits: 1 top left, 2 top right, 4 bottom left, 8 bottom right.
                static const char32_t quad[16] = {
                    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
                    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
                cell.ch = quad[bits];
            }
        }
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
