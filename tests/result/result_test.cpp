// The graphics text box and the result screen on the emulated VGA at 640 x 350.
#include "program/driver/result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/report.h"
#include "core/result_panel.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "program/driver/textbox.h"
#include "program/plot/frame.h"
#include "program/plot/plot_state.h"
#include "program/plot/tracer.h"
#include "services/png.h"
#include "tests/plot/graphics_fixture.h"

using plot_test::count;
using plot_test::pixel;
using plot_test::read_text;

namespace {

// Reads a line of the ranges panel: the 10-character label ending on the
// centre line 527, then n characters of the value starting there.
std::string panel_line(int y, int n) {
    return read_text(527 - 80 + 1, y, 10, 0) + read_text(527, y, n, 0);
}

// Rows from y1 to y2 in which some pixel between x1 and x2 is of the colour.
std::vector<int> rows_with(int x1, int x2, int y1, int y2, unsigned colour) {
    std::vector<int> rows;
    for (int y = y1; y <= y2; ++y)
        if (count(x1, y, x2, y, colour) > 0) rows.push_back(y);
    return rows;
}

}  // namespace

class ResultScreenTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The colour look of the main driver.
        plot_state.plot_colours =
            PlotLook{.background = 0, .frame = 15, .axis = 14, .grid = 2, .line_width = 1, .line_style = 0};
        result_state.title_fill = 1;
        result_state.axis_band_colour = 12;
        result_state.axis_band_thickness = 3;
    }

    static void draw(Real80 p) {
        current_region = classify_region(p);
        draw_result_screen(current_region);
    }
};

TEST_F(ResultScreenTest, TextBoxIsOneCharacterWiderThanItsText) {
    graph_text_box(320, 100, "  D - druk ekranu  ", {.text_colour = 0, .fill_colour = 7, .frame_colour = 15});
    // 19 characters of 8 pixels: 160 wide, 16 high, framed in colour 15.
    for (auto [x, y] : {std::pair{240, 92}, {400, 92}, {240, 108}, {400, 108}, {320, 92}, {240, 100}})
        EXPECT_EQ(pixel(x, y), 15u) << x << "," << y;
    EXPECT_EQ(pixel(239, 100), 0u);
    EXPECT_EQ(pixel(401, 100), 0u);
    EXPECT_EQ(pixel(320, 91), 0u);
    EXPECT_EQ(pixel(320, 109), 0u);
    EXPECT_EQ(pixel(241, 93), 7u);
    EXPECT_EQ(count(241, 93, 399, 107, 7) + count(241, 93, 399, 107, 0), 159 * 15);
    EXPECT_EQ(read_text(244, 96, 19, 0), "  D - druk ekranu  ");

    // Frame colour 0: no frame, the fill reaches the edge.
    cleardevice();
    graph_text_box(320, 100, "  D - druk ekranu  ", {.text_colour = 0, .fill_colour = 7, .frame_colour = 0});
    EXPECT_EQ(pixel(240, 92), 7u);
    EXPECT_EQ(pixel(400, 108), 7u);
    EXPECT_EQ(count(0, 0, 639, 349, 15), 0);
    EXPECT_EQ(read_text(244, 96, 19, 0), "  D - druk ekranu  ");
}

TEST_F(ResultScreenTest, TextBoxCutsTheTextTo80Characters) {
    const std::string text(100, 'x');
    graph_text_box(320, 100, text, {.text_colour = 15, .fill_colour = 1, .frame_colour = 0});
    // 80 characters: a half-width of (8 + 640) / 2 = 324 reaches past both screen edges.
    EXPECT_EQ(pixel(0, 100), 1u);
    EXPECT_EQ(read_text(0, 96, 1, 15), "x");
}

