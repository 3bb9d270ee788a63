// Lines, clipping, rectangles, bars and pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>

#include "graphics_fixture.h"

namespace {

// Reference rasteriser of a line: for every step along the major axis the
// minor coordinate rounded to nearest, halves away from the end point with the
// smaller major coordinate; pattern bit 15 first from the first given point.
PixelSet reference_line(long long x1, long long y1, long long x2, long long y2, uint16_t pattern, bool thick,
                        long long cx1, long long cy1, long long cx2, long long cy2) {
    // A set merges pixels reached twice, such as the overlapping neighbours of a thick diagonal,
    // so the result compares directly with lit_pixels(). Coordinates are long long because 2 * i *
    // ad below can pass 32 bits: a span of 65535 both ways gives about 8.6e9.
    PixelSet s;
    const long long adx = std::llabs(x2 - x1), ady = std::llabs(y2 - y1);
    const bool x_major = adx >= ady;
    const long long n = x_major ? adx : ady;
    // Each pixel is tested against the clip box by itself. A step whose centre is outside can
    // therefore still add a thick neighbour that is inside.
    auto add = [&](long long x, long long y) {
        if (x >= cx1 && x <= cx2 && y >= cy1 && y <= cy2)
            s.insert({static_cast<int>(x), static_cast<int>(y)});
    };
    // Both end points count, so a line has n + 1 steps and a single point (n = 0) still has one.
    for (long long p = 0; p <= n; ++p) {  // p counts from the first given point
        // Step 0 tests bit 15, step 15 tests bit 0, and step 16 starts again at bit 15. A cleared
        // bit skips the centre and its thick neighbours alike.
        if (!((pattern >> (15 - (p % 16))) & 1)) continue;
        // Step index from the lower-major end point.
        long long sm, sk, em, ek;  // start/end major and minor
        if (x_major) {
            sm = x1;
            sk = y1;
            em = x2;
            ek = y2;
        } else {
            sm = y1;
            sk = x1;
            em = y2;
            ek = x2;
        }
        // m walks from the first given point towards the second, so the pattern follows the
        // drawing direction. The rounding below counts from the lower-major end instead, which is
        // why a reversed solid line gives the same pixels.
        const long long m = sm + (em >= sm ? p : -p);
        long long lo_m = sm, lo_k = sk, hi_k = ek;
        if (em < sm) {
            lo_m = em;
            lo_k = ek;
            hi_k = sk;
        }
        const long long i = m - lo_m;
        long long k = lo_k;
        // A single point has n = 0 and would divide by zero; it keeps k = lo_k.
        if (n > 0) {
            const long long ad = std::llabs(hi_k - lo_k);
            // Integer form of i * ad / n + 1/2, rounded down. For 0,0 - 4,2 (ad = 2, n = 4) steps
            // 0 to 4 give 0, 1, 1, 2, 2. The sign is applied only afterwards, so a half moves away
            // from lo_k on falling and rising lines alike.
            const long long off = (2 * i * ad + n) / (2 * n);
            k = lo_k + (hi_k >= lo_k ? off : -off);
        }
        const long long x = x_major ? m : k, y = x_major ? k : m;
        add(x, y);
        if (thick) {
            // Strictly greater, unlike the >= of x_major: a 45-degree line steps along x but gets
            // its neighbours left and right.
            if (adx > ady) {
                add(x, y - 1);
                add(x, y + 1);
            } else {
                add(x - 1, y);
                add(x + 1, y);
            }
        }
    }
    return s;
}

using Lines = Screen;

// The expected sets are written by hand, so they check line() without relying on reference_line.
// In 10,3 - 6,5 the lower-major end is (6,5): step 1 is exactly half way between rows 5 and 4 and
// goes to 4, away from that end.
TEST_F(Lines, HandCheckedPixels) {
    struct Case {
        int x1, y1, x2, y2;
        PixelSet pixels;
    };
    const Case cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},          // reversed: same pixels
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},  // steep
        {2, 5, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {10, 3, 6, 5, {{6, 5}, {7, 4}, {8, 4}, {9, 3}, {10, 3}}},  // rising to the left
        {3, 3, 3, 3, {{3, 3}}},                                    // a point
        {5, 9, 5, 6, {{5, 6}, {5, 7}, {5, 8}, {5, 9}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        // lit_pixels() reads the whole framebuffer, so anything left from the previous case would
        // count as part of this one.
        cleardevice();
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(lit_pixels(), c.pixels);
    }
}

TEST_F(Lines, ColourOfTheLine) {
    setcolor(14);
    line(0, 0, 5, 0);
    EXPECT_EQ(fb_at(3, 0), 14);
    // 0x1C & 0x0F = 12.
    setcolor(0x1C);  // only the low four bits count in 16 colours
    line(0, 1, 5, 1);
    EXPECT_EQ(fb_at(3, 1), 12);
}

TEST_F(Lines, RandomLinesMatchTheReference) {
    // The fixed seed gives the same lines on each run with a given standard library, so a failure
    // can be repeated; the trace names the line that failed.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> near(-50, 700);
    std::uniform_int_distribution<int> far(-32768, 32767);
    const uint16_t patterns[] = {0xFFFF, 0xCCCC, 0xF8F8, 0x8421};
    for (int t = 0; t < 300; ++t) {
        // In every third line the first point may lie anywhere in the 16-bit range, which tests
        // clipping and arithmetic over long spans. The second point stays near the screen so that
        // many of these lines still cross it.
        const bool wide = t % 3 == 0;
        const int x1 = wide ? far(rng) : near(rng), y1 = wide ? far(rng) : near(rng);
        const int x2 = near(rng), y2 = near(rng);
        const bool thick = t % 2 == 1;
        const uint16_t pat = patterns[t % 4];
        SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2 << " thick " << thick
                                          << " pattern " << pat);
        cleardevice();
        setlinestyle(USERBIT_LINE, pat, thick ? THICK_WIDTH : NORM_WIDTH);
        line(x1, y1, x2, y2);
        // The clip box is the full 640 x 350 screen, as no viewport has been set. ASSERT stops at
        // the first mismatch instead of printing up to 300 pixel sets.
        ASSERT_EQ(lit_pixels(), reference_line(x1, y1, x2, y2, pat, thick, 0, 0, 639, 349));
    }
}

