// The text screen as terminal cells: what each cell shows, and the escape
// sequences that bring the terminal from what it shows to the screen now
// (only changed cells are written).
#pragma once

#include <array>
#include <cstdint>
#include <string>

// How the terminal is given colours: none, its 16 colours (which its theme
// may change), the fixed colours of its 256-colour palette, or 24-bit ones.
// The values are passed to the picture modules: new ones go at the end.
enum class ColourDepth { mono, ansi16, truecolor, ansi256 };

// The colour of the 256-colour palette's fixed part (16..255: the 6x6x6
// cube and the grey ramp) nearest to 0xRRGGBB.
uint8_t xterm256_nearest(uint32_t rgb);

// PC colour index to the ANSI colour index (0..7): blue and red, cyan and
// brown swap places between the two orders.
inline constexpr uint8_t pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct ShownCell {
    uint8_t ch = 0;          // code page 437
    uint8_t fg = 0, bg = 0;  // PC colours
    bool underline = false;
    bool operator==(const ShownCell&) const = default;
};

struct CellGrid {
    std::array<ShownCell, 80 * 25> cells{};
    bool valid = false;  // false: the terminal shows something else; everything is written
};

// The SGR sequence of a look ("\x1b[0;...m").
std::string sgr_for(const ShownCell& c, ColourDepth depth);

// What a screen (4000 bytes of character and attribute) shows in a blink
// phase (blink_on: blinking characters are visible).
ShownCell shown_cell(uint8_t ch, uint8_t attr, uint8_t video_mode, bool blink_on);

// The bytes that update the terminal from grid to text, and grid updated.
// Cells are placed at terminal row top+r, column left+c (1-based origin);
// the screen's rows above first_row are not shown.
std::string render_cells(const uint8_t* text, uint8_t video_mode, bool blink_on, CellGrid& grid,
                         ColourDepth depth, int top = 1, int left = 1, int first_row = 0);