TEST_F(ResultScreenTest, LayoutWithOneInterval) {
    draw(0.3L);
    EXPECT_EQ(result_state.headline_x, 320);
    EXPECT_EQ(result_state.headline_y, 16);
    EXPECT_EQ(result_state.headline_y + result_state.headline_dy, 40);
    EXPECT_EQ(result_state.ranges_title_x, 527);
    EXPECT_EQ(result_state.ranges_title_y, 80);
    EXPECT_EQ(result_state.keys_title_x, 527);
    EXPECT_EQ(result_state.keys_title_y, 198);
    EXPECT_EQ(result_state.esc_box_x, 527);
    EXPECT_EQ(result_state.esc_box_y, 263);
    EXPECT_TRUE(result_state.plot_view.clip);
    EXPECT_EQ(result_state.p_text, "0.3000000");

    // The frame around the screen.
    EXPECT_EQ(pixel(0, 0), 15u);
    EXPECT_EQ(pixel(639, 349), 15u);
    EXPECT_EQ(pixel(639, 200), 15u);

    // Headlines: text 15 on blue in frames of colour 15.
    const std::string first = region_title(1) + "0.3000000";
    const int half = static_cast<int>(first.size()) * 4;
    EXPECT_EQ(read_text(320 - half, 12, static_cast<int>(first.size()), 15), first);
    EXPECT_EQ(read_text(320 - 52, 36, 13, 15), "OBSZAR SPOJNY");
    EXPECT_EQ(pixel(320 - half - 4, 8), 15u);
    EXPECT_EQ(pixel(320 - half - 3, 9), 1u);
    EXPECT_EQ(read_text(527 - 28, 76, 7, 15), "ZAKRESY");
    EXPECT_EQ(read_text(527 - 32, 194, 8, 15), "KLAWISZE");

    // The grey bar from (423, 98) to (631, 158).
    EXPECT_EQ(pixel(423, 98), 7u);
    EXPECT_EQ(pixel(631, 158), 7u);
    EXPECT_EQ(pixel(422, 120), 0u);
    EXPECT_EQ(pixel(632, 120), 0u);
    EXPECT_EQ(pixel(500, 97), 0u);
    EXPECT_EQ(pixel(500, 159), 0u);

    // The label lines, labels ending and values starting at the centre line 527.
    EXPECT_EQ(panel_line(108, 10), "Re_min  = -3.3333333");
    EXPECT_EQ(panel_line(118, 10), "Re_max  =  0.0000000");
    EXPECT_EQ(panel_line(138, 9), "Im_max  = 1.9720266");
    for (int y : rows_with(423, 631, 98, 158, 0)) {
        const bool on_a_line = (y >= 108 && y < 116) || (y >= 118 && y < 126) || (y >= 138 && y < 146);
        EXPECT_TRUE(on_a_line) << y;
    }

    // Three key boxes, 160 x 16, grey without a visible frame.
    const char* keys[] = {"  D - druk ekranu  ", "  N - nowe dane    ", "Esc - koniec obl.  "};
    int y = 223;
    for (const char* k : keys) {
        EXPECT_EQ(pixel(447, y - 8), 7u) << y;
        EXPECT_EQ(pixel(607, y + 8), 7u) << y;
        EXPECT_EQ(pixel(446, y), 0u) << y;
        EXPECT_EQ(pixel(608, y), 0u) << y;
        EXPECT_EQ(pixel(527, y - 9), 0u) << y;
        EXPECT_EQ(pixel(527, y + 9), 0u) << y;
        EXPECT_EQ(read_text(451, y - 4, 19, 0), k) << y;
        y += 20;
    }
}

TEST_F(ResultScreenTest, LayoutWithTwoIntervals) {
    draw(0.1L);
    EXPECT_EQ(result_state.ranges_title_y, 80);
    EXPECT_EQ(result_state.keys_title_y, 228);
    EXPECT_EQ(result_state.esc_box_y, 293);
    EXPECT_EQ(pixel(631, 188), 7u);
    EXPECT_EQ(pixel(631, 189), 0u);
    EXPECT_EQ(panel_line(108, 10), "Re_min1 = -2.7639320");
    EXPECT_EQ(panel_line(118, 10), "Re_max1 =  0.0000000");
    EXPECT_EQ(panel_line(138, 11), "Re_min2 = -10.0000000");
    EXPECT_EQ(panel_line(148, 11), "Re_max2 =  -7.2360680");
    EXPECT_EQ(panel_line(168, 9), "Im_max  = 1.2906096");
    EXPECT_EQ(read_text(320 - 76, 36, 19, 15), "OBIE CZESCI OBSZARU");
    for (int y : {253, 273, 293}) {
        EXPECT_EQ(pixel(447, y - 8), 7u) << y;
        EXPECT_EQ(pixel(607, y + 8), 7u) << y;
    }
}

TEST_F(ResultScreenTest, PanelShowsTheExtentOfAWideRegion) {
    draw(0.6L);
    EXPECT_EQ(panel_line(108, 10), "Re_min  = -1.6784876");
    EXPECT_EQ(panel_line(118, 10), "Re_max  =  0.0118209");
}