TEST_F(Lines, PixelsLieOnTheIdealLine) {
    // Independent of the rounding rule: one pixel per major step, connected,
    // never more than half a pixel off the exact line.
    std::mt19937 rng(11);
    // 0 to 300 stays inside the 350 rows, so nothing is clipped and the pixel count below holds
    // exactly.
    std::uniform_int_distribution<int> coord(0, 300);
    for (int t = 0; t < 200; ++t) {
        const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        cleardevice();
        line(x1, y1, x2, y2);
        const PixelSet s = lit_pixels();
        const int dx = x2 - x1, dy = y2 - y1;
        const bool x_major = std::abs(dx) >= std::abs(dy);
        // One pixel per major step plus the starting one: a line with dx = 7 and dy = 3 has 8.
        ASSERT_EQ(s.size(), static_cast<std::size_t>(std::max(std::abs(dx), std::abs(dy)) + 1));
        EXPECT_TRUE(s.count({x1, y1}) && s.count({x2, y2}));
        for (auto [x, y] : s) {
            // dx is 0 here only for a single point, which has no slope to check. In the other
            // branch |dy| > |dx|, so dy can't be 0.
            if (x_major && dx != 0) {
                const double exact = y1 + static_cast<double>(dy) * (x - x1) / dx;
                // Exact halves do occur and are off by 0.5; the small margin absorbs
                // floating-point error in computing them.
                EXPECT_LE(std::abs(y - exact), 0.5 + 1e-9);
            } else if (!x_major) {
                const double exact = x1 + static_cast<double>(dx) * (y - y1) / dy;
                EXPECT_LE(std::abs(x - exact), 0.5 + 1e-9);
            }
        }
    }
}

