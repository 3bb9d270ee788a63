/*
 * Turns PC text memory into the escape sequences that update a terminal. For each cell, shown_cell
 * works out the visible character and colours, render_cells compares that with the grid kept from
 * the previous call, and sgr_for writes the colours in the form the chosen depth needs. The grid
 * is the state carried between calls, so it must describe the same terminal each time, and its
 * valid flag must be cleared when something else has drawn there.
 */
#include "hosts/terminal/cells.h"

#include "hosts/shared/cell_look.h"
#include "hosts/shared/cp437.h"
#include "platform/machine.h"

uint8_t xterm256_nearest(uint32_t rgb) {
    // The six brightness steps of the colour cube. An entry's index is 16 + 36 * red + 6 * green +
    // blue, each 0 to 5, which the loop below takes apart again.
    static constexpr int level[6] = {0, 95, 135, 175, 215, 255};
    const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    auto dist = [&](int x, int y, int z) {
        return (x - r) * (x - r) + (y - g) * (y - g) + (z - b) * (z - b);
    };
    int best = 16, best_d = -1;
    for (int i = 16; i < 256; ++i) {
        int x, y, z;
        if (i < 232) {
            x = level[(i - 16) / 36];
            y = level[(i - 16) / 6 % 6];
            z = level[(i - 16) % 6];
        } else {
            // The grey ramp runs from 8 at index 232 to 238 at index 255. For 0x808080 the nearest
            // cube entry is 135 per channel, but index 244 is exactly 128 and wins.
            x = y = z = 8 + 10 * (i - 232);
        }
        const int d = dist(x, y, z);
        // On a tie the lower index stays, so a cube colour is preferred to an equally near grey.
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

std::string sgr_for(const ShownCell& c, ColourDepth depth) {
    // Starting with a reset makes each sequence complete in itself: bold, reverse or underline
    // from the cell before cannot linger.
    std::string s = "\x1b[0";
    switch (depth) {
        case ColourDepth::ansi256:
            s += ";38;5;" + std::to_string(xterm256_nearest(pc_colours[c.fg & 15]));
            s += ";48;5;" + std::to_string(xterm256_nearest(pc_colours[c.bg & 15]));
            break;
        case ColourDepth::truecolor: {
            auto rgb = [&](const char* what, uint8_t pc) {
                uint32_t v = pc_colours[pc & 15];
                s += what;
                s += std::to_string((v >> 16) & 0xFF) + ";" + std::to_string((v >> 8) & 0xFF) + ";" +
                     std::to_string(v & 0xFF);
            };
            rgb(";38;2;", c.fg);
            rgb(";48;2;", c.bg);
            break;
        }
        case ColourDepth::ansi16:
            s += ';';
            // Yellow (14) on blue (1) becomes 90 + 3 and 40 + 4, that is "\x1b[0;93;44m".
            s += std::to_string((c.fg >= 8 ? 90 : 30) + pc_to_ansi[c.fg & 7]);
            s += ';';
            s += std::to_string((c.bg >= 8 ? 100 : 40) + pc_to_ansi[c.bg & 7]);
            break;
        case ColourDepth::mono:
            // Reverse video for a light background, bold for a bright foreground.
            if (c.bg != 0)
                s += ";7";
            else if (c.fg >= 8)
                s += ";1";
            break;
    }
    if (c.underline) s += ";4";
    s += "m";
    return s;
}

ShownCell shown_cell(uint8_t ch, uint8_t attr, uint8_t video_mode, bool blink_on) {
    CellLook l = cell_look(attr, video_mode);
    ShownCell c;
    c.ch = ch;
    c.fg = l.fg;
    c.bg = l.bg;
    c.underline = l.underline;
    if ((l.blink && !blink_on) || l.fg == l.bg) {
        // Nothing of the foreground shows: a blank in the background colour.
        c.ch = ' ';
        c.fg = l.bg;
        c.underline = false;
    }
    // Both codes look blank in code page 437. Storing them as a space makes equal-looking cells
    // compare equal, so they are not written again.
    if (c.ch == 0 || c.ch == 0xFF) c.ch = ' ';
    return c;
}

std::string render_cells(const uint8_t* text, uint8_t video_mode, bool blink_on, CellGrid& grid,
                         ColourDepth depth, int top, int left, int first_row) {
    std::string out;
    int cur_r = -1, cur_c = -1;  // where the terminal's cursor is after our last write (-1: unknown)
    bool have_sgr = false;
    ShownCell last_sgr;
    for (int r = first_row; r < 25; ++r)
        for (int col = 0; col < 80; ++col) {
            std::size_t i = static_cast<std::size_t>(r * 80 + col);
            ShownCell c = shown_cell(text[i * 2], text[i * 2 + 1], video_mode, blink_on);
            if (grid.valid && grid.cells[i] == c) continue;
            grid.cells[i] = c;
            // A run of neighbouring changed cells needs one cursor move, since each character
            // written advances the cursor.
            if (r != cur_r || col != cur_c) {
                out += "\x1b[" + std::to_string(top + r) + ";" + std::to_string(left + col) + "H";
            }
            // With the character cleared, the comparison covers just colours and underline, so
            // cells of the same look share one sequence.
            ShownCell look = c;
            look.ch = 0;
            if (!have_sgr || !(look == last_sgr)) {
                out += sgr_for(c, depth);
                last_sgr = look;
                have_sgr = true;
            }
            out += utf8_of(cp437_unicode[c.ch]);
            cur_r = r;
            cur_c =
                col < 79 ? col + 1 : -1;  // no autowrap: after the last column the position is not relied on
        }
    grid.valid = true;
    // Leaves the terminal with default attributes for whatever is written next. If no cell
    // changed, the result is an empty string.
    if (have_sgr) out += "\x1b[0m";
    return out;
}
