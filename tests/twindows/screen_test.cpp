/*
 * Checks the text-mode screen helpers and the yes/no dialog against the simulated machine's text
 * memory, cell by cell. Nearly every test draws through the toolkit and then reads characters and
 * attributes back by 1-based column and row. The drawing tests build on one another: raw writes
 * and range errors first, then centring and width fitting, then whole boxes, then the stack of
 * saved screens. The dialog tests queue a key script first, because the dialog reads its keys
 * while it runs, and then look at the screens the host recorded while it waited. Tests that loop
 * over cases mostly restart the program so that nothing carries over.
 */
#include <cstring>
#include <map>

#include "../support/screen_rows.h"
#include "platform/runtime.h"
#include "toolkit_fixture.h"

class Screen : public Toolkit {};

// Covers how the look is chosen: display mode 7 is monochrome by itself, and in mode 3 a first
// argument that starts with "/" or "-" followed by m in either case selects it. The second
// argument has no say, as the case with "/x" before "/m" shows.
TEST_F(Screen, LookAndColourWordsFromDisplayAndStartOption) {
    struct Case {
        uint8_t mode;
        std::vector<std::string> args;
        bool mono;
        // The stored option keeps at most four characters, so "/monochrome" is remembered as
        // "/mon", and it is kept whether or not it selects anything.
        std::string option;
    };
    const Case cases[] = {
        {3, {}, false, ""},       {3, {"/m"}, true, "/m"},
        {3, {"-M"}, true, "-M"},  {3, {"/monochrome"}, true, "/mon"},
        {3, {"m"}, false, "m"},  // one character never selects it
        {3, {"mx"}, false, "mx"}, {3, {"/x", "/m"}, false, "/x"},
        {7, {}, true, ""},        {7, {"/c"}, true, "/c"},
    };
    for (const Case& c : cases) {
        start(c.mode, c.args);
        // The mode is cast to int for the message, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(screen_state.is_mono, c.mono) << int(c.mode) << " " << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(screen_state.start_option, c.option);
        EXPECT_EQ(screen_state.video_mode, c.mode);
        EXPECT_EQ(screen_state.saved_screen_count, 0);
        // Each colour set packs eight 4-bit fields into one word, so a single hex digit that
        // differs means one wrong colour or frame style.
        EXPECT_EQ(screen_state.title_colours, c.mono ? 0x0007FFF7u : 0x1003FF67u);
        EXPECT_EQ(screen_state.menu_colours, c.mono ? 0x0307F7F7u : 0x73F11140u);
        EXPECT_EQ(screen_state.entry_colours, screen_state.menu_colours);
        EXPECT_EQ(screen_state.help_colours, c.mono ? 0x70070000u : 0x10717777u);
        EXPECT_EQ(screen_state.alert_colours, c.mono ? 0x0007F7F7u : 0x40F4FFFFu);
        EXPECT_EQ(screen_state.normal_background, 0);
        EXPECT_EQ(screen_state.normal_foreground, 15);
    }
}

TEST_F(Screen, WriteAtWritesCharactersOnlyAndWrapsToTheNextRow) {
    // Four cells from column 79 cover 79 and 80 of row 1 and then 1 and 2 of row 2. The text that
    // follows takes the same cells, so the 0x1E checks show that write_at leaves attributes alone,
    // and column 3 of row 2 must still have the start-up 0x17.
    paint_attributes(79, 1, 4, 0x1E);
    write_at(79, 1, "abcd");
    EXPECT_EQ(row_text(1, 79, 80), "ab");
    EXPECT_EQ(row_text(2, 1, 2), "cd");
    EXPECT_EQ(attr_at(80, 1), 0x1E);
    EXPECT_EQ(attr_at(2, 2), 0x1E);
    EXPECT_EQ(attr_at(3, 2), 0x17);

    // A count of zero or below paints nothing and is not an error.
    paint_attributes(5, 5, 0, 0x4F);
    paint_attributes(5, 5, -3, 0x4F);
    EXPECT_EQ(attr_at(5, 5), 0x17);

    // Texts are cut to 80 characters.
    write_at(1, 10, std::string(85, 'x'));
    EXPECT_EQ(row_text(10), std::string(80, 'x'));
    EXPECT_EQ(char_at(1, 11), ' ');
}

