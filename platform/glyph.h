// Where the 8x8 characters of the graphics screen lie: the cell of each
// character of a text and the pixels of each dot of its glyph.  A text at
// size n draws every dot as n x n pixels in cells of 8n; vertical text reads
// upwards, each glyph turned counter-clockwise.  The graphics library draws
// by it and a host that reads the screen back looks at the same pixels.
#pragma once

#include <cstdint>

struct GlyphPoint {
    long long x, y;
};

// The top-left corner of the cell of character k of a text of len
// characters whose box has its top-left corner at (left, top).
inline GlyphPoint glyph_cell(long long left, long long top, long long size, long long len, long long k,
                             bool vertical) {
    const long long cell = 8 * size;
    if (vertical) return {left, top + cell * (len - 1 - k)};
    return {left + cell * k, top};
}

// The top-left pixel of the dot in row r and column col of a glyph whose
// cell has its top-left corner at cell.
inline GlyphPoint glyph_dot(GlyphPoint cell, long long size, int r, int col, bool vertical) {
    if (vertical) return {cell.x + r * size, cell.y + (7 - col) * size};
    return {cell.x + col * size, cell.y + r * size};
}

// Whether the glyph (8 rows, the leftmost dot in bit 7) has the dot.
inline bool glyph_has_dot(const uint8_t* glyph, int r, int col) {
    return (glyph[r] >> (7 - col)) & 1;
}
