// The terminal host's parts that need no terminal: the replies to its
// queries, the terminals it refuses, the choice of picture, the message of a
// small terminal, and the graphics screen as text and dots.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "hosts/terminal/term_input.h"
#include "hosts/terminal/term_query.h"
#include "hosts/terminal/term_restore.h"
#include "hosts/terminal/term_screen.h"
#include "hosts/terminal/text_overlay.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "services/png.h"

namespace {

TEST(TermQuery, RepliesArePickedOutAndTypedKeysKept) {
    struct Case {
        std::string got;
        bool da, sixel, kitty;
        int cell_w, cell_h, max_w, max_h;
        std::string typed;
    } cases[] = {
        // xterm with sixel: cell size, its largest graphic, attributes with 4
        {"\x1b[6;20;10t\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9c", true, true, false, 10, 20, 1000, 1000, ""},
        // a larger graphic allowed, keys typed between the replies
        {"a\x1b[?2;0;4096;2048Sb\x1b[?62;4c", true, true, false, 0, 0, 4096, 2048, "ab"},
        // XTSMGRAPHICS refused (status 3) and no sixel
        {"\x1b[?2;3;0S\x1b[?62;22c", true, false, false, 0, 0, 0, 0, ""},
        // kitty answers its graphics query
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true, 0, 0, 0, 0, ""},
        // a kitty error is no kitty
        {"\x1b_Gi=31;ENOENT:x\x1b\\\x1b[?62c", true, false, false, 0, 0, 0, 0, ""},
        // not yet complete: the attributes have not come
        {"\x1b[6;16;8t\x1b[?62;4", false, false, false, 8, 16, 0, 0, "\x1b[?62;4"},
        // an absurd cell size is not believed
        {"\x1b[6;99999;8t\x1b[?1;2c", true, false, false, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        TermCapabilities caps;
        std::string typed;
        EXPECT_EQ(parse_replies(c.got, caps, typed), c.da) << c.got.substr(1);
        EXPECT_EQ(caps.sixel, c.sixel) << c.got.substr(1);
        EXPECT_EQ(caps.kitty, c.kitty) << c.got.substr(1);
        EXPECT_EQ(caps.cell_w, c.cell_w) << c.got.substr(1);
        EXPECT_EQ(caps.cell_h, c.cell_h) << c.got.substr(1);
        EXPECT_EQ(caps.sixel_max_w, c.max_w) << c.got.substr(1);
        EXPECT_EQ(caps.sixel_max_h, c.max_h) << c.got.substr(1);
        EXPECT_EQ(typed, c.typed) << c.got.substr(1);
    }
    // The queries end with the device attributes, which every terminal
    // answers; inside tmux or screen nothing asks for kitty pictures (they
    // take that sequence for the pane's title).
    for (bool multiplexer : {false, true}) {
        std::string q = capability_queries(multiplexer);
        EXPECT_NE(q.find("\x1b[?2;1;0S"), std::string::npos);
        EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
        EXPECT_EQ(q.find("\x1b_G") != std::string::npos, !multiplexer);
    }
    EXPECT_TRUE(inside_multiplexer("/tmp/tmux-0/default,1,0", "xterm-256color"));
    EXPECT_TRUE(inside_multiplexer(nullptr, "tmux-256color"));
    EXPECT_TRUE(inside_multiplexer("", "screen.xterm-256color"));
    EXPECT_FALSE(inside_multiplexer("", "xterm-kitty"));
    EXPECT_FALSE(inside_multiplexer(nullptr, nullptr));
}

TEST(TermQuery, ColourDepthFromTheTerminalsWord) {
    struct Case {
        const char *term, *colorterm;
        int colours;
        ColourDepth depth;
    } cases[] = {
        {"xterm-256color", nullptr, 256, ColourDepth::ansi256},
        {"tmux-256color", "", 256, ColourDepth::ansi256},
        {"xterm-direct", nullptr, 16777216, ColourDepth::ansi256},
        {"xterm-256color", "truecolor", 256, ColourDepth::truecolor},
        {"xterm", "24bit", 8, ColourDepth::truecolor},
        {"xterm", nullptr, 8, ColourDepth::ansi16},
        {"linux", nullptr, 8, ColourDepth::ansi16},
        {"rxvt", nullptr, 0, ColourDepth::ansi16},  // terminfo does not say
        {"xterm-mono", nullptr, 256, ColourDepth::mono},
        {"vt100", nullptr, -1, ColourDepth::mono},
        {"ansi", nullptr, -1, ColourDepth::mono},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colour_depth(c.term, c.colorterm, c.colours), c.depth) << c.term << " " << c.colours;
}

TEST(TermQuery, TerminalsWithoutCursorControlAreRefused) {
    for (const char* t : {"dumb", "unknown", "emacs", "dumb-emacs-ansi"})
        EXPECT_NE(terminal_refusal(t), "") << t;
    EXPECT_NE(terminal_refusal(nullptr), "");
    EXPECT_NE(terminal_refusal(""), "");
    EXPECT_NE(terminal_refusal("dumb").find("TERM=dumb"), std::string::npos);
    for (const char* t :
         {"xterm", "xterm-256color", "screen", "tmux-256color", "linux", "vt100", "rxvt-unicode"})
        EXPECT_EQ(terminal_refusal(t), "") << t;
}

TEST(TermScreenText, PictureChoiceAndTooSmallMessage) {
    TermCapabilities none, kitty;
    kitty.kitty = true;
    PictureChoice c = choose_picture(none, nullptr, "xterm");
    EXPECT_TRUE(c.readable);
    EXPECT_EQ(c.dots, DotCells::braille);
    EXPECT_EQ(choose_picture(none, nullptr, "linux").dots, DotCells::quadrants);
    c = choose_picture(kitty, nullptr, "xterm-kitty");
    EXPECT_FALSE(c.readable);
    EXPECT_EQ(c.protocol, GraphicsProtocol::kitty);
    // Asked for text, a terminal with a picture protocol shows text too.
    c = choose_picture(kitty, "text", "xterm-kitty");
    EXPECT_TRUE(c.readable);
    EXPECT_EQ(c.protocol, GraphicsProtocol::symbols);
    EXPECT_EQ(choose_picture(none, "symbols", "xterm").readable, !symbols_built_in());

    EXPECT_EQ(too_small_message(79, 24),
              "Okno terminala jest za male.\nPotrzeba co najmniej 80x24 znakow, jest 79x24.\n"
              "Prosze powiekszyc okno.\nEsc lub q - koniec programu.");
}

// Waits of a second and more keep their whole seconds apart: nanosleep
// refuses nanoseconds of a second or more, and the wait would spin.
TEST(TermInput, WaitsOfSecondsAreWholeSecondsAndTheRest) {
    struct Case {
        uint64_t ms;
        time_t sec;
        long nsec;
    } cases[] = {{0, 0, 0},    {40, 0, 40000000L},    {999, 0, 999000000L},
                 {1000, 1, 0}, {1500, 1, 500000000L}, {86400001, 86400, 1000000L}};
    for (const Case& c : cases) {
        struct timespec ts = timespec_of_ms(c.ms);
        EXPECT_EQ(ts.tv_sec, c.sec) << c.ms;
        EXPECT_EQ(ts.tv_nsec, c.nsec) << c.ms;
        EXPECT_LT(ts.tv_nsec, 1000000000L) << c.ms;
    }
}

// While the terminal is too small to show anything, these keys end the program.
TEST(TermInput, KeysThatEndWhileNothingIsShown) {
    const KeyDecodeOptions o;
    for (const char* bytes : {"\x1b", "q", "Q", "\x03", "\x1b[27u", "\x1b[99;5u"}) {
        const std::vector<PcKey> keys = decode_all(bytes, o);
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), ends_while_unseen)) << bytes + 1;
    }
    for (const char* bytes : {"a", "\r", " ", "\x1b[A", "\x1bq"})
        for (const PcKey& k : decode_all(bytes, o)) EXPECT_FALSE(ends_while_unseen(k)) << bytes;
}

