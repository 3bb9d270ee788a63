// Tests of the plotting layer draw on the emulated VGA at 640 x 350.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/graph.h"
#include "platform/machine.h"

namespace plot_test {

// The pixel at absolute screen coordinates, whatever the viewport.
inline unsigned pixel(int x, int y) {
    return machine().g.fb[y * machine().g.width + x];
}

// Number of pixels of the colour in the rectangle (absolute coordinates).
inline int count(int x1, int y1, int x2, int y2, unsigned colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
    return n;
}

// Reads n characters of the 8x8 font drawn in colour with their top-left
// cell corner at (x, y); '?' for a cell that is no character.
inline std::string read_text(int x, int y, int n, unsigned colour) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        char found = '?';
        for (int c = 32; c < 127 && found == '?'; ++c) {
            const uint8_t* glyph = font8x8_glyph(static_cast<unsigned char>(c));
            bool same = true;
            for (int r = 0; r < 8 && same; ++r)
                for (int b = 0; b < 8 && same; ++b)
                    same = ((glyph[r] >> (7 - b)) & 1) == (pixel(x + 8 * i + b, y + r) == colour);
            if (same) found = static_cast<char>(c);
        }
        s += found;
    }
    return s;
}

}  // namespace plot_test

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_machine();
        int driver = DETECT, mode = 0;
        initgraph(driver, mode, OBRAVIK_DATA_DIR);
        ASSERT_EQ(graphresult(), grOk);
        setgraphmode(VGAMED);
        ASSERT_EQ(getmaxx(), 639);
        ASSERT_EQ(getmaxy(), 349);
        setbkcolor(0);
    }
    void TearDown() override { closegraph(); }

    static unsigned pixel(int x, int y) { return plot_test::pixel(x, y); }
    static int count(int x1, int y1, int x2, int y2, unsigned colour) {
        return plot_test::count(x1, y1, x2, y2, colour);
    }
};
