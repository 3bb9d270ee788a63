// The window host's own parts: the code page 437 font, the text screen
// picture with blink and cursor, the PC codes of SDL keys, exact tone lengths.
#include <gtest/gtest.h>

#ifdef OBRAVIK_HAVE_SDL
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_scale.h"
#include "hosts/text_screen/text_render.h"
#include "platform/machine.h"

namespace {

int ink(uint8_t c) {
    int n = 0;
    for (int r = 0; r < 16; ++r) n += __builtin_popcount(glyph_rows(c)[r]);
    return n;
}

// The window draws again only the rectangle that changed (the cursor's
// blink, a typed character): the rectangle must hold every changed pixel.
TEST(WindowRedraw, ChangedRectangleHoldsEveryChange) {
    IndexedImage a;
    a.width = 640;
    a.height = 400;
    a.palette.assign(16, 0);
    a.pixels.assign(640u * 400u, 1);
    auto set = [](IndexedImage& img, int x, int y, uint8_t v) {
        img.pixels[static_cast<std::size_t>(y) * 640 + x] = v;
    };
    struct Case {
        std::vector<std::pair<int, int>> changes;
        bool differs;
        PixelRect want;
    } cases[] = {
        {{}, false, {}},
        {{{0, 0}}, true, {0, 0, 1, 1}},
        {{{639, 399}}, true, {639, 399, 1, 1}},
        {{{100, 50}, {20, 300}}, true, {20, 50, 81, 251}},
        // the cursor of a cell: 8 pixels wide, its last two rows
        {{{320, 238}, {327, 238}, {320, 239}, {327, 239}}, true, {320, 238, 8, 2}},
    };
    for (const Case& c : cases) {
        IndexedImage b = a;
        for (auto [x, y] : c.changes) set(b, x, y, 7);
        PixelRect r;
        ASSERT_EQ(changed_rect(a, b, r), c.differs) << c.changes.size();
        if (!c.differs) continue;
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
    // Another size (text screen to graphics screen): everything.
    IndexedImage g;
    g.width = 640;
    g.height = 350;
    g.pixels.assign(640u * 350u, 0);
    PixelRect r;
    ASSERT_TRUE(changed_rect(a, g, r));
    EXPECT_EQ(r.w, 640);
    EXPECT_EQ(r.h, 350);
}

// The window's icon is the desktop entry's picture: the boundary in white
// over the grid and the yellow axes, on black in a blue frame.
TEST(WindowIcon, TheDesktopEntrysPicture) {
    WindowIcon icon = window_icon();
    ASSERT_EQ(icon.width, 48);
    ASSERT_EQ(icon.height, 48);
    ASSERT_EQ(icon.pixels.size(), 48u * 48u);
    auto near = [](uint32_t p, uint32_t rgb) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) >
                60)
                return false;
        return (p >> 24) > 0xC0;
    };
    int white = 0, yellow = 0, black = 0;
    for (uint32_t p : icon.pixels) {
        white += near(p, 0xFFFFFF);
        yellow += near(p, 0xFFFF55);
        black += near(p, 0x000000);
    }
    EXPECT_GT(white, 48);   // the boundary: a closed curve
    EXPECT_GT(yellow, 24);  // the axes
    EXPECT_GT(black, 48 * 48 / 3);
}

