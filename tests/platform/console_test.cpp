// The console over the emulated text screen: window, wrap, scroll, clearing,
// cursor, attributes, text modes, the bell, standard output and Ctrl-Break.
#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/headless.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace {

// Takes absolute screen coordinates counted from 1, even while a window is set. A cell is two
// bytes, character then attribute, so (10, 5) reads byte (4 * 80 + 9) * 2 = 658. Nothing checks
// the range: x must be 1 to 80 and y 1 to 25.
char ch_at(int x, int y) {
    return static_cast<char>(machine().text[((y - 1) * 80 + (x - 1)) * 2]);
}
uint8_t attr_at(int x, int y) {
    return machine().text[((y - 1) * 80 + (x - 1)) * 2 + 1];
}
// Both ends are included, so columns 10 to 12 give three characters.
std::string row_text(int y, int x1 = 1, int x2 = 80) {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += ch_at(x, y);
    return s;
}

// The machine and the current host are shared by the whole program, so each test starts from a
// reset machine with its own recording host.
class Console : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_machine();
        machine().echo_stdout = false;
        set_host(&host_);
    }
    void TearDown() override {
        // host_ dies with the fixture, so the global pointer to it is dropped first.
        set_host(nullptr);
        machine().echo_stdout = true;
    }
    HeadlessHost host_;
};

TEST_F(Console, WritesAtTheCursorInTheCurrentAttributeAndMovesOn) {
    set_textattr(0x1E);
    gotoxy(10, 5);
    con_write("abc");
    EXPECT_EQ(row_text(5, 10, 12), "abc");
    EXPECT_EQ(attr_at(10, 5), 0x1E);
    EXPECT_EQ(attr_at(12, 5), 0x1E);
    // Writing colours just the cells it fills; the cell under the cursor keeps its old attribute.
    EXPECT_EQ(attr_at(13, 5), 0x07);
    EXPECT_EQ(wherex(), 13);
    EXPECT_EQ(wherey(), 5);
    // The machine counts the cursor from 0 and across the whole screen, while wherex and wherey
    // count from 1 inside the window.
    EXPECT_EQ(machine().cursor_col, 12);
    EXPECT_EQ(machine().cursor_row, 4);
}

TEST_F(Console, WindowConfinesWrapScrollAndClearing) {
    // Something outside the window that must never change.
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) machine().text[((y - 1) * 80 + (x - 1)) * 2] = '.';
    // The dots above changed character bytes alone, so cells outside the window still hold 0x07
    // and a stray 0x4F would show.
    set_textattr(0x4F);
    window(11, 3, 15, 5);  // 5 columns, 3 rows
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    // Corners are packed as row in the high byte and column in the low one, both from 0: column
    // 11, row 3 becomes (2 << 8) | 10.
    EXPECT_EQ(windmin(), (2 << 8) | 10);
    EXPECT_EQ(windmax(), (4 << 8) | 14);
    clrscr();
    EXPECT_EQ(row_text(3, 10, 16), ".     .");
    EXPECT_EQ(attr_at(11, 3), 0x4F);
    EXPECT_EQ(attr_at(10, 3), 0x07);
    EXPECT_EQ(row_text(2, 11, 15), ".....");
    EXPECT_EQ(row_text(6, 11, 15), ".....");

    con_write("abcdefg");  // wraps at column 15
    EXPECT_EQ(row_text(3, 11, 15), "abcde");
    EXPECT_EQ(row_text(4, 11, 15), "fg   ");
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 2);

    // CR LF leads to the window's third row, the five digits fill it, and the wrap scrolls once:
    // "abcde" is lost and "fg" moves to the top.
    con_write("\r\n12345");  // filling the bottom row moves the cursor below it: the window scrolls
    EXPECT_EQ(row_text(3, 11, 15), "fg   ");
    EXPECT_EQ(row_text(4, 11, 15), "12345");
    EXPECT_EQ(row_text(5, 11, 15), "     ");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 3);
    con_write("X");
    EXPECT_EQ(row_text(5, 11, 15), "X    ");
    EXPECT_EQ(attr_at(15, 5), 0x4F);  // the new row is blank in the current attribute
    EXPECT_EQ(row_text(2, 10, 16), ".......");
    EXPECT_EQ(row_text(6, 10, 16), ".......");
    EXPECT_EQ(row_text(5, 10, 10), ".");
    EXPECT_EQ(row_text(5, 16, 16), ".");

    // The first line end already scrolls, since X stands in the bottom row; the second scrolls
    // again, which brings X from the third row to the first.
    con_writeln();
    con_writeln();  // LF at the bottom scrolls as well
    EXPECT_EQ(row_text(3, 11, 15), "X    ");
    EXPECT_EQ(row_text(4, 11, 15), "     ");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 3);
}

