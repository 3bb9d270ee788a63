// The curve tracer: the world-to-pixel mapping and the sampling, joining and
// clipping of a traced curve.
#include "program/plot/tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics_fixture.h"
#include "program/plot/plot_state.h"

namespace {

// Checks the mapping of world points to device pixels and the curves traced with it on the
// emulated screen. The mapping is called directly with numbers; traces go through trace_curve,
// which samples one of the small point functions below, maps the points and joins them with lines,
// after which the tests count pixels in absolute coordinates. The point function diagonal logs its
// calls in the global samples, which the fixture empties before each test. Failures are compared
// by the code that error_code takes from a thrown RunError, with 0 for none.
int error_code(auto&& f) {
    try {
        f();
    } catch (const RunError& e) {
        return e.code;
    }
    return 0;
}

// The context is kept as a bare pointer, so a test can check that the tracer hands it through
// unchanged.
struct Sample {
    Real80 t;
    bool at_end;
    const void* context;
};
std::vector<Sample> samples;

// Records its calls and returns the point (t, t).
void diagonal(const void* context, Real80 t, Real80& x, Real80& y, bool at_end) {
    samples.push_back({t, at_end, context});
    x = t;
    y = t;
}

// The horizontal line y = 5 for x = t.
void horizontal(const void*, Real80 t, Real80& x, Real80& y, bool) {
    x = t;
    y = 5;
}

// Ignores t, so every sample falls on the same point and the joining lines have no length.
void corner(const void*, Real80, Real80& x, Real80& y, bool) {
    x = 0;
    y = 0;
}

void not_a_number(const void*, Real80, Real80& x, Real80& y, bool) {
    x = std::numeric_limits<Real80>::quiet_NaN();
    y = 0;
}

// A point function whose overflow hides inside a finite point (1 / inf = 0).
void hidden_overflow(const void*, Real80 t, Real80& x, Real80& y, bool) {
    // volatile keeps the compiler from folding the product, so the overflow happens at run time,
    // inside the call. y ends up as an ordinary 0, and the point alone gives no sign of the fault.
    volatile Real80 big = std::numeric_limits<Real80>::max();
    x = t;
    y = 1 / (big * 2);
}

// An overflow that reaches the point itself.
void open_overflow(const void*, Real80 t, Real80& x, Real80& y, bool) {
    volatile Real80 big = std::numeric_limits<Real80>::max();
    x = t;
    y = big * 2;
}

}  // namespace

TEST(WorldToPixel, CornersMapToTheRectangleEdges) {
    int16_t px = 0, py = 0;
    // The arguments are the window's x and y ranges, the point, then the pixels for low x, high x,
    // low y and high y. Screen rows grow downwards, so low y goes with the larger row, 80.
    world_to_pixel(-2, 2, -1, 1, -2, -1, 10, 110, 80, 20, px, py);
    EXPECT_EQ(px, 10);
    EXPECT_EQ(py, 80);
    world_to_pixel(-2, 2, -1, 1, 2, 1, 10, 110, 80, 20, px, py);
    EXPECT_EQ(px, 110);
    EXPECT_EQ(py, 20);
    world_to_pixel(-2, 2, -1, 1, 0, 0, 10, 110, 80, 20, px, py);
    EXPECT_EQ(px, 60);
    EXPECT_EQ(py, 50);
    // Outside the window there is no clipping.
    world_to_pixel(-2, 2, -1, 1, 6, -3, 10, 110, 80, 20, px, py);
    EXPECT_EQ(px, 210);
    EXPECT_EQ(py, 140);
}

TEST(WorldToPixel, HalvesRoundToEven) {
    struct Case {
        Real80 x;
        int16_t px;
    };
    // Window 0..10 over 0..10 pixels: the offset is x itself.
    const Case cases[] = {{2.5L, 2},    {3.5L, 4},    {-2.5L, -2}, {-3.5L, -4},
                          {2.4999L, 2}, {2.5001L, 3}, {0.5L, 0},   {1.5L, 2}};
    for (const Case& c : cases) {
        int16_t px = 0, py = 0;
        world_to_pixel(0, 10, 0, 10, c.x, 0, 0, 10, 0, 10, px, py);
        EXPECT_EQ(px, c.px) << static_cast<double>(c.x);
        world_to_pixel(0, 10, 0, 10, 0, c.x, 0, 10, 0, 10, px, py);
        EXPECT_EQ(py, c.px) << static_cast<double>(c.x);
    }
    // The rounded offset is added to the origin: 100 + r(2.5) = 102.
    int16_t px = 0, py = 0;
    world_to_pixel(0, 10, 0, 10, 2.5L, 3.5L, 100, 110, 200, 210, px, py);
    EXPECT_EQ(px, 102);
    EXPECT_EQ(py, 204);
}