TEST(WindowFont, GlyphsFromTheConsoleFontAndOurOwn) {
    for (int c = 0x21; c < 0x7F; ++c) {
        EXPECT_TRUE(glyph_from_font(static_cast<uint8_t>(c))) << c;
        EXPECT_GT(ink(static_cast<uint8_t>(c)), 0) << c;
    }
    for (int c = 0x80; c < 0xFF; ++c) EXPECT_GT(ink(static_cast<uint8_t>(c)), 0) << c;
    for (int c = 1; c < 0x20; ++c) EXPECT_GT(ink(static_cast<uint8_t>(c)), 0) << c;
    EXPECT_EQ(ink(0), 0);
    EXPECT_EQ(ink(' '), 0);
    // Our own shades and half blocks, exact.
    EXPECT_EQ(ink(0xDB), 128);
    EXPECT_EQ(ink(0xB1), 64);
    EXPECT_EQ(ink(0xB0), 32);
    EXPECT_EQ(ink(0xB2), 96);
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(glyph_rows(0xDC)[r], r >= 8 ? 0xFF : 0x00);
        EXPECT_EQ(glyph_rows(0xDF)[r], r < 8 ? 0xFF : 0x00);
        EXPECT_EQ(glyph_rows(0xDD)[r], 0xF0);
        EXPECT_EQ(glyph_rows(0xDE)[r], 0x0F);
    }
    // Box lines reach the cell edges, so frames join: ─ spans the width, │ and ║ the height.
    bool full_row = false;
    for (int r = 0; r < 16; ++r) full_row |= glyph_rows(0xC4)[r] == 0xFF;
    EXPECT_TRUE(full_row);
    for (int r = 0; r < 16; ++r) {
        EXPECT_NE(glyph_rows(0xB3)[r], 0) << r;
        EXPECT_NE(glyph_rows(0xBA)[r], 0) << r;
    }
}

class TextPicture : public ::testing::Test {
  protected:
    void SetUp() override { reset_machine(); }
    static uint8_t pixel(const IndexedImage& img, int x, int y) {
        return img.pixels[static_cast<std::size_t>(y) * img.width + x];
    }
};

TEST_F(TextPicture, CellsColoursBlinkAndCursor) {
    Machine& m = machine();
    m.text[0] = 0xDB;
    m.text[1] = 0x1E;  // yellow on blue
    m.text[2] = 0xDB;
    m.text[3] = 0x9C;  // blinking light red on blue
    m.cursor_col = 5;
    m.cursor_row = 2;  // shape 6..7 of an 8-line cell: rows 12..15 of 16
    IndexedImage on = render_text_screen(m, true);
    ASSERT_EQ(on.width, 640);
    ASSERT_EQ(on.height, 400);
    EXPECT_EQ(pixel(on, 3, 8), 14);
    EXPECT_EQ(pixel(on, 11, 8), 12);
    EXPECT_EQ(pixel(on, 5 * 8 + 3, 2 * 16 + 11), 0);
    EXPECT_EQ(pixel(on, 5 * 8 + 3, 2 * 16 + 12), 7);
    EXPECT_EQ(pixel(on, 5 * 8 + 3, 2 * 16 + 15), 7);
    IndexedImage off = render_text_screen(m, false);
    EXPECT_EQ(pixel(off, 3, 8), 14);
    EXPECT_EQ(pixel(off, 11, 8), 1);                   // the blinking one shows its background
    EXPECT_EQ(pixel(off, 5 * 8 + 3, 2 * 16 + 13), 0);  // the cursor blinks too
    m.cursor_start = 0x20;                             // hidden
    EXPECT_EQ(pixel(render_text_screen(m, true), 5 * 8 + 3, 2 * 16 + 13), 0);
    m.cursor_start = 0;
    m.cursor_end = 7;  // a full block
    EXPECT_EQ(pixel(render_text_screen(m, true), 5 * 8 + 3, 2 * 16), 7);
}

TEST_F(TextPicture, MonochromeAttributes) {
    reset_machine(Adapter::herc, 7);
    Machine& m = machine();
    m.text[0] = 0xDB;
    m.text[1] = 0x70;  // reverse: black on light
    m.text[2] = ' ';
    m.text[3] = 0x70;
    m.text[4] = 'x';
    m.text[5] = 0x01;  // underlined
    m.cursor_start = 0x20;
    IndexedImage img = render_text_screen(m, true);
    EXPECT_EQ(pixel(img, 3, 3), 0);
    EXPECT_EQ(pixel(img, 8 + 3, 3), 7);
    EXPECT_EQ(pixel(img, 16 + 3, 14), 7);  // the underline
}

struct KeyCase {
    SDL_Keycode sym;
    uint16_t mod;
    SdlKeyAction::Kind kind;
    uint8_t ch, scan;
};