TEST_F(ResultScreenTest, FarIntervalSharesTheWidthOfItsMinimum) {
    draw(0.01L);
    EXPECT_EQ(panel_line(138, 12), "Re_min2 = -100.0000000");
    EXPECT_EQ(panel_line(148, 12), "Re_max2 =  -97.9583152");
    EXPECT_EQ(read_text(320 - 112, 36, 28, 15), "CZESC OBSZARU BLIZSZA  (0,0)");
}

TEST_F(ResultScreenTest, ExponentFormsOfAMinimumAndItsMaximum) {
    // The maximum needs the exponent form: the minimum takes it too.
    draw(0.5000001L);
    EXPECT_EQ(panel_line(108, 12), "Re_min  = -2.000E+0000");
    EXPECT_EQ(panel_line(118, 1), "Re_max  =  ");
    EXPECT_EQ(read_text(527 + 8 * 6, 118, 6, 0), "E-0014");
    // The minimum needs it: the maximum keeps the fixed form in the shared width.
    cleardevice();
    draw(-99999999.0L);
    EXPECT_EQ(panel_line(138, 12), "Re_min2 =  1.000E-0008");
    EXPECT_EQ(panel_line(148, 12), "Re_max2 =    0.0001414");
    EXPECT_EQ(panel_line(168, 12), "Im_max  =  4.817E-0005");
}

TEST_F(ResultScreenTest, FourTracesPerPartAndFourMoreForAWideRegion) {
    struct Case {
        Real80 p;
        int traces;
    };
    const Case cases[] = {{0.3L, 4}, {0.01L, 4}, {0, 4}, {-0.01L, 4}, {0.6L, 8}, {0.1L, 8}, {-0.1L, 8}};
    for (const Case& c : cases) {
        cleardevice();
        const int before = plot_state.trace_calls;
        draw(c.p);
        EXPECT_EQ(plot_state.trace_calls - before, c.traces) << static_cast<double>(c.p);
        // The drawing ends on the whole screen.
        viewporttype vp{};
        getviewsettings(vp);
        EXPECT_EQ(vp.left, 0);
        EXPECT_EQ(vp.top, 0);
        EXPECT_EQ(vp.right, 639);
        EXPECT_EQ(vp.bottom, 349);
    }
}

TEST_F(ResultScreenTest, TheBoundaryAndTheBandLieInThePlot) {
    draw(0.3L);
    // The band over [-1/P, 0] in light red with the dark line along its middle,
    // on the horizontal axis of the window -2 .. 2.
    const int axis_y = (result_state.plot_view.y1 + result_state.plot_view.y2 + 1) / 2;
    int band = 0;
    for (int y = axis_y - 3; y <= axis_y + 3; ++y)
        band += count(result_state.plot_view.x1, y, result_state.plot_view.x2, y, 12);
    EXPECT_GT(band, 300);
    EXPECT_EQ(count(0, 0, result_state.plot_view.x1 - 1, 349, 12), 0);
    EXPECT_EQ(count(result_state.plot_view.x2 + 1, 0, 639, 349, 12), 0);
    // The boundary in white inside the curves' rectangle, upper and lower arcs.
    EXPECT_GT(count(result_state.plot_view.x1, result_state.plot_view.y1, result_state.plot_view.x2,
                    axis_y - 4, 15),
              100);
    EXPECT_GT(count(result_state.plot_view.x1, axis_y + 4, result_state.plot_view.x2,
                    result_state.plot_view.y2, 15),
              100);
}

TEST_F(ResultScreenTest, EveryKindOfRegionIsDrawn) {
    for (Real80 p : {0.6L, 0.3L, 0.1L, 0.01L, 0.0L, -0.1L, 5.0L, 0.125L, 0.5L, 1e-12L, -1e-12L, -0.03L, 0.03L,
                     0.5000001L}) {
        cleardevice();
        EXPECT_NO_THROW(draw(p)) << static_cast<double>(p);
        EXPECT_GT(count(result_state.plot_view.x1, result_state.plot_view.y1, result_state.plot_view.x2,
                        result_state.plot_view.y2, 15),
                  50)
            << static_cast<double>(p);
    }
}