TEST(WorldToPixel, FaultsAreRunTimeErrors) {
    int16_t px = 0, py = 0;
    const Real80 nan = std::numeric_limits<Real80>::quiet_NaN();
    const Real80 inf = std::numeric_limits<Real80>::infinity();
    // The point sits on the empty range, so the quotient would be 0 / 0; the expected code is
    // still division by zero, not an invalid operation.
    EXPECT_EQ(error_code([&] { world_to_pixel(1, 1, 0, 1, 1, 0, 0, 100, 100, 0, px, py); }),
              rt_division_by_zero);
    EXPECT_EQ(error_code([&] { world_to_pixel(0, 1, 2, 2, 0, 2, 0, 100, 100, 0, px, py); }),
              rt_division_by_zero);
    EXPECT_EQ(error_code([&] { world_to_pixel(0, 1, 0, 1, nan, 0, 0, 100, 100, 0, px, py); }), rt_fp_invalid);
    EXPECT_EQ(error_code([&] { world_to_pixel(0, 1, 0, nan, 0, 0, 0, 100, 100, 0, px, py); }), rt_fp_invalid);
    // Beyond 16 bits, beyond 32 bits and infinite: all off the device.
    EXPECT_EQ(error_code([&] { world_to_pixel(0, 1, 0, 1, 400, 0, 0, 100, 100, 0, px, py); }),
              rt_range_check);
    EXPECT_EQ(error_code([&] { world_to_pixel(0, 1, 0, 1, 0, -1e12L, 0, 100, 100, 0, px, py); }),
              rt_range_check);
    EXPECT_EQ(error_code([&] { world_to_pixel(0, 1, 0, 1, inf, 0, 0, 100, 100, 0, px, py); }),
              rt_range_check);
    // The last representable pixel still fits: 32767 = 32667 + 100.
    world_to_pixel(0, 1, 0, 1, 1, 0, 32667, 32767, 0, 100, px, py);
    EXPECT_EQ(px, 32767);
}

class TraceCurveTest : public GraphicsTest {
  protected:
    // samples is global and outlives the fixture object, so it is cleared for each test; the base
    // SetUp must be called explicitly, as this override replaces it.
    void SetUp() override {
        GraphicsTest::SetUp();
        samples.clear();
    }
};

TEST_F(TraceCurveTest, SamplesStepsPlusOneValuesWithTheEndsMarked) {
    const PlotViewport view{100, 50, 300, 250, true};
    const RegionWindow window{0, 1, 0, 1};
    const int curve = 0;
    // Only the difference matters, so traces counted earlier do no harm.
    const int calls = plot_state.trace_calls;
    trace_curve(view, window, diagonal, &curve, 0, 1, 100, 15, 1);
    EXPECT_EQ(plot_state.trace_calls, calls + 1);
    ASSERT_EQ(samples.size(), 101u);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        EXPECT_EQ(samples[k].at_end, k == 0 || k == 100) << k;
        EXPECT_EQ(samples[k].context, &curve) << k;
        // Each parameter is computed afresh as k times the step plus the start. Adding the step
        // repeatedly would gather rounding errors and fail this exact comparison.
        EXPECT_EQ(samples[k].t, static_cast<Real80>(k) * (1.0L / 100) + 0) << k;
    }
    EXPECT_EQ(samples.front().t, 0);
    EXPECT_EQ(samples.back().t, 1);
    // The diagonal runs from the bottom-left to the top-right pixel of the viewport.
    EXPECT_EQ(pixel(100, 250), 15u);
    EXPECT_EQ(pixel(200, 150), 15u);
    EXPECT_EQ(pixel(300, 50), 15u);
    // Window and viewport are both square, so the line has one pixel in each column from 100 to
    // 300.
    EXPECT_EQ(count(0, 0, 639, 349, 15), 201);
    // Viewport, colour and line style stay as the trace left them.
    viewporttype vp{};
    getviewsettings(vp);
    EXPECT_EQ(vp.left, 100);
    EXPECT_EQ(vp.top, 50);
    EXPECT_EQ(vp.right, 300);
    EXPECT_EQ(vp.bottom, 250);
    EXPECT_EQ(getcolor(), 15);
}

TEST_F(TraceCurveTest, OneStepIsOneSegmentBetweenTwoEndSamples) {
    const PlotViewport view{10, 10, 110, 110, true};
    // The parameter may run downwards: the start is 1 and the end 0.
    trace_curve(view, RegionWindow{0, 1, 0, 1}, diagonal, nullptr, 1, 0, 1, 4, 1);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].t, 1);
    EXPECT_EQ(samples[1].t, 0);
    EXPECT_TRUE(samples[0].at_end);
    EXPECT_TRUE(samples[1].at_end);
    EXPECT_EQ(count(0, 0, 639, 349, 4), 101);
    EXPECT_EQ(pixel(10, 110), 4u);
    EXPECT_EQ(pixel(110, 10), 4u);
}

TEST_F(TraceCurveTest, TheWindowCornerIsTheViewportCorner) {
    const PlotViewport view{40, 30, 240, 130, false};
    // Three steps give four equal samples, yet just one pixel is lit. Clipping is off, so a stray
    // pixel outside the viewport would be counted too.
    trace_curve(view, RegionWindow{0, 5, 0, 7}, corner, nullptr, 0, 1, 3, 9, 1);
    EXPECT_EQ(pixel(40, 130), 9u);
    EXPECT_EQ(count(0, 0, 639, 349, 9), 1);
}

