// The byte stream of the graphic screen print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print_fixture.h"

using namespace std::string_literals;

namespace {

const std::string cancel_line = "*** Operation cancelled ***\r\n";

// Checks the layout of a printout of a (x_max + 1) x (y_max + 1) area and
// decodes it back into the pixels it shows; `lines` is the number of
// printed lines found.  Returns false (with a failure) on a layout error.
struct Decoded {
    int lines = 0;
    std::vector<std::vector<bool>> set;  // [x][y]
    std::string tail;                    // what follows the last complete line
};

Decoded decode(const std::vector<uint8_t>& s, int x_max, int y_max, int margin) {
    Decoded d;
    d.set.assign(x_max + 1, std::vector<bool>(y_max + 1, false));
    std::size_t i = 0;
    EXPECT_GE(s.size(), 3u);
    EXPECT_EQ(std::string(s.begin(), s.begin() + 3), "\x1b\x33\x18");
    i = 3;
    const int n = y_max + 1;
    std::string start(std::max(margin, 1), ' ');
    start += std::string{'\x1b', '*', '\0', static_cast<char>(n % 256), static_cast<char>(n / 256)};
    const std::size_t line_len = start.size() + n + 16 + 2;
    for (int c = x_max; c >= 0 && i + line_len <= s.size(); c -= 8) {
        if (std::string(s.begin() + i, s.begin() + i + start.size()) != start) break;
        i += start.size();
        for (int y = 0; y <= y_max; ++y, ++i)
            for (int k = 0; k < 8; ++k)
                if (s[i] & (0x80 >> k)) {
                    EXPECT_GE(c - k, 0) << "a dot beyond the left edge";
                    if (c - k >= 0) d.set[c - k][y] = true;
                }
        for (int k = 0; k < 16; ++k, ++i) EXPECT_EQ(s[i], 0) << "line end byte " << k;
        EXPECT_EQ(s[i], '\r');
        EXPECT_EQ(s[i + 1], '\n');
        i += 2;
        ++d.lines;
    }
    d.tail.assign(s.begin() + i, s.end());
    return d;
}

class ScreenPrint : public GraphicsMachine {};

TEST_F(ScreenPrint, WholeScreenIsSentByteExactAndTurnedBy90Degrees) {
    start_screen();
    ASSERT_EQ(getmaxx(), 639);
    ASSERT_EQ(getmaxy(), 349);
    ASSERT_EQ(print_margin_state.print_margin, 12);  // set when graphics start
    draw_test_pattern(640, 350);
    ScreenMemory before = machine().g.fb;

    print_graphics_screen();

    const auto& s = printer_->bytes;
    ASSERT_EQ(s.size(), 3u + 80u * (12 + 5 + 350 + 16 + 2));
    // The first line exactly: 12 spaces, ESC * 0 with 350 = 0x015E columns.
    EXPECT_EQ(std::string(s.begin() + 3, s.begin() + 20), std::string(12, ' ') + "\x1b*\x00\x5e\x01"s);
    Decoded d = decode(s, 639, 349, 12);
    EXPECT_EQ(d.lines, 80);
    EXPECT_TRUE(d.tail.empty());
    int mismatches = 0, dots = 0;
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 350; ++y) {
            bool on = machine().g.fb[y * 640 + x] != 0;
            dots += on;
            if (on != d.set[x][y]) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(dots, 10000);
    // The first data byte is the top row of the rightmost eight columns.
    uint8_t first = 0;
    for (int k = 0; k < 8; ++k)
        if (machine().g.fb[639 - k] != 0) first |= static_cast<uint8_t>(0x80 >> k);
    EXPECT_EQ(s[20], first);

    EXPECT_EQ(print_state.print_status, 0);
    EXPECT_FALSE(print_state.print_cancelled);
    EXPECT_EQ(machine().g.fb, before);  // printing leaves the screen alone

    // Every piece goes to the printer as it is sent: ESC 3, the line start,
    // each data byte, each of the sixteen closing zeros, CR LF.
    const auto& calls = printer_->calls;
    ASSERT_EQ(calls.size(), 1u + 80u * (1 + 350 + 16 + 1));
    EXPECT_EQ(calls[0], 3u);
    EXPECT_EQ(calls[1], 17u);
    for (std::size_t k = 2; k < 2 + 350 + 16; ++k) ASSERT_EQ(calls[k], 1u) << k;
    EXPECT_EQ(calls[2 + 350 + 16], 2u);
}

TEST_F(ScreenPrint, TheViewportIsMadeCurrentAgainAfterThePrintout) {
    start_screen();
    setviewport(100, 100, 200, 150, true);
    setcolor(3);
    moveto(5, 6);
    print_graphics_screen();
    viewporttype vp{};
    getviewsettings(vp);
    EXPECT_EQ(vp.left, 0);
    EXPECT_EQ(vp.top, 0);
    EXPECT_EQ(vp.right, 639);
    EXPECT_EQ(vp.bottom, 349);
    EXPECT_EQ(getcolor(), vports_state.current_viewport->colour);
    EXPECT_EQ(getx(), vports_state.current_viewport->cp_x);
    EXPECT_EQ(gety(), vports_state.current_viewport->cp_y);
}

TEST_F(ScreenPrint, AWidthThatIsNotAMultipleOfEightEndsWithBlankColumns) {
    start_screen();
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, 11, 3);  // 12 columns, 4 rows, all set
    print_screen_area(11, 3);
    Decoded d = decode(printer_->bytes, 11, 3, 12);
    EXPECT_EQ(d.lines, 2);
    EXPECT_TRUE(d.tail.empty());
    const auto& s = printer_->bytes;
    std::size_t line = 12 + 5 + 4 + 16 + 2;
    EXPECT_EQ(s.size(), 3 + 2 * line);
    // n = 4: ESC * 0 04 00.
    EXPECT_EQ(std::string(s.begin() + 3 + 12, s.begin() + 3 + 17), "\x1b*\x00\x04\x00"s);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(s[3 + 17 + y], 0xFF);              // columns 11..4
        EXPECT_EQ(s[3 + line + 17 + y], 0xF0) << y;  // columns 3..0, then four blank
    }
}

