// A text centred in a filled, optionally framed box on the graphics screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph.h"

// How a text box looks: the text style and the three colours; frame colour 0
// draws no frame.
struct TextBoxStyle {
    uint16_t font = DEFAULT_FONT;
    uint16_t char_size = 1;
    uint16_t text_colour = 0;
    uint16_t fill_colour = 0;
    uint16_t frame_colour = 0;
    uint16_t fill_pattern = SOLID_FILL;
};

// Writes text (cut to 80 characters) centred at (x, y) in a box twice the
// text height high and one character wider than the text, filled with the
// style's pattern in its fill colour.  The text style, justification, fill
// and line settings and the colour stay as set.
void graph_text_box(int16_t x, int16_t y, const std::string& text, const TextBoxStyle& style);
