// A text centred in a filled, optionally framed box on the graphics screen.
#pragma once

#include <cstdint>
#include <string>

// Writes text (cut to 80 characters) centred at (x, y) in a box twice the
// text height high and one character wider than the text, filled with
// fill_pattern in fill_colour; frame_colour 0 draws no frame.  The text
// style, justification, fill and line settings and the colour stay as set.
void graph_text_box(int16_t x, int16_t y, const std::string& text, uint16_t font, uint16_t char_size,
                    uint16_t text_colour, uint16_t fill_colour, uint16_t frame_colour, uint16_t fill_pattern);