TEST_F(TraceCurveTest, ClippingCutsTheCurveAtTheViewport) {
    // The line y = 5 from x = -5 to 15 in the window 0..10: twice as wide as the viewport.
    const RegionWindow window{0, 10, 0, 10};
    // x = -5 maps to pixel 50 and x = 15 to 250; clipping leaves columns 100 to 200, which is 101
    // pixels.
    trace_curve(PlotViewport{100, 100, 200, 200, true}, window, horizontal, nullptr, -5, 15, 20, 14, 1);
    EXPECT_EQ(count(0, 150, 639, 150, 14), 101);
    EXPECT_EQ(pixel(100, 150), 14u);
    EXPECT_EQ(pixel(200, 150), 14u);
    EXPECT_EQ(pixel(99, 150), 0u);
    EXPECT_EQ(pixel(201, 150), 0u);

    // The trace leaves its own viewport current, so the full screen is selected again before
    // clearing.
    setviewport(0, 0, getmaxx(), getmaxy(), true);
    cleardevice();
    trace_curve(PlotViewport{100, 100, 200, 200, false}, window, horizontal, nullptr, -5, 15, 20, 14, 1);
    EXPECT_EQ(count(0, 150, 639, 150, 14), 201);
    EXPECT_EQ(pixel(50, 150), 14u);
    EXPECT_EQ(pixel(250, 150), 14u);
}

TEST_F(TraceCurveTest, ThickLinesAndErasingTraces) {
    const PlotViewport view{100, 100, 200, 200, true};
    // Width 3 covers the centre row 150 and one row on either side.
    trace_curve(view, RegionWindow{0, 10, 0, 10}, horizontal, nullptr, 0, 10, 10, 12, 3);
    EXPECT_EQ(pixel(150, 149), 12u);
    EXPECT_EQ(pixel(150, 150), 12u);
    EXPECT_EQ(pixel(150, 151), 12u);
    // A thin trace in colour 0 over it erases its middle line.
    trace_curve(view, RegionWindow{0, 10, 0, 10}, horizontal, nullptr, 0, 10, 10, 0, 1);
    EXPECT_EQ(pixel(150, 149), 12u);
    EXPECT_EQ(pixel(150, 150), 0u);
    EXPECT_EQ(pixel(150, 151), 12u);
}

TEST_F(TraceCurveTest, BadArgumentsAreRunTimeErrors) {
    const PlotViewport view{100, 100, 200, 200, true};
    const RegionWindow window{0, 10, 0, 10};
    // Zero steps has its own code, since the parameter range is divided by the count; a negative
    // count is a range error.
    EXPECT_EQ(error_code([&] { trace_curve(view, window, horizontal, nullptr, 0, 10, 0, 15, 1); }),
              rt_division_by_zero);
    EXPECT_EQ(error_code([&] { trace_curve(view, window, horizontal, nullptr, 0, 10, -1, 15, 1); }),
              rt_range_check);
    EXPECT_EQ(error_code([&] { trace_curve(view, window, horizontal, nullptr, 0, 10, 10, -1, 1); }),
              rt_range_check);
    EXPECT_EQ(error_code([&] { trace_curve(view, window, horizontal, nullptr, 0, 10, 10, 15, -3); }),
              rt_range_check);
    EXPECT_EQ(error_code([&] {
                  trace_curve(view, RegionWindow{0, 0, 0, 10}, horizontal, nullptr, 0, 10, 10, 15, 1);
              }),
              rt_division_by_zero);
    EXPECT_EQ(error_code([&] { trace_curve(view, window, not_a_number, nullptr, 0, 10, 10, 15, 1); }),
              rt_fp_invalid);
    const Real80 inf = std::numeric_limits<Real80>::infinity();
    // An infinite point would be a range error in the mapping, so the overflow code shows that the
    // parameter range fails earlier.
    EXPECT_EQ(error_code([&] { trace_curve(view, window, horizontal, nullptr, 0, inf, 10, 15, 1); }),
              rt_fp_overflow);
    // The point function's floating-point faults end the trace with their own code.
    EXPECT_EQ(error_code([&] { trace_curve(view, window, hidden_overflow, nullptr, 0, 10, 10, 15, 1); }),
              rt_fp_overflow);
    // Here y itself is infinite, which world_to_pixel alone reports as a range error; the overflow
    // must therefore be noticed before the point is mapped.
    EXPECT_EQ(error_code([&] { trace_curve(view, window, open_overflow, nullptr, 0, 10, 10, 15, 1); }),
              rt_fp_overflow);
    // A curve that leaves the 16-bit device range.
    EXPECT_EQ(error_code([&] { trace_curve(view, window, horizontal, nullptr, 0, 1e6L, 10, 15, 1); }),
              rt_range_check);
}