TEST_F(Console, FullRowsFillTheScreenWithoutScrolling) {
    con_write("top");
    gotoxy(1, 1);
    con_write(std::string(1920, '\xB1'));  // rows 1 to 24 exactly
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 25);
    EXPECT_EQ(static_cast<uint8_t>(ch_at(1, 1)), 0xB1);
    EXPECT_EQ(static_cast<uint8_t>(ch_at(80, 24)), 0xB1);
    EXPECT_EQ(row_text(25), std::string(80, ' '));
}

TEST_F(Console, ControlCharacters) {
    gotoxy(5, 2);
    // Backspace steps back onto the b, and c then overwrites it.
    con_write("ab\bc");
    EXPECT_EQ(row_text(2, 5, 7), "ac ");
    con_write("\rZ");
    EXPECT_EQ(ch_at(1, 2), 'Z');
    // The cursor is in column 2 after Z, so the first backspace reaches column 1 and the other two
    // do nothing, rather than climbing to the row above.
    con_write("\b\b\bY");  // backspace stops at the window's left edge
    EXPECT_EQ(ch_at(1, 2), 'Y');
    con_write("\nQ");  // LF keeps the column
    EXPECT_EQ(ch_at(2, 3), 'Q');
    EXPECT_TRUE(host_.tones().empty());
}

TEST_F(Console, BellIsAShortToneOnTheVirtualClock) {
    // A start other than zero shows that tones are stamped with the virtual clock.
    machine().clock_ms = 1000;
    con_write("a\ab");
    EXPECT_EQ(row_text(1, 1, 3), "ab ");  // the bell takes no cell
    ASSERT_EQ(host_.tones().size(), 2u);
    EXPECT_EQ(host_.tones()[0].start_ms, 1000u);
    EXPECT_GT(host_.tones()[0].hz, 0);
    EXPECT_EQ(host_.tones()[1].hz, 0);
    // The host records changes of tone, so the length is the distance from the start of the sound
    // to the entry with 0 Hz that ends it.
    uint64_t len = host_.tones()[1].start_ms - host_.tones()[0].start_ms;
    EXPECT_GE(len, 50u);
    EXPECT_LE(len, 500u);
    EXPECT_EQ(machine().tone_hz, 0);
}

TEST_F(Console, ClreolClearsToTheWindowEdgeOnly) {
    // The extra 160 bytes skip one row of 80 cells: this fills row 2.
    for (int x = 1; x <= 80; ++x) machine().text[(x - 1) * 2 + 160] = '#';
    window(5, 2, 20, 10);
    set_textattr(0x70);
    // Window column 4 is screen column 5 + 4 - 1 = 8, so columns 8 to 20 are cleared and the # in
    // 21 survives.
    gotoxy(4, 1);
    clreol();
    EXPECT_EQ(row_text(2, 1, 21), "#######             #");
    EXPECT_EQ(attr_at(8, 2), 0x70);
    EXPECT_EQ(attr_at(20, 2), 0x70);
    EXPECT_EQ(attr_at(21, 2), 0x07);
    EXPECT_EQ(wherex(), 4);  // the cursor stays
}

TEST_F(Console, GotoxyOutsideTheWindowIsIgnored) {
    window(10, 10, 19, 14);
    gotoxy(3, 2);
    // The window is 10 columns by 5 rows; these pairs lie just past each edge or are negative. The
    // cursor must stay at (3, 2), not be clamped to the edge.
    for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {11, 1}, {1, 6}, {-5, 3}}) {
        gotoxy(x, y);
        EXPECT_EQ(wherex(), 3) << x << "," << y;
        EXPECT_EQ(wherey(), 2) << x << "," << y;
    }
    gotoxy(10, 5);
    EXPECT_EQ(wherex(), 10);
    EXPECT_EQ(wherey(), 5);
    EXPECT_EQ(machine().cursor_col, 18);
    EXPECT_EQ(machine().cursor_row, 13);
}

