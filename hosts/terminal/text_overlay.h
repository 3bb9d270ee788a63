// The graphics screen as a terminal user can read it where no picture can be
// shown: the texts the program wrote as characters at their places, and
// everything else (curves, axes, grid, boxes) in dot cells between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/cells.h"
#include "platform/machine.h"

// The drawing characters of the dot cells: braille (2 x 4 dots a cell) or
// the quadrant blocks (2 x 2) of fonts without braille.
enum class DotCells { braille, quadrants };

struct ReadableCell {
    char32_t ch = U' ';
    uint8_t fg = 0, bg = 0;  // PC colours
    bool text = false;       // a character the program wrote
};

struct ReadableScreen {
    int cols = 0, rows = 0;
    std::vector<ReadableCell> cells;  // row by row
    const ReadableCell& at(int col, int row) const {
        return cells[static_cast<std::size_t>(row * cols + col)];
    }
    std::string row_text(int row) const;  // UTF-8
};

// The screen g shows with its palette (0xRRGGBB per colour value), laid out
// in cols x rows cells.
ReadableScreen readable_screen(const GraphicsState& g, const std::vector<uint32_t>& palette, int cols,
                               int rows, DotCells dots);

// The bytes that clear the terminal and show it: cols x rows cells with
// their top-left corner at the 1-based cell (top, left).
std::string readable_picture(const GraphicsState& g, const std::vector<uint32_t>& palette, ColourDepth depth,
                             int cols, int rows, int top, int left, DotCells dots);