TEST_F(Screen, OutsideTheScreenIsARangeErrorAndWritesNothing) {
    // This is a full copy of the text memory, taken before the bad calls and compared after them,
    // so a partial write ahead of an error would show.
    auto before = machine().text;
    // Gives the run error code that f raises, or 0 when f returns normally, so 0 below means the
    // call was accepted.
    auto range_error = [](auto f) {
        try {
            f();
        } catch (const RunError& e) {
            return e.code;
        }
        return 0;
    };
    // Column 80 of row 25 is the last cell. One character fits there and two do not, and the whole
    // text is refused rather than its first character being written.
    EXPECT_EQ(range_error([] { write_at(80, 25, "ab"); }), 201);
    EXPECT_EQ(range_error([] { write_at(0, 1, "a"); }), 201);
    EXPECT_EQ(range_error([] { write_at(1, 26, "a"); }), 201);
    EXPECT_EQ(range_error([] { write_at(-32768, -32768, "a"); }), 201);
    // From column 1 of the last row just 80 cells remain, so a count of 81 fails while 80 passes
    // further down. The next two calls show that an attribute must lie in 0..255.
    EXPECT_EQ(range_error([] { paint_attributes(1, 25, 81, 0x70); }), 201);
    EXPECT_EQ(range_error([] { paint_attributes(1, 1, 1, 256); }), 201);
    EXPECT_EQ(range_error([] { paint_attributes(1, 1, 1, -1); }), 201);
    // This comparison has to come before the two accepted calls below, which do change the screen.
    EXPECT_EQ(machine().text, before);
    EXPECT_EQ(range_error([] { write_at(80, 25, "a"); }), 0);
    EXPECT_EQ(range_error([] { paint_attributes(1, 25, 80, 0x70); }), 0);
}

TEST_F(Screen, WriteCentredReturnsTheFirstColumn) {
    uint8_t x = 0;
    // The expected columns follow (80 - length) div 2 + 1: length 20 gives 31, length 9 gives 35 +
    // 1 = 36, and an empty text gives 41. With an odd length the spare blank falls on the right.
    write_centred(std::string(20, 'c'), 7, x);
    EXPECT_EQ(x, 31);
    EXPECT_EQ(row_text(7, 31, 50), std::string(20, 'c'));
    write_centred(std::string(9, 'd'), 8, x);
    EXPECT_EQ(x, 36);
    write_centred("", 9, x);
    EXPECT_EQ(x, 41);
}

TEST_F(Screen, TitleBandHeight) {
    // The band has one row for each title that is not empty and one more for the separator under
    // them; with no titles there is neither.
    EXPECT_EQ(title_band_height("", ""), 0);
    EXPECT_EQ(title_band_height("a", ""), 2);
    EXPECT_EQ(title_band_height("", "b"), 2);
    EXPECT_EQ(title_band_height("a", "b"), 3);
}

TEST_F(Screen, FitSpanWidensWithTheLargerHalfLeftAndStaysOnScreen) {
    struct Case {
        int16_t width, left, right, want_left, want_right;
    };
    // The space inside a frame is right - left - 1. For width 10 in 2..5 that is 2, so 8 columns
    // are missing: four go to each side, giving -2..9, and the span then moves right by 3 to
    // 1..12. For width 9 in 35..44 the single missing column goes to the left.
    const Case cases[] = {
        {12, 35, 44, 33, 46},                       // 8 columns inside, 4 short
        {9, 35, 44, 34, 44},  {8, 35, 44, 35, 44},  // fits
        {0, 10, 11, 10, 11},                        // width 0 never narrows
        {0, 10, 10, 9, 10},                         // no room between them: one column more
        {-5, 10, 20, 10, 20}, {10, 2, 5, 1, 12},    // pushed off the left edge: shifted right
        {10, 75, 79, 69, 80},                       // pushed off the right edge: shifted left
        {78, 30, 40, 1, 80},
    };
    for (const Case& c : cases) {
        // fit_span changes its arguments in place, so it works on copies and the failure messages
        // can still show the span asked for.
        int16_t l = c.left, r = c.right;
        fit_span(c.width, l, r);
        EXPECT_EQ(l, c.want_left) << c.width << " " << c.left << ".." << c.right;
        EXPECT_EQ(r, c.want_right) << c.width << " " << c.left << ".." << c.right;
    }
}