TEST_F(ScreenPrint, MarginIsAtLeastOneSpaceAndAtMost32) {
    start_screen();
    struct Case {
        uint8_t set;
        uint8_t stored;
        std::size_t spaces;
    };
    for (Case c : {Case{0, 0, 1}, Case{1, 1, 1}, Case{12, 12, 12}, Case{32, 32, 32}, Case{40, 32, 32},
                   Case{255, 32, 32}}) {
        set_print_margin(c.set);
        EXPECT_EQ(print_margin_state.print_margin, c.stored) << int(c.set);
        printer_->bytes.clear();
        print_screen_area(7, 0);
        const auto& s = printer_->bytes;
        std::string expected = "\x1b\x33\x18" + std::string(c.spaces, ' ') + "\x1b*\x00\x01\x00"s +
                               std::string(1 + 16, '\0') + "\r\n";
        EXPECT_EQ(std::string(s.begin(), s.end()), expected) << int(c.set);
    }
}

TEST_F(ScreenPrint, EscWaitingBeforeThePrintoutCancelsAfterTheFirstLine) {
    start_screen();
    draw_test_pattern(640, 350);
    push_key(27);
    print_graphics_screen();
    Decoded d = decode(printer_->bytes, 639, 349, 12);
    EXPECT_EQ(d.lines, 1);
    EXPECT_EQ(d.tail, cancel_line);
    EXPECT_TRUE(print_state.print_cancelled);
    EXPECT_EQ(print_state.print_status, 0);
}

TEST_F(ScreenPrint, EscTypedWhileBusyFinishesTheLineThenSendsTheCancelLine) {
    start_screen();
    draw_test_pattern(640, 350);
    keys("a ~Esc");
    readkey();  // the wait that types "a"; Esc comes while the printout runs
    print_graphics_screen();
    Decoded d = decode(printer_->bytes, 639, 349, 12);
    // The first poll after the wait does not see the busy key, the second does.
    EXPECT_EQ(d.lines, 2);
    EXPECT_EQ(d.tail, cancel_line);
    EXPECT_TRUE(print_state.print_cancelled);
    // The lines that were printed are complete and correct.
    for (int x = 624; x < 640; ++x)
        for (int y = 0; y < 350; ++y) ASSERT_EQ(d.set[x][y], machine().g.fb[y * 640 + x] != 0);
}

TEST_F(ScreenPrint, OtherKeysAreReadAndDropped) {
    start_screen();
    push_key('x');
    push_key(0, 59);  // F1
    print_graphics_screen();
    Decoded d = decode(printer_->bytes, 639, 349, 12);
    EXPECT_EQ(d.lines, 80);
    EXPECT_TRUE(d.tail.empty());
    EXPECT_FALSE(print_state.print_cancelled);
    EXPECT_FALSE(keypressed());
}

TEST_F(ScreenPrint, AFailingPrinterStopsAtOnceWithoutACancelLine) {
    start_screen();
    draw_test_pattern(640, 350);
    push_key(27);  // would cancel after the first line; the failure comes first
    for (int fail_after : {0, 2, 3, 10, 19, 20, 200, 370, 385, 387, 388, 5000}) {
        printer_->bytes.clear();
        printer_->calls.clear();
        printer_->fail_after = fail_after;
        print_screen_area(639, 349);
        EXPECT_EQ(printer_->bytes.size(), static_cast<std::size_t>(fail_after)) << fail_after;
        EXPECT_EQ(print_state.print_status, rt_device_write_fault) << fail_after;
        // After the failed write nothing more reaches the printer.
        std::size_t taken = 0, failed_at = 0;
        for (std::size_t k = 0; k < printer_->calls.size(); ++k) {
            taken += printer_->calls[k];
            if (taken > static_cast<std::size_t>(fail_after)) {
                failed_at = k;
                break;
            }
        }
        EXPECT_EQ(printer_->calls.size(), failed_at + 1) << fail_after;
    }
}

TEST_F(ScreenPrint, AFailedLineStartShowsAtTheFirstColumnByteAndNothingMoreIsSent) {
    start_screen();
    printer_->failing_calls = {1};  // the first line start; the printer works again afterwards
    print_graphics_screen();
    EXPECT_EQ(print_state.print_status, rt_device_write_fault);
    EXPECT_EQ(printer_->calls.size(), 2u);
    EXPECT_EQ(printer_->bytes.size(), 3u);
}

TEST_F(ScreenPrint, APortWithoutPrinterFailsTheFirstWrite) {
    start_screen();
    machine().printer.reset();
    EXPECT_EQ(lpt_status(), prn_timeout | prn_io_error);
    EXPECT_EQ(printer_status(), 4);
    print_graphics_screen();
    EXPECT_EQ(print_state.print_status, rt_device_write_fault);
    EXPECT_FALSE(print_state.print_cancelled);
}

TEST_F(ScreenPrint, PrintingWithoutGraphicsEndsThroughTheViewportReport) {
    keys("Enter");  // the report waits for a key
    EXPECT_THROW(print_graphics_screen(), ProgramExit);
    EXPECT_TRUE(printer_->bytes.empty());
}

}  // namespace
