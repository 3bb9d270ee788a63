// The built-in font, text sizes and the justification of placed texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graphics_fixture.h"

namespace {

struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

Box ink_box() {
    Box b{1 << 30, 1 << 30, -1, -1};
    for (auto [x, y] : lit_pixels()) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
    }
    return b;
}

TEST(Font, EveryPrintableGlyphHasInk) {
    std::set<std::array<uint8_t, 8>> shapes;
    for (int c = 32; c <= 126; ++c) {
        const uint8_t* g = font8x8_glyph(static_cast<unsigned char>(c));
        std::array<uint8_t, 8> rows{};
        int ink = 0;
        for (int r = 0; r < 8; ++r) {
            rows[static_cast<std::size_t>(r)] = g[r];
            for (int b = 0; b < 8; ++b) ink += (g[r] >> b) & 1;
            // Column 0 and columns 6..7 stay blank: neighbouring characters never touch.
            EXPECT_EQ(g[r] & 0x83, 0) << "glyph " << c << " row " << r;
        }
        if (c == ' ') {
            EXPECT_EQ(ink, 0);
        } else {
            EXPECT_GE(ink, 3) << "glyph " << static_cast<char>(c);
        }
        EXPECT_TRUE(shapes.insert(rows).second) << "glyph " << static_cast<char>(c) << " repeats another";
    }
}

TEST(Font, CapitalsAndDigitsStandOnOneBaseLine) {
    // Row 6 is the base line: every capital and digit reaches it and nothing
    // but descenders, the comma and the underscore goes below it.
    const std::string below = "gjpqy,_";
    for (int c = 33; c <= 126; ++c) {
        const uint8_t* g = font8x8_glyph(static_cast<unsigned char>(c));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            EXPECT_NE(g[6], 0) << static_cast<char>(c);
        }
        if (below.find(static_cast<char>(c)) == std::string::npos) {
            EXPECT_EQ(g[7], 0) << static_cast<char>(c);
        } else {
            EXPECT_NE(g[7], 0) << static_cast<char>(c);
        }
    }
}

TEST(Font, OtherCodesShowABox) {
    for (int c : {0, 1, 31, 127, 200, 255}) {
        const uint8_t* g = font8x8_glyph(static_cast<unsigned char>(c));
        int ink = 0;
        for (int r = 0; r < 8; ++r) ink += g[r] != 0;
        EXPECT_GT(ink, 0) << c;
    }
}

using Text = Screen;

TEST_F(Text, WidthAndHeight) {
    EXPECT_EQ(textwidth("M"), 8);
    EXPECT_EQ(textwidth(" AWARIA DRUKARKI ? "), 152);
    EXPECT_EQ(textwidth(""), 0);
    EXPECT_EQ(textheight("0j"), 8);
    EXPECT_EQ(textheight(""), 8);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    EXPECT_EQ(textwidth(" AWARIA DRUKARKI ? "), 304);
    EXPECT_EQ(textheight("0j"), 16);
    settextstyle(DEFAULT_FONT, VERT_DIR, 3);
    EXPECT_EQ(textwidth("ab"), 48);
    EXPECT_EQ(textheight("ab"), 24);
}

TEST_F(Text, JustificationPlacesTheBox) {
    // "MMM" is 24 x 8; the ink of M covers columns 1..5 and rows 0..6 of its cell,
    // so the ink box of the text is (left + 1, top) to (left + 21, top + 6).
    struct Case {
        int h, v, left, top;
    };
    const int x = 200, y = 100;
    const Case cases[] = {
        {LEFT_TEXT, TOP_TEXT, x, y},
        {LEFT_TEXT, 1, x, y - 4},
        {LEFT_TEXT, BOTTOM_TEXT, x, y - 7},
        {CENTER_TEXT, TOP_TEXT, x - 12, y},
        {CENTER_TEXT, 1, x - 12, y - 4},
        {CENTER_TEXT, BOTTOM_TEXT, x - 12, y - 7},
        {RIGHT_TEXT, TOP_TEXT, x - 23, y},
        {RIGHT_TEXT, 1, x - 23, y - 4},
        {RIGHT_TEXT, BOTTOM_TEXT, x - 23, y - 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "justify " << c.h << "/" << c.v);
        cleardevice();
        settextjustify(c.h, c.v);
        outtextxy(x, y, "MMM");
        EXPECT_EQ(ink_box(), (Box{c.left + 1, c.top, c.left + 21, c.top + 6}));
    }

    // Vertical "MMM" has a box 8 wide and 24 high; the turned M covers columns
    // 0..6 and rows 2..6 of its cell, so the ink box is (left, top + 2) to
    // (left + 6, top + 22).
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    const Case vertical[] = {
        {LEFT_TEXT, TOP_TEXT, x, y},
        {CENTER_TEXT, 1, x - 4, y - 12},
        {RIGHT_TEXT, BOTTOM_TEXT, x - 7, y - 23},
        {RIGHT_TEXT, TOP_TEXT, x - 7, y},
        {LEFT_TEXT, BOTTOM_TEXT, x, y - 23},
    };
    for (const Case& c : vertical) {
        SCOPED_TRACE(::testing::Message() << "vertical, justify " << c.h << "/" << c.v);
        cleardevice();
        settextjustify(c.h, c.v);
        outtextxy(x, y, "MMM");
        EXPECT_EQ(ink_box(), (Box{c.left, c.top + 2, c.left + 6, c.top + 22}));
    }
}