TEST_F(Console, InvalidWindowIsIgnored) {
    window(3, 4, 50, 20);
    // One fault each: left of column 1, right of 80, below row 25, then columns and rows in
    // reverse order. The corners of the last valid window must remain.
    for (auto w : {std::array{0, 1, 10, 10}, {1, 1, 81, 10}, {1, 1, 10, 26}, {10, 1, 9, 5}, {1, 6, 5, 5}}) {
        window(w[0], w[1], w[2], w[3]);
        EXPECT_EQ(windmin(), (3 << 8) | 2);
        EXPECT_EQ(windmax(), (19 << 8) | 49);
    }
    window(1, 1, 80, 25);
    EXPECT_EQ(windmax(), (24 << 8) | 79);
}

TEST_F(Console, Attributes) {
    struct Case {
        uint8_t before;
        int op;
        int value;
        uint8_t after;
    };
    // op 0: textcolor, 1: textbackground
    const Case cases[] = {
        {0x17, 0, 14, 0x1E},        // foreground only, background kept
        {0x97, 0, 14, 0x1E},        // a plain colour drops blink
        {0x17, 0, 14 + 128, 0x9E},  // blink added
        {0x17, 0, 0x1F, 0x9F},      // above 15 counts as blink
        {0x1E, 1, 4, 0x4E},         // background bits 4-6
        {0x9E, 1, 12, 0xCE},        // low three bits only, blink kept
        {0x4E, 1, 0, 0x0E},
    };
    // Setting the whole attribute first keeps the cases independent of one another.
    for (const Case& c : cases) {
        set_textattr(c.before);
        if (c.op == 0)
            textcolor(c.value);
        else
            textbackground(c.value);
        EXPECT_EQ(textattr(), c.after) << int(c.before) << " op " << c.op << " " << c.value;
    }
    // A value other than 0x07 proves that normvideo returns to the startup attribute and not to a
    // constant.
    machine().startup_attr = 0x1F;
    normvideo();
    EXPECT_EQ(textattr(), 0x1F);
}

TEST_F(Console, TextmodeResetsWindowScreenAttributeAndCursorShape) {
    machine().startup_attr = 0x07;
    set_textattr(0x4E);
    window(5, 5, 10, 10);
    con_write("xyz");
    // Everything is moved off its default beforehand, the cursor shape included, so that each
    // reset can be seen.
    bios_set_cursor_shape(0x20, 0);
    textmode(MONO);
    EXPECT_EQ(bios_video_mode(), 7);
    EXPECT_EQ(windmin(), 0);
    EXPECT_EQ(windmax(), (24 << 8) | 79);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    EXPECT_EQ(textattr(), 0x07);
    // The cursor's lines depend on the mode: 12 to 13 in mode 7, 6 to 7 in mode 3.
    EXPECT_EQ(machine().cursor_start, 12);
    EXPECT_EQ(machine().cursor_end, 13);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(screen_memory()[2 * i], ' ');
        ASSERT_EQ(screen_memory()[2 * i + 1], 0x07);
    }
    textmode(CO80);
    EXPECT_EQ(bios_video_mode(), 3);
    EXPECT_EQ(machine().cursor_start, 6);
    EXPECT_EQ(machine().cursor_end, 7);
    EXPECT_EQ(lastmode(), 3);
    // The pointer is to the machine's own text array, not to a copy, so direct writes through it
    // reach the screen.
    EXPECT_EQ(screen_memory(), machine().text.data());
}

TEST_F(Console, StdWritelnGoesToTheConsoleAndTheCopy) {
    std_writeln("Graphics error");
    std_writeln("second");
    EXPECT_EQ(row_text(1, 1, 14), "Graphics error");
    EXPECT_EQ(row_text(2, 1, 6), "second");
    EXPECT_EQ(wherey(), 3);
    // The copy is kept although the fixture turned the echo off, and its lines end in a bare LF.
    EXPECT_EQ(machine().stdout_copy, "Graphics error\nsecond\n");
}

TEST_F(Console, CtrlBreakEndsTheProgramOnlyWhileTheCheckIsOn) {
    set_checkbreak(false);
    machine().break_pending = true;
    EXPECT_NO_THROW(con_write("a"));
    EXPECT_FALSE(machine().break_pending);  // ignored and dropped

    set_checkbreak(true);
    EXPECT_TRUE(checkbreak());
    machine().break_pending = true;
    try {
        con_write("b");
        FAIL() << "no user break";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 255);
    }
    // The earlier "a" took column 1, so a "b" would have landed here.
    EXPECT_EQ(ch_at(2, 1), ' ');  // nothing was written after the break

    // Asking for a key honours the break too, so a program that writes nothing while it polls can
    // still be ended.
    machine().break_pending = true;
    try {
        keypressed();
        FAIL() << "no user break";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 255);
    }
}

}  // namespace
