#include "program/driver/textbox.h"

#include "platform/graph.h"
#include "platform/runtime.h"

void graph_text_box(int16_t x, int16_t y, const std::string& text, const TextBoxStyle& style) {
    const std::string t = cut(text, 80);
    settextstyle(style.font, HORIZ_DIR, style.char_size);
    const int16_t h = ck16(textheight(t));
    const int16_t w = round16((static_cast<Real80>(textwidth("0")) + textwidth(t)) * 0.5L);
    const int16_t left = sub16(x, w), right = add16(x, w);
    const int16_t top = sub16(y, h), bottom = add16(y, h);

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
