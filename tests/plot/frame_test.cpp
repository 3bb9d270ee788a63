// The plot frame on the 640 x 350 screen: area, grid, labels, axes, titles
// and the rectangle it returns.
#include "program/plot/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_fixture.h"

namespace {

// Grey area, white frame and labels, yellow axes, green grid, solid frame of normal width.
constexpr PlotLook test_colours{
    .background = 8, .frame = 15, .axis = 14, .grid = 2, .line_width = 1, .line_style = 0};
const FramePlacement result_placement{0.01L, 0.65L, 0.99L, 0.2L};

}  // namespace

class FrameTest : public GraphicsTest {
  protected:
    PlotViewport view{0, 0, 0, 0, false};
    void draw(const RegionWindow& window, const std::string& y_title = " Im",
              const FramePlacement& placement = result_placement) {
        draw_plot_frame(placement, window, test_colours, view, "Re ", y_title);
    }
    // Columns (rows) in which every pixel from a to b is of the colour.
    static std::vector<int> full_columns(int y_a, int y_b, int x_a, int x_b, unsigned colour) {
        std::vector<int> out;
        for (int x = x_a; x <= x_b; ++x)
            if (count(x, y_a, x, y_b, colour) == y_b - y_a + 1) out.push_back(x);
        return out;
    }
    static std::vector<int> full_rows(int x_a, int x_b, int y_a, int y_b, unsigned colour) {
        std::vector<int> out;
        for (int y = y_a; y <= y_b; ++y)
            if (count(x_a, y, x_b, y, colour) == x_b - x_a + 1) out.push_back(y);
        return out;
    }
};

TEST_F(FrameTest, AreaAndOuterFrameOfTheResultScreen) {
    draw(RegionWindow{-2, 2, -2, 2});
    // x1 = 6, x2 = 415, y1 = 70, y2 = 346 before the label margins.
    for (int y : {70, 200, 346}) {
        EXPECT_EQ(pixel(6, y), 15u) << y;
        EXPECT_EQ(pixel(415, y), 15u) << y;
        EXPECT_EQ(pixel(5, y), 0u) << y;
        EXPECT_EQ(pixel(416, y), 0u) << y;
    }
    for (int x : {6, 100, 415}) {
        EXPECT_EQ(pixel(x, 70), 15u) << x;
        EXPECT_EQ(pixel(x, 346), 15u) << x;
        EXPECT_EQ(pixel(x, 69), 0u) << x;
        EXPECT_EQ(pixel(x, 347), 0u) << x;
    }
    EXPECT_EQ(pixel(8, 72), 8u);  // the area's background
    EXPECT_EQ(pixel(413, 344), 8u);
}

TEST_F(FrameTest, GridAxesAndTheReturnedRectangle) {
    draw(RegionWindow{-2, 2, -2, 2});
    // Labels -1.8 .. 1.8 (four characters): x1 = 6 + 32 + 6, x2 = 415 - 3,
    // y1 = 70 + 3, y2 = 346 - 14, one row of X labels.
    // The window -2..2 lies inside the widened -2.04..2.04.
    EXPECT_EQ(view.x1, 48);
    EXPECT_EQ(view.y1, 76);
    EXPECT_EQ(view.x2, 408);
    EXPECT_EQ(view.y2, 329);
    EXPECT_FALSE(view.clip);

    // First grid line of each axis solid in field 2 (the ticks -1.8), the others dotted in field 3.
    EXPECT_EQ(full_rows(67, 119, 73, 332, 14), (std::vector<int>{201, 202, 203, 317}));
    EXPECT_EQ(full_columns(73, 332, 44, 412, 14), (std::vector<int>{66, 227, 228, 229}));
    const int dotted_on = count(67, 279, 119, 279, 2), dotted_off = count(67, 279, 119, 279, 8);
    EXPECT_GT(dotted_on, 10);
    EXPECT_GT(dotted_off, 10);
    EXPECT_EQ(dotted_on + dotted_off, 119 - 67 + 1);
    EXPECT_GT(count(120, 80, 120, 190, 2), 20);
    EXPECT_GT(count(120, 80, 120, 190, 8), 20);
    EXPECT_EQ(count(120, 80, 120, 190, 2) + count(120, 80, 120, 190, 8), 111);

    // Arrowheads at the top of the vertical axis and the right end of the horizontal one.
    EXPECT_EQ(pixel(225, 79), 14u);
    EXPECT_EQ(pixel(231, 79), 14u);
    EXPECT_EQ(pixel(406, 199), 14u);
    EXPECT_EQ(pixel(406, 205), 14u);

    // Labels: Y right-aligned at x1 - 3, X below the area; titles in field 2.
    EXPECT_GT(count(9, 313, 40, 321, 15), 0);  // "-1.8" at the first horizontal grid line
    EXPECT_EQ(count(42, 74, 43, 331, 15), 0);
    EXPECT_GT(count(68, 335, 99, 342, 15), 0);    // "-1.8" under the first vertical grid line
    EXPECT_GT(count(234, 76, 257, 83, 14), 0);    // " Im" right of the vertical axis
    EXPECT_GT(count(386, 207, 409, 214, 14), 0);  // "Re " under the horizontal axis, ending at x2 - 2
}