// Thickness adds one pixel on either side across the line and nothing beyond its ends: 10..14 on
// row 10 becomes 5 x 3 pixels.
TEST_F(Lines, ThickLinesAddTheNeighbours) {
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(10, 10, 14, 10);
    PixelSet expect;
    for (int x = 10; x <= 14; ++x)
        for (int y = 9; y <= 11; ++y) expect.insert({x, y});
    EXPECT_EQ(lit_pixels(), expect);

    cleardevice();
    line(20, 30, 20, 33);
    expect.clear();
    for (int y = 30; y <= 33; ++y)
        for (int x = 19; x <= 21; ++x) expect.insert({x, y});
    EXPECT_EQ(lit_pixels(), expect);

    cleardevice();  // a 45-degree line is not more horizontal than vertical: left and right
    line(0, 5, 2, 7);
    EXPECT_EQ(lit_pixels(), (PixelSet{{0, 5}, {1, 5}, {0, 6}, {1, 6}, {2, 6}, {1, 7}, {2, 7}, {3, 7}}));

    cleardevice();  // at the screen edge the neighbours outside are dropped
    line(0, 0, 3, 0);
    // Four pixels on row 0 and four on row 1; the four on row -1 are lost.
    EXPECT_EQ(lit_pixels().size(), 8u);
}

TEST_F(Lines, DottedAndOtherStyles) {
    // The dotted style is two pixels on and two off, counted from the first point.
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    line(0, 0, 19, 0);
    PixelSet expect;
    for (int x : {0, 1, 4, 5, 8, 9, 12, 13, 16, 17}) expect.insert({x, 0});
    EXPECT_EQ(lit_pixels(), expect);

    // The pattern starts at the first given point of every line.
    cleardevice();
    // Drawn from the right, the line lights 19 and 18 first. The set differs from the one above,
    // so with a pattern the direction matters.
    line(19, 0, 0, 0);
    expect.clear();
    for (int x : {19, 18, 15, 14, 11, 10, 7, 6, 3, 2}) expect.insert({x, 0});
    EXPECT_EQ(lit_pixels(), expect);

    cleardevice();
    // The second lineto starts its own pattern at (5,0) and lights y = 0, 1, 4 and 5. Had the
    // pattern run on from the first line, other rows would be lit.
    moveto(0, 0);
    lineto(5, 0);
    lineto(5, 5);
    EXPECT_EQ(lit_pixels(), (PixelSet{{0, 0}, {1, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 4}, {5, 5}}));

    cleardevice();
    // Five pixels on and three off, twice within the 16 bits.
    setlinestyle(DASHED_LINE, 0, NORM_WIDTH);
    line(0, 0, 0, 15);
    expect.clear();
    for (int y : {0, 1, 2, 3, 4, 8, 9, 10, 11, 12}) expect.insert({0, y});
    EXPECT_EQ(lit_pixels(), expect);

    cleardevice();
    // Only bit 15 is set, so one pixel in 16 is lit, which shows the pattern's period.
    setlinestyle(USERBIT_LINE, 0x8000, NORM_WIDTH);
    line(0, 0, 40, 0);
    EXPECT_EQ(lit_pixels(), (PixelSet{{0, 0}, {16, 0}, {32, 0}}));

    // Thick dotted: the neighbours follow the pattern.
    cleardevice();
    setlinestyle(DOTTED_LINE, 0, THICK_WIDTH);
    line(0, 5, 3, 5);
    EXPECT_EQ(lit_pixels(), (PixelSet{{0, 4}, {0, 5}, {0, 6}, {1, 4}, {1, 5}, {1, 6}}));
}