TEST(WindowKeys, PcCodesOfKeyEvents) {
    using K = SdlKeyAction;
    const KeyCase cases[] = {
        {SDLK_F1, 0, K::key, 0, 59},
        {SDLK_F10, 0, K::key, 0, 68},
        {SDLK_F2, KMOD_LSHIFT, K::key, 0, 85},
        {SDLK_UP, 0, K::key, 0, 72},
        {SDLK_DOWN, 0, K::key, 0, 80},
        {SDLK_LEFT, 0, K::key, 0, 75},
        {SDLK_RIGHT, 0, K::key, 0, 77},
        {SDLK_LEFT, KMOD_LCTRL, K::key, 0, 115},
        {SDLK_RIGHT, KMOD_RCTRL, K::key, 0, 116},
        {SDLK_HOME, 0, K::key, 0, 71},
        {SDLK_END, 0, K::key, 0, 79},
        {SDLK_PAGEUP, 0, K::key, 0, 73},
        {SDLK_PAGEDOWN, 0, K::key, 0, 81},
        {SDLK_INSERT, 0, K::key, 0, 82},
        {SDLK_DELETE, 0, K::key, 0, 83},
        {SDLK_KP_8, 0, K::key, 0, 72},         // keypad without Num Lock
        {SDLK_KP_8, KMOD_NUM, K::none, 0, 0},  // with it: the digit comes as text
        {SDLK_RETURN, 0, K::key, 13, 28},
        {SDLK_KP_ENTER, 0, K::key, 13, 28},
        {SDLK_RETURN, KMOD_LCTRL, K::key, 10, 28},
        {SDLK_BACKSPACE, 0, K::key, 8, 14},
        {SDLK_BACKSPACE, KMOD_LCTRL, K::key, 127, 14},
        {SDLK_ESCAPE, 0, K::key, 27, 1},
        {SDLK_TAB, 0, K::key, 9, 15},
        {SDLK_g, KMOD_LALT, K::key, 0, 34},
        {SDLK_d, KMOD_LALT, K::key, 0, 32},
        {SDLK_g, KMOD_RALT, K::none, 0, 0},  // AltGr types
        {SDLK_c, KMOD_LCTRL, K::key, 3, 46},
        {SDLK_1, KMOD_LCTRL, K::swallow, 0, 0},
        {SDLK_a, 0, K::none, 0, 0},  // plain letters come as text
        {SDLK_RETURN, KMOD_LALT, K::toggle_fullscreen, 0, 0},
        {SDLK_F12, 0, K::screenshot, 0, 0},
        {SDLK_PAUSE, KMOD_LCTRL, K::ctrl_break, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SdlKeyAction a = sdl_key_action(c.sym, c.mod);
        EXPECT_EQ(a.kind, c.kind) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
        if (c.kind == K::key) {
            EXPECT_EQ(a.ch, c.ch) << SDL_GetKeyName(c.sym);
            EXPECT_EQ(a.scan, c.scan) << SDL_GetKeyName(c.sym);
        }
    }
}

TEST(WindowKeys, TextToCodePage437) {
    using V = std::vector<std::pair<uint8_t, uint8_t>>;
    EXPECT_EQ(sdl_text_keys("a"), (V{{'a', 30}}));
    EXPECT_EQ(sdl_text_keys("0.3"), (V{{'0', 11}, {'.', 52}, {'3', 4}}));
    EXPECT_EQ(sdl_text_keys("\xc3\xa9\xe2\x82\xac\xc3\x9f"), (V{{0x82, 0}, {0xE1, 0}}));  // é, € dropped, ß
    EXPECT_TRUE(sdl_text_keys("\xff\xfe").empty());
}

TEST(WindowSound, SquareWaveLengthsAreExact) {
    std::vector<int16_t> out;
    double phase = 0;
    int carry = 0;
    SquareWaveOutput::square_wave(out, 800, 44100, 150, phase, carry);
    EXPECT_EQ(out.size(), 6615u);
    // 70 ms pieces at 44.1 kHz are 3087 samples each; at 48 kHz 3360; many
    // short pieces add up exactly through the carry.
    std::size_t total = 0;
    phase = 0;
    carry = 0;
    for (int i = 0; i < 1000; ++i) {
        SquareWaveOutput::square_wave(out, 440, 22050, 7, phase, carry);
        total += out.size();
    }
    EXPECT_EQ(total, 22050u * 7);
    // A square wave: half the samples high, half low; silence is zeros.
    SquareWaveOutput::square_wave(out, 1000, 48000, 10, phase = 0, carry = 0);
    int high = 0;
    for (int16_t s : out) high += s > 0;
    EXPECT_NEAR(high, 240, 1);
    SquareWaveOutput::square_wave(out, 0, 48000, 10, phase, carry);
    EXPECT_EQ(out.size(), 480u);
    for (int16_t s : out) EXPECT_EQ(s, 0);
}

// The screen in the window: about 4:3, most of the 4:3 place filled, by
// whole multiples where they give that shape, else by scales of a quarter
// so that the blend of neighbouring pixels repeats every four screen pixels
// (the backdrop's checker then stays even: no beats, no stripes).
TEST(WindowScale, WholeMultiplesOrQuarterScalesAtAboutFourToThree) {
    struct Case {
        int ow, oh, sw, sh;
        int w, h, kx, ky;
        bool filtered;
    } cases[] = {
        // the text screen (640x400) and the graphics screen (640x350)
        {1280, 900, 640, 400, 1120, 900, 2, 3, true},     // 1.75 x 2.25
        {1366, 768, 640, 400, 960, 700, 2, 2, true},      // 1.5 x 1.75
        {1920, 1080, 640, 400, 1440, 1000, 3, 3, true},   // 2.25 x 2.5
        {1280, 900, 640, 350, 1120, 875, 2, 3, true},     // 1.75 x 2.5
        {1920, 1080, 640, 350, 1440, 1050, 3, 3, true},   // 2.25 x 3
        {2560, 1440, 640, 350, 1920, 1400, 3, 4, false},  // whole multiples: one step, no filter
        {640, 480, 640, 400, 640, 400, 1, 1, false},      // the screen as it is
        {1600, 1200, 640, 400, 1600, 1200, 3, 3, true},   // 2.5 x 3
    };
    for (const Case& c : cases) {
        const WindowScale s = window_scale(c.ow, c.oh, c.sw, c.sh);
        const std::string at = std::to_string(c.ow) + "x" + std::to_string(c.oh) + " " + std::to_string(c.sh);
        EXPECT_EQ(s.w, c.w) << at;
        EXPECT_EQ(s.h, c.h) << at;
        EXPECT_EQ(s.kx, c.kx) << at;
        EXPECT_EQ(s.ky, c.ky) << at;
        EXPECT_EQ(s.filtered, c.filtered) << at;
        EXPECT_EQ(s.x, (c.ow - s.w) / 2) << at;
        EXPECT_EQ(s.y, (c.oh - s.h) / 2) << at;
    }
    // Every size from the smallest window to a large screen: inside the
    // window, about 4:3, most of the place, quarter scales.
    for (int ow = 640; ow <= 2560; ow += 37)
        for (int oh = 480; oh <= 1600; oh += 41)
            for (int sh : {400, 350}) {
                const WindowScale s = window_scale(ow, oh, 640, sh);
                const std::string at =
                    std::to_string(ow) + "x" + std::to_string(oh) + " " + std::to_string(sh);
                ASSERT_GE(s.x, 0) << at;
                ASSERT_GE(s.y, 0) << at;
                ASSERT_LE(s.x + s.w, ow) << at;
                ASSERT_LE(s.y + s.h, oh) << at;
                EXPECT_NEAR(s.w * 3.0 / (s.h * 4.0), 1.0, 0.2) << at;
                const double place = std::min(ow * 1.0, oh * 4.0 / 3) * std::min(oh * 1.0, ow * 3.0 / 4);
                EXPECT_GE(s.w * 1.0 * s.h, 0.65 * place)
                    << at;  // the least at small windows (a quarter of 640 is 160 pixels)
                // A quarter of the screen's pixels (to the nearest pixel: 350 / 4 is not whole).
                EXPECT_EQ(s.w * 4 % 640, 0) << at;
                EXPECT_LE(std::abs(s.h - std::round(s.h * 4.0 / sh) * sh / 4), 0.5) << at;
                EXPECT_GE(s.kx * 640, s.w) << at;
                EXPECT_GE(s.ky * sh, s.h) << at;
                EXPECT_LT((s.kx - 1) * 640, s.w) << at;
            }
}

}  // namespace
#endif