TEST_F(FrameTest, NoAxesWhenTheRangeLeavesOutZero) {
    draw(RegionWindow{1, 5, 1, 5});
    // Only the first grid lines are solid: no axis, no arrowhead.
    const auto columns = full_columns(view.y1, view.y2, view.x1, view.x2, 14);
    const auto rows = full_rows(view.x1, view.x2, view.y1, view.y2, 14);
    EXPECT_EQ(columns.size(), 1u);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(FrameTest, TheYTitleIsCutToFiveCharacters) {
    draw(RegionWindow{-2, 2, -2, 2}, "ABCDEFG");
    EXPECT_GT(count(234, 76, 273, 83, 14), 0);
    EXPECT_EQ(count(274, 76, 300, 83, 14), 0);
}

using plot_test::read_text;

TEST_F(FrameTest, CrowdedYLabelsAreLeftOut) {
    // A low area (y 105 .. 157, the ticks from 108 to 143): the ticks -1.8 .. 1.8 lie about 6 pixels apart.
    draw(RegionWindow{-2, 2, -2, 2}, " Im", FramePlacement{0.01L, 0.65L, 0.45L, 0.3L});
    EXPECT_EQ(view.y1, 108);
    EXPECT_EQ(view.y2, 143);
    // The lowest label is always written; -1.2 is too close to it, -0.6 is not;
    // 1.8 would stick out above the area.
    EXPECT_EQ(read_text(10, 137, 4, 15), "-1.8");  // centred on y = 141
    EXPECT_EQ(read_text(10, 127, 4, 15), "-0.6");  // y = 131
    EXPECT_EQ(read_text(18, 116, 3, 15), "0.6");   // y = 120
    for (int y = 106; y <= 156; ++y) {
        if (count(9, y, 41, y, 15) == 0) continue;
        const bool in_a_label = (y >= 116 && y <= 123) || (y >= 127 && y <= 134) || (y >= 137 && y <= 144);
        EXPECT_TRUE(in_a_label) << y;
    }
}

TEST_F(FrameTest, CrowdedXLabelsTakeASecondRowOrAreLeftOut) {
    // A narrow area (x 6 .. 192): the labels -1800 .. 1800 lie 21 pixels apart.
    draw(RegionWindow{-2000, 2000, -2, 2}, " Im", FramePlacement{0.01L, 0.3L, 0.99L, 0.2L});
    // Room for two rows of labels: y2 = 346 - 14 - 11.
    EXPECT_EQ(view.x1, 45);
    EXPECT_EQ(view.y2, 319);
    EXPECT_EQ(read_text(55, 324, 5, 15), "-1800");  // first row
    EXPECT_EQ(read_text(76, 333, 5, 15), "-1200");  // second row
    EXPECT_EQ(read_text(118, 324, 1, 15), "0");     // -600 overlaps both rows and is left out
    EXPECT_EQ(read_text(140, 324, 3, 15), "600");
    // 1200 and 1800 would reach x2 = 189.
    EXPECT_EQ(count(166, 322, 190, 345, 15), 0);
}

namespace {

// Where the frame should write one axis title: justification and point.
struct TitleAt {
    int h, v, x, y;
};

}  // namespace

TEST_F(FrameTest, AxisTitlesFollowTheAxesOrTheFirstLabels) {
    // The same frame without titles, with the titles then written by hand at
    // the expected points, gives the same screen.
    struct Case {
        const char* name;
        RegionWindow window;
        FramePlacement placement;
        TitleAt y_title, x_title;
    };
    const Case cases[] = {
        // Both axes with room: " Im" right of the axis, "Re " below it (x1 44, x2 412, ax 228, ay 202).
        {"room",
         {-2, 2, -2, 2},
         result_placement,
         {LEFT_TEXT, TOP_TEXT, 234, 76},
         {RIGHT_TEXT, TOP_TEXT, 410, 207}},
        // The vertical axis near x2 (ax 400): " Im" ends left of it.
        {"axis at the right",
         {-4, 0.1L, -2, 2},
         result_placement,
         {RIGHT_TEXT, TOP_TEXT, 394, 76},
         {RIGHT_TEXT, TOP_TEXT, 410, 207}},
        // The horizontal axis near y2 (ay 323, x1 36): "Re " above it.
        {"axis at the bottom",
         {-2, 2, -0.1L, 4},
         result_placement,
         {LEFT_TEXT, TOP_TEXT, 230, 76},
         {RIGHT_TEXT, BOTTOM_TEXT, 410, 318}},
        // A low area (y1 73, y2 91, ay 82): no room on either side, "Re " stands on the lowest Y tick (90).
        {"low area",
         {-2, 2, -2, 2},
         FramePlacement{0.01L, 0.65L, 0.3L, 0.2L},
         {LEFT_TEXT, TOP_TEXT, 234, 76},
         {RIGHT_TEXT, BOTTOM_TEXT, 410, 90}},
        // No axes (x1 36): " Im" after the first X tick (58), "Re " near the bottom (the lowest Y tick at
        // 317).
        {"no axes",
         {1, 5, 1, 5},
         result_placement,
         {LEFT_TEXT, TOP_TEXT, 61, 76},
         {RIGHT_TEXT, BOTTOM_TEXT, 410, 328}},
        // No horizontal axis and the lowest Y tick close to y2 (329): "Re " stands just above it.
        {"low first tick",
         {-2, 2, 0.6L, 4.6L},
         result_placement,
         {LEFT_TEXT, TOP_TEXT, 230, 76},
         {RIGHT_TEXT, BOTTOM_TEXT, 410, 327}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleardevice();
        draw_plot_frame(c.placement, c.window, test_colours, view, "Re ", " Im");
        const ScreenMemory with_titles = machine().g.fb;

        cleardevice();
        draw_plot_frame(c.placement, c.window, test_colours, view, "", "");
        setcolor(14);
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        settextjustify(c.y_title.h, c.y_title.v);
        outtextxy(c.y_title.x, c.y_title.y, " Im");
        settextjustify(c.x_title.h, c.x_title.v);
        outtextxy(c.x_title.x, c.x_title.y, "Re ");
        EXPECT_TRUE(machine().g.fb == with_titles);
    }
}