// lineto and linerel draw and then leave the current point at their end; moveto and moverel move
// it without drawing. Code that chains relative lines depends on this.
TEST_F(Lines, CurrentPointMoves) {
    moveto(10, 10);
    lineto(20, 10);
    EXPECT_EQ(getx(), 20);
    EXPECT_EQ(gety(), 10);
    linerel(0, 5);
    EXPECT_EQ(getx(), 20);
    EXPECT_EQ(gety(), 15);
    EXPECT_EQ(fb_at(20, 15), 15);
    line(0, 0, 5, 5);  // line does not move it
    EXPECT_EQ(getx(), 20);
    moverel(-3, 2);
    EXPECT_EQ(getx(), 17);
    EXPECT_EQ(gety(), 17);
    // The arrowhead of the axes: relative lines from the tip.
    cleardevice();
    // The three moves add up to zero: (100,100), (97,106), (103,106) and back to the tip.
    moveto(100, 100);
    linerel(-3, 6);
    linerel(6, 0);
    linerel(-3, -6);
    EXPECT_EQ(getx(), 100);
    EXPECT_EQ(gety(), 100);
    EXPECT_TRUE(lit_pixels().count({97, 106}));
    EXPECT_TRUE(lit_pixels().count({103, 106}));
}

using Clipping = Screen;

// A clipped line must light the same pixels as the whole line seen through the viewport. Cutting
// it at the border and drawing the shortened piece afresh would change the rounding and the
// pattern phase, and this comparison would show it.
TEST_F(Clipping, LinesKeepTheirExactPixels) {
    const int vx1 = 100, vy1 = 80, vx2 = 250, vy2 = 190;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> far(-32768, 32767);
    std::uniform_int_distribution<int> near(-200, 400);
    for (int t = 0; t < 300; ++t) {
        // Odd rounds take the first point from the whole 16-bit range, and every fifth round takes
        // x2 from it too, so the horizontal span can reach 65535.
        const int x1 = t % 2 ? far(rng) : near(rng), y1 = t % 2 ? far(rng) : near(rng);
        const int x2 = t % 5 ? near(rng) : far(rng), y2 = near(rng);
        const bool thick = t % 3 == 0;
        const uint16_t pat = t % 4 == 0 ? 0xCCCC : 0xFFFF;
        SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2);
        // graphdefaults drops the viewport and line style of the previous round, so each round
        // starts from the same state.
        graphdefaults();
        cleardevice();
        setviewport(vx1, vy1, vx2, vy2, true);
        setlinestyle(USERBIT_LINE, pat, thick ? THICK_WIDTH : NORM_WIDTH);
        line(x1, y1, x2, y2);  // relative to the viewport
        // The reference works in absolute coordinates, so the viewport's corner is added to both
        // points, and the viewport itself is the clip box.
        ASSERT_EQ(lit_pixels(),
                  reference_line(vx1 + x1, vy1 + y1, vx1 + x2, vy1 + y2, pat, thick, vx1, vy1, vx2, vy2));
    }
}

TEST_F(Clipping, AThickDiagonalKeepsTheNeighboursOfStepsOutsideTheViewport) {
    // Its neighbours lie along the major axis: the step just left of the
    // viewport lights the viewport's first column, the one just right of it
    // the last column.
    const int vx1 = 100, vy1 = 80, vx2 = 250, vy2 = 190;
    // Two diagonals, each also drawn in reverse. The second runs from (300,80) to (200,180) on the
    // screen: its step (251,129) is outside, yet the left neighbour (250,129) belongs to the last
    // column and must be lit.
    for (const auto& [x1, y1, x2, y2] : {std::array{-50, -50, 60, 60}, std::array{200, 0, 100, 100},
                                         std::array{60, 60, -50, -50}, std::array{100, 100, 200, 0}}) {
        SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2);
        graphdefaults();
        cleardevice();
        setviewport(vx1, vy1, vx2, vy2, true);
        setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
        line(x1, y1, x2, y2);
        ASSERT_EQ(lit_pixels(),
                  reference_line(vx1 + x1, vy1 + y1, vx1 + x2, vy1 + y2, 0xFFFF, true, vx1, vy1, vx2, vy2));
    }
}

