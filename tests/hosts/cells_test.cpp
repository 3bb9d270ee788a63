// The terminal's cell renderer: only changed cells are written, with the
// SGR of the terminal's colour depth.
#include "hosts/terminal/cells.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "hosts/terminal/term_graphics.h"
#include "platform/machine.h"

namespace {

std::array<uint8_t, 4000> screen(uint8_t attr) {
    std::array<uint8_t, 4000> t{};
    for (std::size_t i = 0; i < t.size(); i += 2) {
        t[i] = ' ';
        t[i + 1] = attr;
    }
    return t;
}

int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

TEST(Cells, PcColoursToAnsiOrder) {
    // blue, cyan, red and brown change places; the rest keep theirs
    const uint8_t expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pc_to_ansi[i], expected[i]) << i;
    ShownCell c;
    c.fg = 14;  // yellow
    c.bg = 1;   // blue
    EXPECT_EQ(sgr_for(c, ColourDepth::ansi16), "\x1b[0;93;44m");
    EXPECT_EQ(sgr_for(c, ColourDepth::truecolor), "\x1b[0;38;2;255;255;85;48;2;0;0;170m");
    c.fg = 6;  // brown
    c.bg = 4;  // red
    EXPECT_EQ(sgr_for(c, ColourDepth::ansi16), "\x1b[0;33;41m");
    EXPECT_EQ(sgr_for(c, ColourDepth::truecolor), "\x1b[0;38;2;170;85;0;48;2;170;0;0m");
}

TEST(Cells, OnlyChangedCellsAreWritten) {
    auto t = screen(0x1F);
    CellGrid grid;
    std::string first = render_cells(t.data(), 3, true, grid, ColourDepth::ansi16);
    EXPECT_EQ(count(first, " "), 2000);  // every cell the first time
    EXPECT_TRUE(render_cells(t.data(), 3, true, grid, ColourDepth::ansi16).empty());

    // Two neighbouring cells and one far away.
    t[(2 * 80 + 10) * 2] = 'O';
    t[(2 * 80 + 11) * 2] = 'K';
    t[(24 * 80 + 79) * 2] = 0xC9;  // ╔
    t[(24 * 80 + 79) * 2 + 1] = 0x4E;
    std::string upd = render_cells(t.data(), 3, true, grid, ColourDepth::ansi16);
    EXPECT_EQ(upd, "\x1b[3;11H\x1b[0;97;44mOK\x1b[25;80H\x1b[0;93;41m\xe2\x95\x94\x1b[0m");
    EXPECT_TRUE(render_cells(t.data(), 3, true, grid, ColourDepth::ansi16).empty());
}

TEST(Cells, TruecolorSgrForAChange) {
    auto t = screen(0x07);
    CellGrid grid;
    render_cells(t.data(), 3, true, grid, ColourDepth::truecolor);
    t[0] = 'A';
    t[1] = 0x3E;  // yellow on cyan
    EXPECT_EQ(render_cells(t.data(), 3, true, grid, ColourDepth::truecolor),
              "\x1b[1;1H\x1b[0;38;2;255;255;85;48;2;0;170;170mA\x1b[0m");
}

TEST(Cells, BlinkRedrawsOnlyBlinkingCells) {
    auto t = screen(0x17);
    t[(5 * 80 + 3) * 2] = 'B';
    t[(5 * 80 + 3) * 2 + 1] = 0x9E;  // blinking yellow on blue
    t[(6 * 80 + 3) * 2] = 'S';
    CellGrid grid;
    std::string on = render_cells(t.data(), 3, true, grid, ColourDepth::ansi16);
    EXPECT_NE(on.find('B'), std::string::npos);
    std::string off = render_cells(t.data(), 3, false, grid, ColourDepth::ansi16);
    EXPECT_EQ(off, "\x1b[6;4H\x1b[0;34;44m \x1b[0m");  // the character hidden in its background
    std::string back = render_cells(t.data(), 3, true, grid, ColourDepth::ansi16);
    EXPECT_EQ(back, "\x1b[6;4H\x1b[0;93;44mB\x1b[0m");
}