namespace {
// Background blue, double frame, frame yellow, titles light cyan, body light green.
constexpr BoxColours test_colours = 0x1300EB0A;
// Those attributes, and the empty screen's, as cells of an attribute block.
const std::map<uint8_t, char> box_key = {{0x17, '.'}, {0x1E, 'f'}, {0x1B, 't'}, {0x1A, 'b'}};
}  // namespace

TEST_F(Screen, BoxWithoutTitles) {
    draw_box("", "", test_colours, 20, 40, 16, 20);
    // The box and one cell round it: nothing outside the box changes.
    EXPECT_EQ(text_block(19, 15, 41, 21), R"(

 ╔═══════════════════╗
 ║                   ║
 ║                   ║
 ║                   ║
 ╚═══════════════════╝
)");
    EXPECT_EQ(attr_block(19, 15, 41, 21, box_key), R"(
.......................
.fffffffffffffffffffff.
.fbbbbbbbbbbbbbbbbbbbf.
.fbbbbbbbbbbbbbbbbbbbf.
.fbbbbbbbbbbbbbbbbbbbf.
.fffffffffffffffffffff.
.......................)");
    // Ready for body text: full-screen window, cursor inside, text colour.
    EXPECT_EQ(windmin(), 0);
    // The window corners pack the row in the high byte and the column in the low byte, both
    // counted from 0, so the full screen ends at row 24, column 79.
    EXPECT_EQ(windmax(), (24 << 8) | 79);
    EXPECT_EQ(wherex(), 21);
    EXPECT_EQ(wherey(), 17);
    EXPECT_EQ(textattr(), 0x1A);
}

TEST_F(Screen, BoxWithOneTitleHasItsBandAndSeparator) {
    draw_box("Abc", "", test_colours, 20, 40, 5, 10);
    // The title from column (20+40-3+2) div 2 = 29.
    EXPECT_EQ(text_block(20, 5, 40, 10), R"(
╔═══════════════════╗
║        Abc        ║
╠═══════════════════╣
║                   ║
║                   ║
╚═══════════════════╝)");
    EXPECT_EQ(attr_block(20, 5, 40, 10, box_key), R"(
fffffffffffffffffffff
ftttttttttttttttttttf
fffffffffffffffffffff
fbbbbbbbbbbbbbbbbbbbf
fbbbbbbbbbbbbbbbbbbbf
fffffffffffffffffffff)");
    EXPECT_EQ(wherex(), 21);
    // The body starts at top + 1 + band height: here 5 + 1 + 2 = 8. The box without titles gives
    // 16 + 1 + 0 = 17 and the one with two titles 2 + 1 + 3 = 6.
    EXPECT_EQ(wherey(), 8);

    // A lone second title lands on the same row.
    start();
    draw_box("", "Xyz", test_colours, 20, 40, 5, 10);
    EXPECT_EQ(row_text(6, 29, 31), "Xyz");
    // 0xCC is the left junction of the double frame in code page 437, so the separator sits right
    // under the single title row.
    EXPECT_EQ(char_at(20, 7), 0xCC);
}