TEST_F(ResultScreenTest, TitlesRedrawnAroundAPrintout) {
    draw(0.3L);
    draw_result_titles(result_state.headline_x, result_state.headline_y, result_state.headline_dy, 0);
    const std::string first = region_title(1) + "0.3000000";
    const int half = static_cast<int>(first.size()) * 4;
    EXPECT_EQ(pixel(320 - half - 3, 9), 0u);  // black fill for the printout
    EXPECT_EQ(read_text(320 - half, 12, static_cast<int>(first.size()), 15), first);
    EXPECT_EQ(pixel(527 - 31, 73), 0u);
    draw_result_titles(result_state.headline_x, result_state.headline_y, result_state.headline_dy,
                       result_state.title_fill);
    EXPECT_EQ(pixel(320 - half - 3, 9), 1u);
    EXPECT_EQ(pixel(527 - 31, 73), 1u);
}

// The whole result screen, pixel for pixel, for P of every shape: a
// fingerprint of each picture (FNV-1a over the palette indices) as it was
// looked at by eye.  A change that moves a pixel shows here; after a change
// that is meant, look at the pictures (obravik --plot P --png FILE) and take
// the new fingerprints from the failure.
TEST_F(ResultScreenTest, TheResultScreenIsThePictureThatWasLookedAt) {
#ifdef __EMSCRIPTEN__
    // The page's 128-bit real rounds a few boundary points of P = 0.3 to
    // neighbouring pixels.
    constexpr uint64_t picture_03 = 0xa8c9799ea12d8364;
#else
    constexpr uint64_t picture_03 = 0xb57590af9ea3df86;
#endif
    const std::pair<Real80, uint64_t> cases[] = {
        {0.6L, 0x3812060e1dbb0c17},  {0.3L, picture_03},         {0.1L, 0x240fe14252e83bff},
        {0.01L, 0x6d4504e6b86bd1de}, {0.0L, 0x40d85fb675acd3b4}, {-0.1L, 0x8f420a0dee47d454},
        {5.0L, 0x0b2203552891e5cb},
    };
    for (const auto& [p, want] : cases) {
        SCOPED_TRACE(static_cast<double>(p));
        cleardevice();
        draw(p);
        const IndexedImage image = graphics_screen_image();
        uint64_t h = 1469598103934665603ull;
        for (uint8_t v : image.pixels) h = (h ^ v) * 1099511628211ull;
        EXPECT_EQ(h, want) << std::hex << "0x" << h;
    }
}

namespace {

// The texts the graphics library kept of the result screen, as the lines a
// reader takes from it: the two headlines at the top, then the rows of the
// ranges panel between "ZAKRESY" and "KLAWISZE" (each row its texts from
// left to right).
std::string screen_panel_text() {
    const GraphicsState& g = machine().g;
    std::vector<GraphicsText> texts = g.texts;
    std::sort(texts.begin(), texts.end(), [](const GraphicsText& a, const GraphicsText& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    // Rows: texts on one line, joined.
    std::vector<std::pair<int, std::string>> rows, panel_rows;
    const int panel_left = static_cast<int>(getmaxx() * 0.65);
    for (const GraphicsText& t : texts) {
        auto& into = t.x >= panel_left ? panel_rows : rows;
        if (!into.empty() && into.back().first == t.y)
            into.back().second += t.text;
        else
            into.push_back({t.y, t.text});
    }
    std::string out;
    if (rows.size() >= 2) out += rows[0].second + "\n" + rows[1].second + "\n";
    bool inside = false;
    for (const auto& [y, text] : panel_rows) {
        if (text == "KLAWISZE") break;
        if (inside) out += text + "\n";
        if (text == "ZAKRESY") inside = true;
    }
    return out;
}

}  // namespace

TEST_F(ResultScreenTest, ThePanelOnTheScreenSaysWhatRangesPrints) {
    // Every case and shape, the wide region and its border, the exponent
    // forms of tiny and huge P.
    const Real80 ps[] = {0.6L, 0.3L,  0.1L, 0.01L, 0.0L,   -0.1L,  5.0L,  0.125L,    0.03L,    -0.03L,
                         0.5L, -1.0L, 1.0L, 2e-5L, 1e-30L, -1e30L, 0.05L, 123456.0L, -2.5e-7L, 1e6L};
    for (Real80 p : ps) {
        SCOPED_TRACE(static_cast<double>(p));
        cleardevice();
        draw(p);
        EXPECT_EQ(screen_panel_text(), ranges_text(p));
        EXPECT_EQ(ranges_text(p), result_panel(current_region).text());
    }
}