TEST(Cells, ControlRangeAndMonochrome) {
    auto t = screen(0x07);
    t[0] = 0x01;  // ☺
    t[2] = 0x10;  // ►
    t[3] = 0x70;  // reverse video
    t[4] = 'U';
    t[5] = 0x01;  // underlined on a monochrome display
    t[6] = 'H';
    t[7] = 0x0F;  // bright
    CellGrid grid;
    std::string out = render_cells(t.data(), 7, true, grid, ColourDepth::mono);
    EXPECT_NE(out.find("\x1b[0m\xe2\x98\xba"), std::string::npos);
    EXPECT_NE(out.find("\x1b[0;7m\xe2\x96\xba"), std::string::npos);
    EXPECT_NE(out.find("\x1b[0;4mU"), std::string::npos);
    EXPECT_NE(out.find("\x1b[0;1mH"), std::string::npos);
}

TEST(TermGraphics, PictureBoxIsFourByThreeAndCentred) {
    TermGeometry g;  // 80x25, cell size unknown (8x16 assumed)
    PictureBox b = picture_box(g, GraphicsProtocol::symbols);
    EXPECT_EQ(b.rows, 25);
    EXPECT_EQ(b.cols, 67);
    EXPECT_EQ(b.left, 7);
    EXPECT_EQ(b.top, 1);
    g.cols = 200;
    g.rows = 50;
    g.cell_w = 10;
    g.cell_h = 20;
    b = picture_box(g, GraphicsProtocol::kitty);
    EXPECT_EQ(b.pixel_h, 50 * 20);
    EXPECT_EQ(b.pixel_w, 50 * 20 * 4 / 3);
}

// A sixel picture stays within the largest graphic the terminal takes (xterm
// drops a larger one and shows nothing); without an answer, 1000 x 1000.
TEST(TermGraphics, SixelPictureKeepsWithinTheTerminalsLargestGraphic) {
    struct Case {
        int cols, rows, max_w, max_h;
        int want_w, want_h;
    } cases[] = {
        {200, 50, 0, 0, 1000, 750},        // not told: 1000 x 1000
        {200, 50, 4096, 4096, 1306, 980},  // told a large one: the cells limit (the last line kept free)
        {200, 50, 800, 480, 640, 480},     // told a small one: 4:3 inside it
        {80, 25, 0, 0, 640, 480},          // a small terminal: its cells limit
    };
    for (const Case& c : cases) {
        TermGeometry g;
        g.cols = c.cols;
        g.rows = c.rows;
        g.cell_w = c.cols == 80 ? 8 : 10;
        g.cell_h = c.cols == 80 ? 20 : 20;
        g.sixel_max_w = c.max_w;
        g.sixel_max_h = c.max_h;
        PictureBox b = picture_box(g, GraphicsProtocol::sixel);
        EXPECT_EQ(b.pixel_w, c.want_w) << c.cols << "x" << c.rows << " max " << c.max_w;
        EXPECT_EQ(b.pixel_h, c.want_h) << c.cols << "x" << c.rows << " max " << c.max_w;
        EXPECT_LE(b.top + b.rows - 1, c.rows - 1);  // never on the last line: it would scroll
        EXPECT_EQ(b.left, 1 + (c.cols - b.cols) / 2);
    }
}

TEST(TermGraphics, Base64AndNearestScaling) {
    const unsigned char d[] = {'M', 'a', 'n', 'M', 'a'};
    EXPECT_EQ(base64(d, 3), "TWFu");
    EXPECT_EQ(base64(d, 5), "TWFuTWE=");
    EXPECT_EQ(base64(d, 4), "TWFuTQ==");
    IndexedImage img;
    img.width = 2;
    img.height = 2;
    img.pixels = {1, 2, 3, 4};
    img.palette = {0, 1, 2, 3, 4};
    IndexedImage s = scale_nearest(img, 4, 3);
    EXPECT_EQ(s.pixels, (std::vector<uint8_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(s.palette, img.palette);
}

}  // namespace