TEST_F(Screen, BoxWithTwoTitles) {
    draw_box("First", "Second", test_colours, 10, 50, 2, 8);
    // Both from column 28: (10+50-5+2) div 2 and (10+50-6+2) div 2.
    EXPECT_EQ(text_block(10, 2, 50, 8), R"(
╔═══════════════════════════════════════╗
║                 First                 ║
║                 Second                ║
╠═══════════════════════════════════════╣
║                                       ║
║                                       ║
╚═══════════════════════════════════════╝)");
    EXPECT_EQ(attr_block(10, 2, 50, 8, box_key), R"(
fffffffffffffffffffffffffffffffffffffffff
ftttttttttttttttttttttttttttttttttttttttf
ftttttttttttttttttttttttttttttttttttttttf
fffffffffffffffffffffffffffffffffffffffff
fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf
fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf
fffffffffffffffffffffffffffffffffffffffff)");
    EXPECT_EQ(wherey(), 6);
}

TEST_F(Screen, BoxWidensForALongTitleAndShiftsAtTheEdges) {
    // Columns 35..44 hold 8 characters and the title needs 12, so the frame grows by two on each
    // side to 33..46.
    draw_box("Twelve chars", "", test_colours, 35, 44, 10, 14);
    EXPECT_EQ(char_at(33, 10), 0xC9);
    EXPECT_EQ(char_at(46, 10), 0xBB);
    EXPECT_EQ(row_text(11, 34, 45), "Twelve chars");

    start();
    // Three columns inside are 9 short of 12. Widening gives -4..9, and moving that right by 5
    // gives 1..14; the next case mirrors this at the right edge, where 71..84 becomes 67..80.
    draw_box("Twelve chars", "", test_colours, 1, 5, 10, 14);
    EXPECT_EQ(char_at(1, 10), 0xC9);
    EXPECT_EQ(char_at(14, 10), 0xBB);
    EXPECT_EQ(row_text(11, 2, 13), "Twelve chars");

    start();
    draw_box("Twelve chars", "", test_colours, 76, 80, 10, 14);
    EXPECT_EQ(char_at(67, 10), 0xC9);
    EXPECT_EQ(char_at(80, 10), 0xBB);

    // Wider than the screen: the title is cut to what a full-width box holds.
    start();
    draw_box(std::string(80, 'w'), "", test_colours, 30, 40, 10, 14);
    EXPECT_EQ(char_at(1, 10), 0xC9);
    EXPECT_EQ(char_at(80, 10), 0xBB);
    EXPECT_EQ(row_text(11, 2, 79), std::string(78, 'w'));
    EXPECT_EQ(char_at(1, 11), 0xBA);
    EXPECT_EQ(char_at(80, 11), 0xBA);
}

// Columns asked for past the screen's edges are brought to the edges; no
// frame cell lands on a neighbouring row.
TEST_F(Screen, BoxColumnsPastTheEdgesStayOnTheScreen) {
    struct Case {
        std::string title;
        int16_t left, right;
        int want_left, want_right;
    };
    // The order of the steps matters in the case -5..20 with a title of 20. Brought to the screen
    // first it is 1..20 with 18 columns inside, which widens to 0..21 and shifts to 1..22.
    // Measured before that, -5..20 would seem to have 24 columns inside and need no widening.
    const Case cases[] = {
        {"", 0, 30, 1, 30},
        {"", 50, 81, 50, 80},
        {"", -5, 90, 1, 80},
        {std::string(20, 't'), -5, 20, 1, 22},  // on the screen first, then widened
        {std::string(78, 't'), 0, 80, 1, 80},
    };
    for (const Case& c : cases) {
        start();
        // The screen is filled with dots because a stray blank written on an empty screen could
        // not be seen.
        for (int y = 1; y <= 25; ++y) write_at(1, static_cast<int16_t>(y), std::string(80, '.'));
        draw_box(c.title, "", test_colours, c.left, c.right, 10, 14);
        EXPECT_EQ(row_text(9), std::string(80, '.')) << c.left << ".." << c.right;
        EXPECT_EQ(row_text(15), std::string(80, '.')) << c.left << ".." << c.right;
        EXPECT_EQ(char_at(c.want_left, 10), 0xC9) << c.left << ".." << c.right;
        EXPECT_EQ(char_at(c.want_right, 10), 0xBB) << c.left << ".." << c.right;
        EXPECT_EQ(char_at(c.want_left, 14), 0xC8) << c.left << ".." << c.right;
        EXPECT_EQ(char_at(c.want_right, 14), 0xBC) << c.left << ".." << c.right;
        for (int y = 10; y <= 14; ++y) {
            for (int x = 1; x < c.want_left; ++x) EXPECT_EQ(char_at(x, y), '.');
            for (int x = c.want_right + 1; x <= 80; ++x) EXPECT_EQ(char_at(x, y), '.');
            // The high half of an attribute is the background. The mask with 7 keeps the three
            // bits that name a background colour in field 7, the top digit of the colour word.
            EXPECT_EQ(attr_at(c.want_left, y) >> 4, colour_field(test_colours, 7) & 7);
            EXPECT_EQ(attr_at(c.want_right, y) >> 4, colour_field(test_colours, 7) & 7);
        }
        if (!c.title.empty()) {
            EXPECT_EQ(row_text(11, c.want_left + 1, c.want_left + static_cast<int>(c.title.size())), c.title);
        }
    }
}