TEST_F(Clipping, ViewportOriginAndClipSwitch) {
    setviewport(100, 50, 199, 99, true);
    line(0, 0, 10, 0);
    EXPECT_EQ(fb_at(100, 50), 15);
    EXPECT_EQ(fb_at(110, 50), 15);
    EXPECT_EQ(getpixel(10, 0), 15u);
    EXPECT_EQ(getx(), 0);  // setviewport moved the point to the corner

    cleardevice();
    // On the screen this runs from 90 to 300 along row 50 + 10 = 60, and only 100..199 remains.
    // cleardevice has left the viewport in place.
    line(-10, 10, 200, 10);
    PixelSet expect;
    for (int x = 100; x <= 199; ++x) expect.insert({x, 60});
    EXPECT_EQ(lit_pixels(), expect);

    // With clipping off drawing may leave the viewport, but not the screen.
    cleardevice();
    // The origin still applies without clipping: the line runs from -100 to 800 on the screen and
    // is cut to 0..639.
    setviewport(100, 50, 199, 99, false);
    line(-200, 10, 700, 10);
    expect.clear();
    for (int x = 0; x <= 639; ++x) expect.insert({x, 60});
    EXPECT_EQ(lit_pixels(), expect);
}

TEST_F(Clipping, PixelsAndBars) {
    setviewport(10, 10, 19, 19, true);
    // The corners are inclusive: a viewport 10..19 accepts relative 0..9, and 10 is the first
    // coordinate dropped.
    putpixel(0, 0, 5);
    putpixel(9, 9, 6);
    putpixel(10, 5, 7);  // outside: dropped
    putpixel(-1, 5, 7);
    putpixel(40000, -40000, 7);
    EXPECT_EQ(lit_pixels(), (PixelSet{{10, 10}, {19, 19}}));
    EXPECT_EQ(getpixel(0, 0), 5u);
    EXPECT_EQ(getpixel(9, 9), 6u);
    // Relative -11 is column -1 on the screen. Reading off the screen gives 0 and not an error.
    EXPECT_EQ(getpixel(-11, 0), 0u);  // off the screen
    EXPECT_EQ(getpixel(700, 0), 0u);

    cleardevice();
    setfillstyle(SOLID_FILL, 3);
    // On the screen the bar covers 5..110 by 5..12; the viewport leaves 10..19 by 10..12.
    bar(-5, -5, 100, 2);
    PixelSet expect;
    for (int x = 10; x <= 19; ++x)
        for (int y = 10; y <= 12; ++y) expect.insert({x, y});
    EXPECT_EQ(lit_pixels(), expect);
    EXPECT_EQ(fb_at(15, 11), 3);

    // clearviewport empties only the viewport.
    graphdefaults();
    bar(0, 0, 639, 349);
    setviewport(10, 10, 19, 19, true);
    moveto(3, 3);
    clearviewport();
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(fb_at(10, 10), 0);
    EXPECT_EQ(fb_at(19, 19), 0);
    EXPECT_EQ(fb_at(9, 10), 15);
    EXPECT_EQ(fb_at(20, 19), 15);
    // Exactly the viewport's 10 x 10 pixels are gone.
    EXPECT_EQ(lit_pixels().size(), 640u * 350u - 100u);
    // Unlike clearviewport, cleardevice empties the whole screen even while a viewport is set.
    cleardevice();
    EXPECT_TRUE(lit_pixels().empty());
}

using Shapes = Screen;

TEST_F(Shapes, BarFillsWithoutOutline) {
    // The line colour differs from the fill colour, so an outline would show up as 15 in the check
    // of every pixel below.
    setcolor(15);
    setfillstyle(SOLID_FILL, 7);
    bar(12, 8, 10, 5);  // corners in any order, inclusive
    PixelSet expect;
    for (int x = 10; x <= 12; ++x)
        for (int y = 5; y <= 8; ++y) expect.insert({x, y});
    EXPECT_EQ(lit_pixels(), expect);
    for (auto [x, y] : expect) EXPECT_EQ(fb_at(x, y), 7);

    // An empty fill paints with background colour 0 and ignores the 7. It erases two of the 3 x 4
    // = 12 pixels, leaving 10.
    setfillstyle(EMPTY_FILL, 7);
    bar(11, 6, 11, 7);
    EXPECT_EQ(fb_at(11, 6), 0);
    EXPECT_EQ(fb_at(11, 7), 0);
    EXPECT_EQ(lit_pixels().size(), 10u);
}

