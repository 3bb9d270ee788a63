// The window's font over the whole of code page 437: every character has a
// shape of its own, so that double and single frame lines, the shades and
// the look-alike letters stay apart on screen.
#include <gtest/gtest.h>

#ifdef OBRAVIK_HAVE_SDL
#include <cstring>
#include <string>

#include "hosts/text_screen/text_render.h"
#include "hosts/shared/cp437.h"

namespace {

bool blank(int c) {
    return c == 0x00 || c == 0x20 || c == 0xFF;
}

std::string picture(int c) {
    std::string s;
    for (int r = 0; r < 16; ++r) {
        for (int b = 7; b >= 0; --b) s += (glyph_rows(static_cast<uint8_t>(c))[r] >> b) & 1 ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(WindowFont, EveryCodePageCharacterHasItsOwnShape) {
    int same = 0;
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b) {
            // NUL, space and the no-break space are all blank on the PC as well.
            if (blank(a) && blank(b)) continue;
            if (cp437_unicode[a] == cp437_unicode[b]) continue;
            if (std::memcmp(glyph_rows(static_cast<uint8_t>(a)), glyph_rows(static_cast<uint8_t>(b)), 16) ==
                0) {
                ++same;
                ADD_FAILURE() << std::hex << "0x" << a << " and 0x" << b << " look the same:\n" << picture(a);
            }
        }
    EXPECT_EQ(same, 0);
}

TEST(WindowFont, DoubleFrameLinesAreDouble) {
    // A vertical double line crosses the middle row with two strokes, a single one with one.
    auto strokes = [](int c, int row) {
        uint8_t bits = glyph_rows(static_cast<uint8_t>(c))[row];
        int n = 0;
        for (int b = 7; b >= 0; --b)
            if (((bits >> b) & 1) && (b == 7 || !((bits >> (b + 1)) & 1))) ++n;
        return n;
    };
    EXPECT_EQ(strokes(0xB3, 8), 1);  // │
    EXPECT_EQ(strokes(0xBA, 8), 2);  // ║
    // A horizontal double line has two rows of ink in column 0, a single one has one.
    auto rows_in_column = [](int c, int bit) {
        int n = 0;
        for (int r = 0; r < 16; ++r) n += (glyph_rows(static_cast<uint8_t>(c))[r] >> bit) & 1;
        return n;
    };
    EXPECT_GT(rows_in_column(0xC4, 7), 0);
    EXPECT_GT(rows_in_column(0xCD, 7), rows_in_column(0xC4, 7));  // ═ against ─
    EXPECT_GT(rows_in_column(0xC9, 0), rows_in_column(0xDA, 0));  // ╔ against ┌
}

}  // namespace
#endif