TEST_F(Screen, FrameStylesAndStyleAboveSixIsBlank) {
    for (unsigned style = 0; style <= 9; ++style) {
        start();
        // Replaces just the frame style, the 4-bit field at bits 24 to 27, and keeps the test
        // colours.
        BoxColours colours = (test_colours & ~0x0F000000u) | (style << 24);
        draw_box("T", "", colours, 10, 20, 5, 9);
        // Row 6 of the table is the blank style, and styles 7 to 9 are expected to draw like it.
        // Within a row the order is the four corners (top left, top right, bottom left, bottom
        // right), right side, left side, the line used for both top and separator, bottom line,
        // then the right and left junctions.
        const uint8_t* fs = frame_styles[std::min(style, 6u)];
        EXPECT_EQ(char_at(10, 5), fs[0]) << style;
        EXPECT_EQ(char_at(20, 5), fs[1]) << style;
        EXPECT_EQ(char_at(10, 9), fs[2]) << style;
        EXPECT_EQ(char_at(20, 9), fs[3]) << style;
        EXPECT_EQ(char_at(20, 6), fs[4]) << style;
        EXPECT_EQ(char_at(10, 6), fs[5]) << style;
        // Title "T" is centred at column 15 of row 6, so rows 5 and 7 in that column still show
        // the frame's own lines.
        EXPECT_EQ(char_at(15, 5), fs[6]) << style;
        EXPECT_EQ(char_at(15, 7), fs[6]) << style;
        EXPECT_EQ(char_at(15, 9), fs[7]) << style;
        EXPECT_EQ(char_at(20, 7), fs[8]) << style;
        EXPECT_EQ(char_at(10, 7), fs[9]) << style;
    }
    for (uint8_t b : frame_styles[6]) EXPECT_EQ(b, 0x20);
}

TEST_F(Screen, StackRestoresScreenCursorWindowAndAttribute) {
    write_at(1, 1, "bottom");
    // The first saved state has a small window, a cursor position counted within that window, and
    // its own attribute. All of these must come back, not just the characters.
    window(5, 5, 40, 20);
    gotoxy(3, 4);
    set_textattr(0x4E);
    save_screen();
    auto bottom = machine().text;

    // The second state differs from the first in window, cursor, attribute and text, so restoring
    // the wrong level would fail the checks.
    window(1, 1, 80, 25);
    set_textattr(0x1F);
    write_at(1, 1, "middle");
    gotoxy(10, 10);
    save_screen();
    auto middle = machine().text;
    EXPECT_EQ(screen_state.saved_screen_count, 2);

    draw_box("x", "y", screen_state.alert_colours, 2, 70, 2, 20);
    // Puts the top saved screen back but keeps it on the stack, hence the count of 2 afterwards.
    // Drawing the box has also moved the cursor and changed the attribute, so those have to be
    // restored as well.
    renew_saved_screen();
    EXPECT_EQ(screen_state.saved_screen_count, 2);
    EXPECT_EQ(machine().text, middle);
    EXPECT_EQ(wherex(), 10);
    EXPECT_EQ(textattr(), 0x1F);

    draw_box("x", "y", screen_state.alert_colours, 2, 70, 2, 20);
    // Unwinds the stack to the first state saved. The expected corners are those of window(5, 5,
    // 40, 20) counted from 0.
    restore_all_screens();
    EXPECT_EQ(screen_state.saved_screen_count, 0);
    EXPECT_EQ(machine().text, bottom);
    EXPECT_EQ(windmin(), (4 << 8) | 4);
    EXPECT_EQ(windmax(), (19 << 8) | 39);
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 4);
    EXPECT_EQ(textattr(), 0x4E);

    // Nothing saved: nothing to restore.
    restore_screen();
    EXPECT_EQ(screen_state.saved_screen_count, 0);
    EXPECT_EQ(machine().text, bottom);
}

