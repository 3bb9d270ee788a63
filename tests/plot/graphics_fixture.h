// Tests of the plotting layer draw on the emulated VGA at 640 x 350.
#pragma once

#include <gtest/gtest.h>

#include "platform/graph.h"
#include "platform/machine.h"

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

    // The pixel at absolute screen coordinates, whatever the viewport.
    static unsigned pixel(int x, int y) { return machine().g.fb[y * machine().g.width + x]; }
    // Number of pixels of the colour in the rectangle (absolute coordinates).
    static int count(int x1, int y1, int x2, int y2, unsigned colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += machine().g.fb[y * machine().g.width + x] == colour;
        return n;
    }
};