// What enters the program's screen again after a stop is kept whole or
// refused, never cut or dropped in silence.
TEST(TermRestore, ResumeBytesAreKeptOrRefused) {
    EXPECT_TRUE(set_terminal_resume_bytes(std::string(300, 'x')));
    EXPECT_TRUE(set_terminal_resume_bytes(std::string(4096, 'x')));
    EXPECT_FALSE(set_terminal_resume_bytes(std::string(4097, 'x')));
    EXPECT_TRUE(set_terminal_resume_bytes("\x1b[?1049h"));
}

// Every signal whose default action ends the process gives the terminal back.
TEST(TermRestore, EverySignalThatEndsTheProcessIsHandled) {
    const std::vector<int> s = signals_that_end_the_process();
    for (int sig :
         {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU,
          SIGXFSZ, SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGSYS,  SIGTRAP, SIGRTMIN,  SIGRTMAX})
        EXPECT_NE(std::find(s.begin(), s.end(), sig), s.end()) << strsignal(sig);
    // Those that stop, continue or are ignored by default are not.
    for (int sig : {SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD, SIGURG, SIGSTOP, SIGKILL})
        EXPECT_EQ(std::find(s.begin(), s.end(), sig), s.end()) << strsignal(sig);
}

// A graphics screen with a headline, a boxed label, a diagonal line and a
// text that a bar later covers.
class ReadableScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_machine();
        int d = DETECT, m = 0;
        initgraph(d, m, OBRAVIK_DATA_DIR);
        ASSERT_EQ(graphresult(), grOk);
        setcolor(14);
        outtextxy(16, 0, "NAGLOWEK 0.1");
        setcolor(15);
        rectangle(400, 100, 600, 140);
        setviewport(400, 100, 600, 140, true);
        outtextxy(8, 16, "ZAKRESY");
        setviewport(0, 0, 639, 349, true);
        line(0, 349, 300, 50);
        outtextxy(320, 300, "UKRYTY");
        setfillstyle(1, 1);
        bar(320, 296, 639, 320);
    }
    void TearDown() override { closegraph(); }
};