TEST_F(Screen, CursorVisibility) {
    set_cursor_visible(false);
    EXPECT_EQ(screen_state.cursor_visible, 0);
    EXPECT_EQ(machine().cursor_start, 0x20);
    set_cursor_visible(true);
    EXPECT_EQ(screen_state.cursor_visible, 1);
    EXPECT_EQ(machine().cursor_start, 6);
    EXPECT_EQ(machine().cursor_end, 7);
    start(7);
    set_cursor_visible(true);
    EXPECT_EQ(machine().cursor_start, 12);
    EXPECT_EQ(machine().cursor_end, 13);
}

// ---------------------------------------------------------------- yes/no

class YesNo : public Toolkit {};

// The dialog's cells: white on red (the box and the hot letters), grey on red
// (the rest of a button), the current button, and the empty screen.
const std::map<uint8_t, char> yes_no_key = {{0x4F, 'W'}, {0x47, 'g'}, {0x74, 'S'}, {0x17, '.'}};

TEST_F(YesNo, GeometryAndStartingColours) {
    keys("Enter");
    auto before = machine().text;
    EXPECT_EQ(ask_yes_no("0123456789", 18, false), 2);
    // The host records one screen for each wait for a key, so entry 0 shows the dialog as it first
    // appears and a script of three keys leaves three entries.
    ASSERT_EQ(host_.seen.size(), 1u);
    const auto& t = host_.seen[0].text;
    // Alert colours, single frame; c = 26 + 10 + 3 = 39: the current "Nie"
    // button from 48, "T" hot at 42, "ak" plain.
    EXPECT_EQ(text_block(t, 25, 17, 55, 21), R"(

 ┌───────────────────────────┐
 │ 0123456789    Tak    Nie  │
 └───────────────────────────┘
)");
    // At first just the two letters "ak" of the button that is not current are grey; the blanks on
    // either side of the word still have the box colour. Once the selection has moved, a button
    // that loses it is repainted over all five cells, so its blanks turn grey too.
    EXPECT_EQ(attr_block(t, 25, 17, 55, 21, yes_no_key), R"(
...............................
.WWWWWWWWWWWWWWWWWWWWWWWWWWWWW.
.WWWWWWWWWWWWWWWWWggWWWSSSSSWW.
.WWWWWWWWWWWWWWWWWWWWWWWWWWWWW.
...............................)");
    EXPECT_EQ(host_.seen[0].cursor_x, 48);
    EXPECT_EQ(host_.seen[0].cursor_y, 19);
    // The dialog is gone, the stack as it was, and it never beeps.
    EXPECT_EQ(machine().text, before);
    EXPECT_EQ(screen_state.saved_screen_count, 0);
    EXPECT_TRUE(tones().empty());
}