TEST_F(Text, CentreRoundsDownHalfTheSize) {
    // Size 3: "MMM" is 72 x 24; centred it starts 36 left and 12 above the point,
    // and an odd point keeps the exact offsets.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
    settextjustify(CENTER_TEXT, 1);
    outtextxy(301, 151, "MMM");
    EXPECT_EQ(ink_box(), (Box{301 - 36 + 3, 151 - 12, 301 - 36 + 3 * 21 + 2, 151 - 12 + 3 * 7 - 1}));
}

TEST_F(Text, TheDialogMessageEndsOnItsPoint) {
    // The printer dialog writes right/bottom at (xr, yb): the text box's last
    // column is xr and its last row is yb.
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    outtextxy(607, 262, " AWARIA DRUKARKI ? ");
    const Box b = ink_box();
    EXPECT_EQ(b.x1, 607 - 151 + 8 + 1);
    EXPECT_EQ(b.x2, 607 - 8 - 8 + 6);
    EXPECT_EQ(b.y1, 262 - 7);
    EXPECT_EQ(b.y2, 262 - 1);  // capitals end on row 6 of the cell
    cleardevice();
    outtextxy(607, 262, "MjM");
    EXPECT_EQ(ink_box(), (Box{607 - 23 + 1, 262 - 7, 607 - 2, 262}));
}

TEST_F(Text, GlyphPixelsAndScaling) {
    setcolor(11);
    outtextxy(40, 30, "A");
    const uint8_t* g = font8x8_glyph('A');
    PixelSet expect;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if ((g[r] >> (7 - c)) & 1) expect.insert({40 + c, 30 + r});
    EXPECT_EQ(lit_pixels(), expect);
    EXPECT_EQ(fb_at(expect.begin()->first, expect.begin()->second), 11);

    cleardevice();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtextxy(40, 30, "A");
    PixelSet big;
    for (auto [x, y] : expect)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) big.insert({40 + (x - 40) * 2 + a, 30 + (y - 30) * 2 + b});
    EXPECT_EQ(lit_pixels(), big);
}

TEST_F(Text, VerticalTextRunsUpwards) {
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    outtextxy(100, 200, "L");
    // L turned counter-clockwise: its stem (column 1) lies along row 6 of the
    // box, its foot (row 6) along the box's column 6.
    const uint8_t* g = font8x8_glyph('L');
    PixelSet expect;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if ((g[r] >> (7 - c)) & 1) expect.insert({100 + r, 193 + 7 - c});
    EXPECT_EQ(lit_pixels(), expect);

    // The first character is the lowest one.
    cleardevice();
    outtextxy(100, 200, "L ");
    EXPECT_EQ(lit_pixels(), expect);
    cleardevice();
    outtextxy(100, 200, " L");
    PixelSet up;
    for (auto [x, y] : expect) up.insert({x, y - 8});
    EXPECT_EQ(lit_pixels(), up);
}

TEST_F(Text, ClippedPixelByPixel) {
    setviewport(0, 0, 99, 100, true);
    outtextxy(96, 10, "MM");
    const Box b = ink_box();
    EXPECT_EQ(b.x1, 97);
    EXPECT_EQ(b.x2, 99);  // the first M is cut inside its cell, the second is gone
    cleardevice();
    outtextxy(-3, -2, "M");
    EXPECT_EQ(ink_box(), (Box{0, 0, 2, 4}));
}

TEST_F(Text, OutTextMovesTheCurrentPoint) {
    moveto(10, 20);
    outtext("abc");
    EXPECT_EQ(getx(), 34);
    EXPECT_EQ(gety(), 20);
    outtext("d");
    EXPECT_EQ(getx(), 42);
    EXPECT_TRUE(lit_pixels().count({34 + 1, 20 + 2}) || !lit_pixels().empty());
    settextjustify(CENTER_TEXT, TOP_TEXT);
    outtext("xyz");
    EXPECT_EQ(getx(), 42);  // only left-justified text moves it
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    cleardevice();
    moveto(50, 100);
    outtext("ab");
    EXPECT_EQ(getx(), 50);
    EXPECT_EQ(gety(), 84);
    // The next vertical text continues right above the first one.
    outtext("cd");
    const PixelSet chained = lit_pixels();
    cleardevice();
    outtextxy(50, 100, "abcd");
    EXPECT_EQ(lit_pixels(), chained);
}

}  // namespace