TEST_F(ReadableScreenTest, TextsAtTheirPlacesAndDrawingAsDots) {
    const GraphicsState& g = machine().g;
    IndexedImage img = graphics_screen_image();
    ReadableScreen s = readable_screen(g, img.palette, 80, 25, DotCells::braille);
    ASSERT_EQ(s.rows, 25);
    ASSERT_EQ(g.width, 640);
    auto row = [&](int y) { return y * 25 / g.height; };
    // 8 pixels a column: the headline in row 0 from column 2.
    EXPECT_EQ(s.row_text(0).substr(2, 12), "NAGLOWEK 0.1");
    EXPECT_TRUE(s.at(2, 0).text);
    EXPECT_EQ(s.at(2, 0).fg, 14);
    // The label inside its viewport: x 408 (column 51), y 116 to 123.
    EXPECT_NE(s.row_text(row(120)).find("ZAKRESY"), std::string::npos) << s.row_text(row(120));
    EXPECT_EQ(s.at(51, row(120)).ch, U'Z');
    // The covered text is not shown; the bar is a filled area in blue.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(s.row_text(r).find("UKRYTY"), std::string::npos) << r;
    EXPECT_EQ(s.at(60, row(308)).bg, 1);
    // The line and the box edges are braille dots.
    int dots = 0;
    for (int r = 3; r < 25; ++r)
        for (int c = 0; c < 38; ++c) dots += s.at(c, r).ch >= 0x2800 && s.at(c, r).ch <= 0x28FF;
    EXPECT_GE(dots, 20);
    EXPECT_GE(s.at(50, row(100)).ch, U'\u2801');  // the box's top edge
    EXPECT_LE(s.at(50, row(100)).ch, U'\u28FF');
    // Nowhere else a text cell, and no dots left by the letters' own pixels.
    EXPECT_EQ(s.at(1, 1).ch, U' ');
    // Quadrant blocks where braille is missing.
    ReadableScreen q = readable_screen(g, img.palette, 80, 25, DotCells::quadrants);
    EXPECT_EQ(q.row_text(0).substr(2, 12), "NAGLOWEK 0.1");
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) EXPECT_FALSE(q.at(c, r).ch >= 0x2800 && q.at(c, r).ch <= 0x28FF);
}

// A text written over another shows the later one alone, the earlier one
// nowhere else; a line across a text leaves it whole.
TEST_F(ReadableScreenTest, TextsAreWholeAndNeverOverEachOther) {
    setcolor(15);
    outtextxy(100, 200, "-----");
    outtextxy(100, 200, "+++++");
    outtextxy(200, 250, "Re");
    setcolor(14);
    line(202, 240, 202, 262);  // through the R, as a curve crosses the axis label
    const GraphicsState& g = machine().g;
    IndexedImage img = graphics_screen_image();
    for (int rows : {25, 24}) {
        ReadableScreen s = readable_screen(g, img.palette, 80, rows, DotCells::braille);
        int plus_rows = 0;
        for (int r = 0; r < rows; ++r) {
            const std::string t = s.row_text(r);
            EXPECT_EQ(t.find('-'), std::string::npos) << r << ": " << t;
            plus_rows += t.find("+++++") != std::string::npos;
        }
        EXPECT_EQ(plus_rows, 1);
        const int r = 254 * rows / g.height;
        EXPECT_EQ(s.at(25, r).ch, U'R') << s.row_text(r);
        EXPECT_EQ(s.at(26, r).ch, U'e') << s.row_text(r);
        EXPECT_TRUE(s.at(25, r).text);
    }
}

TEST_F(ReadableScreenTest, ClearingForgetsTheTexts) {
    EXPECT_FALSE(machine().g.texts.empty());
    setviewport(400, 100, 600, 140, true);
    clearviewport();
    setviewport(0, 0, 639, 349, true);
    for (const GraphicsText& t : machine().g.texts) EXPECT_NE(t.text, "ZAKRESY");
    cleardevice();
    EXPECT_TRUE(machine().g.texts.empty());
}

}  // namespace
