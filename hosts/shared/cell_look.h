// How a text-screen attribute looks on the display: the 16 colours in the
// colour modes, the rules of the monochrome display in mode 7.
#pragma once

#include <cstdint>

struct CellLook {
    uint8_t fg, bg;  // PC colours 0..15 (background 0..7)
    bool underline;  // monochrome: attribute x1 / x9
    bool blink;      // bit 7: the foreground blinks
};

inline CellLook cell_look(uint8_t attr, uint8_t video_mode) {
    CellLook l{};
    l.blink = attr & 0x80;
    if (video_mode != 7) {
        l.fg = attr & 0x0F;
        l.bg = (attr >> 4) & 0x07;
        l.underline = false;
        return l;
    }
    // Monochrome display: black on black, reverse video, bright and underlined.
    const uint8_t low = attr & 0x77;
    if (low == 0x00) {
        l.fg = 0;
        l.bg = 0;
    } else if (low == 0x70) {
        l.fg = 0;
        l.bg = 7;
    } else {
        l.fg = (attr & 0x08) ? 15 : 7;
        l.bg = 0;
    }
    l.underline = (attr & 0x07) == 0x01 && (attr & 0x70) == 0;
    return l;
}
