// The emulated screen as a picture for the window and the page: the text screen drawn
// from screen memory with the 8x16 code page 437 font (blink and hardware
// cursor included), or the graphics screen as it is.
#pragma once

#include <cstdint>

#include "hosts/shared/cell_look.h"
#include "platform/machine.h"
#include "services/png.h"

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;
inline constexpr int blink_period_ms = 270;  // blinking characters and the cursor change this often

// The 16 rows of a character, bit 7 the leftmost pixel.
const uint8_t* glyph_rows(uint8_t c);
// True when the character comes from the console font (false: drawn by our own code).
bool glyph_from_font(uint8_t c);

// Scan lines of the cursor in a 16-line cell; false when it is hidden.
bool cursor_rows(const Machine& m, int& first, int& last, bool& split);

// The text screen as a 640x400 picture in the 16 PC colours.  blink_on: the
// phase in which blinking characters and the cursor are shown.
IndexedImage render_text_screen(const Machine& m, bool blink_on);
// What the display shows now: the graphics screen when it is active, else the text screen.
IndexedImage render_screen(const Machine& m, bool blink_on);
// True when something on the text screen blinks (blinking cells or a visible cursor).
bool text_screen_blinks(const Machine& m);

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};
// The smallest rectangle holding every pixel in which two pictures of the
// same size differ; false when they do not differ.
bool changed_rect(const IndexedImage& a, const IndexedImage& b, PixelRect& r);
