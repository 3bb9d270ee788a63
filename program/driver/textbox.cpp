/*
 * Paints in layers, the filled bar first, then the text, then the frame, so that later parts stay
 * on top.
 */
#include "program/driver/textbox.h"

#include "platform/graph.h"
#include "platform/int16.h"
#include "platform/runtime.h"

void graph_text_box(int16_t x, int16_t y, const std::string& text, const TextBoxStyle& style) {
    const std::string t = cut(text, 80);
    // Set before measuring, since textheight and textwidth answer for the current font and size.
    settextstyle(style.font, HORIZ_DIR, style.char_size);
    const Int16 h = Int16::checked(textheight(t));
    // With an 8-pixel "0" and a 40-pixel text, w is 24, leaving 4 pixels free on each side.
    const Int16 w = round16((static_cast<Real80>(textwidth("0")) + textwidth(t)) * 0.5L);
    const Int16 left = Int16(x) - w, right = Int16(x) + w;
    const Int16 top = Int16(y) - h, bottom = Int16(y) + h;

    settextjustify(CENTER_TEXT, CENTER_TEXT);
    setfillstyle(style.fill_pattern, style.fill_colour);
    bar(left, top, right, bottom);

    setcolor(style.text_colour);
    outtextxy(x, y, t);

    if (style.frame_colour > 0) {
        setcolor(style.frame_colour);
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        rectangle(left, top, right, bottom);
    }
}
