// Shared helpers of the graphics library tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "platform/graph.h"
#include "platform/machine.h"

using PixelSet = std::set<std::pair<int, int>>;

// Every non-zero pixel of the framebuffer, as absolute (x, y).
inline PixelSet lit_pixels() {
    const GraphicsState& g = machine().g;
    PixelSet s;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.fb[static_cast<std::size_t>(y * g.width + x)] != 0) s.insert({x, y});
    return s;
}

inline uint8_t fb_at(int x, int y) {
    const GraphicsState& g = machine().g;
    return g.fb[static_cast<std::size_t>(y * g.width + x)];
}

inline std::string test_tmp(const std::string& sub) {
    std::filesystem::path p = std::filesystem::path(OBRAVIK_TEST_TMP) / "graphics" / sub;
    std::filesystem::create_directories(p);
    return p.string();
}

// A 640 x 350, 16-colour screen (VGA adapter, mode VGAMED), as the program uses it.
class Screen : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_machine(Adapter::vga);
        int driver = VGA, mode = VGAMED;
        initgraph(driver, mode, OBRAVIK_DATA_DIR);
        ASSERT_EQ(graphresult(), grOk);
        ASSERT_EQ(getmaxx(), 639);
        ASSERT_EQ(getmaxy(), 349);
    }
    void TearDown() override { reset_machine(); }
};