TEST_F(Shapes, RectangleIsFourLines) {
    setcolor(2);
    rectangle(10, 20, 14, 23);
    PixelSet expect;
    for (int x = 10; x <= 14; ++x) expect.insert({x, 20}), expect.insert({x, 23});
    for (int y = 20; y <= 23; ++y) expect.insert({10, y}), expect.insert({14, y});
    EXPECT_EQ(lit_pixels(), expect);

    cleardevice();
    rectangle(14, 23, 10, 20);  // any corner order
    EXPECT_EQ(lit_pixels(), expect);

    cleardevice();
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    rectangle(10, 20, 20, 30);
    PixelSet s = lit_pixels();
    // Each thick side is three pixels across, centred on its line: the top side covers rows 19 to
    // 21, so 18 and 22 stay dark in mid-side.
    EXPECT_TRUE(s.count({15, 19}) && s.count({15, 20}) && s.count({15, 21}));
    EXPECT_TRUE(s.count({9, 25}) && s.count({10, 25}) && s.count({11, 25}));
    EXPECT_TRUE(s.count({21, 25}));
    EXPECT_FALSE(s.count({15, 22}));
    EXPECT_FALSE(s.count({15, 18}));

    // Each side starts the dotted pattern afresh.
    cleardevice();
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    // The top side runs right from (0,0), the right side down from (6,0) and the bottom side left
    // from (6,6). The corner (6,0) shows the restart: it is step 6 of the top side, an off step,
    // and is lit only as step 0 of the right side.
    rectangle(0, 0, 6, 6);
    s = lit_pixels();
    EXPECT_TRUE(s.count({0, 0}) && s.count({1, 0}) && !s.count({2, 0}) && s.count({4, 0}));
    EXPECT_TRUE(s.count({6, 0}) && s.count({6, 1}) && !s.count({6, 2}) && s.count({6, 4}));
    EXPECT_TRUE(s.count({6, 6}) && s.count({5, 6}) && !s.count({4, 6}) && s.count({2, 6}));
}

TEST(TwoColourScreen, EveryColourSetsAPixel) {
    // These tests need other adapters than the Screen fixture sets up, so they start the graphics
    // themselves and reset the machine at the end.
    reset_machine(Adapter::herc);
    int d = DETECT, m = 0;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(getmaxcolor(), 1);
    // 16 is the telling value: its low four bits are 0, yet in two colours any non-zero colour
    // must light the pixel.
    for (int c : {1, 4, 7, 14, 15, 16}) {
        cleardevice();
        setcolor(c);
        line(0, 0, 10, 0);
        putpixel(0, 5, c);
        setfillstyle(SOLID_FILL, c);
        bar(20, 20, 21, 21);
        EXPECT_EQ(fb_at(5, 0), 1) << c;
        EXPECT_EQ(fb_at(0, 5), 1) << c;
        EXPECT_EQ(fb_at(21, 21), 1) << c;
        EXPECT_EQ(getpixel(21, 21), 1u);
    }
    // Colour 0 still erases; the line it overwrites was left by the last round.
    setcolor(0);
    line(0, 0, 10, 0);
    EXPECT_EQ(fb_at(5, 0), 0);
    reset_machine();
}

TEST(FourColourScreen, ColoursStayVisible) {
    reset_machine(Adapter::cga);
    int d = CGA, m = CGAC1;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(getmaxcolor(), 3);
    putpixel(0, 0, 2);
    // The low two bits of 4 are 0, so plain masking would make it black. The test asks only for
    // some visible colour, not for a particular one.
    putpixel(1, 0, 4);
    putpixel(2, 0, 15);
    EXPECT_EQ(getpixel(0, 0), 2u);
    EXPECT_NE(getpixel(1, 0), 0u);
    EXPECT_EQ(getpixel(2, 0), 3u);
    reset_machine();
}

}  // namespace