TEST_F(YesNo, MovingTheSelection) {
    keys("Left Right Enter");
    EXPECT_EQ(ask_yes_no("0123456789", 18, false), 2);
    ASSERT_EQ(host_.seen.size(), 3u);
    EXPECT_EQ(attr_block(host_.seen[1].text, 26, 19, 54, 19, yes_no_key), R"(
WWWWWWWWWWWWWWWSSSSSWWgWgggWW)");
    // The cursor stands on the first cell of the current button, column 41 for "Tak" and 48 for
    // "Nie".
    EXPECT_EQ(host_.seen[1].cursor_x, 41);
    EXPECT_EQ(attr_block(host_.seen[2].text, 26, 19, 54, 19, yes_no_key), R"(
WWWWWWWWWWWWWWWgWgggWWSSSSSWW)");
    EXPECT_EQ(host_.seen[2].cursor_x, 48);
}

TEST_F(YesNo, MonochromeAttributes) {
    start(7);
    keys("Left Enter");
    EXPECT_EQ(ask_yes_no("0123456789", 18, false), 1);
    const auto& t = host_.seen[0].text;
    // Monochrome has no colours to tell the parts apart: the current button is in reverse video,
    // the hot letter is bright and the rest of the other button is normal.
    EXPECT_EQ(attr_at(t, 48, 19), 0x70);
    EXPECT_EQ(attr_at(t, 42, 19), 0x0F);
    EXPECT_EQ(attr_at(t, 43, 19), 0x07);
    const auto& left = host_.seen[1].text;
    EXPECT_EQ(attr_at(left, 41, 19), 0x70);
    EXPECT_EQ(attr_at(left, 49, 19), 0x0F);
    EXPECT_EQ(attr_at(left, 50, 19), 0x07);
}

TEST_F(YesNo, Answers) {
    struct Case {
        const char* script;
        bool esc_disabled;
        int16_t answer;
        std::size_t keys_left;
    };
    // Yes is 1 and No is 2, with No current at the start. The selection stops at the ends instead
    // of wrapping round, and Esc answers No even when "Tak" is current. A letter key answers at
    // once, whichever button is current.
    const Case cases[] = {
        {"t", false, 1, 0},
        {"T", false, 1, 0},
        {"n", false, 2, 0},
        {"Left N", false, 2, 0},
        {"Enter", false, 2, 0},
        {"Left Enter", false, 1, 0},
        {"Right Enter", false, 2, 0},
        {"Right Right Left Enter", false, 1, 0},
        {"Esc x", false, 2, 1},
        {"Left Esc", false, 2, 0},
        {"Left Esc Enter", true, 1, 0},  // Esc ignored when disabled
        {"Esc t", true, 1, 0},
        {"K Enter", false, 1, 0},     // 75 like Left
        {"K M Enter", false, 2, 0},   // 77 like Right
        {"Ctrl+Right", false, 1, 0},  // second code 116 = "t"
        {"x Space F1 Enter", false, 2, 0},
    };
    for (const Case& c : cases) {
        start();
        keys(c.script);
        EXPECT_EQ(ask_yes_no("Koniec?", 12, c.esc_disabled), c.answer) << c.script;
        // The number of keys left shows that the dialog stops at the key that answers it: after
        // "Esc x" the x is still waiting.
        EXPECT_EQ(host_.steps_left(), c.keys_left) << c.script;
        EXPECT_EQ(screen_state.saved_screen_count, 0) << c.script;
    }
}

TEST_F(YesNo, TypeAheadIsDiscardedBeforeEachKey) {
    // Had the early "t" been read, the answer would be 1; the expected 2 comes from Enter on the
    // starting button.
    keys("~t Enter");
    EXPECT_EQ(ask_yes_no("Koniec?", 12, false), 2);
}

TEST_F(YesNo, LongQuestionIsCutToFitTheScreen) {
    keys("Enter");
    // The box is 19 columns wider than the question, so a question cut to 60 characters takes 79
    // columns and the frame runs from 1 to 79.
    std::string q(70, 'q');
    EXPECT_EQ(ask_yes_no(q, 5, false), 2);
    const auto& t = host_.seen[0].text;
    EXPECT_EQ(char_at(t, 1, 5), 0xDA);
    EXPECT_EQ(char_at(t, 79, 5), 0xBF);
    EXPECT_EQ(row_text(t, 6, 3, 62), std::string(60, 'q'));
}
