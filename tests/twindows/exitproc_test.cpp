/*
 * Drives the end of the program, its start question and its path and printer helpers with a
 * scripted keyboard. A failure test scripts keys with keys(), calls exit_handler() with a code,
 * then looks in two places: host_.seen has the screen at each wait, with the box still up, and
 * machine() has what is left afterwards. The keys must be set before the call, since the handler
 * waits inside it. Other tests cover the saved screens, the directories derived from the program's
 * path and the printer's status byte.
 */
#include <map>
#include <memory>

#include "platform/messages.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/text_windows/legend.h"
#include "toolkit_fixture.h"

class Exit : public Toolkit {};

namespace {
// Lets a centred line be compared without its column: "  ab " starts at 2 and ends at 3, so 3 - 2
// + 1 = 2 characters stay. A line of blanks gives "", because substr() from npos would throw.
std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}
}  // namespace

// No key is scripted, so a wait here would throw ScriptExhausted, as exit_handler(200) does
// further down.
TEST_F(Exit, NormalEndShowsNothing) {
    auto before = machine().text;
    EXPECT_EQ(exit_handler(0), 0);
    EXPECT_EQ(machine().text, before);
    EXPECT_TRUE(host_.seen.empty());
}

TEST_F(Exit, FailureBoxTextsByCode) {
    struct Case {
        int code;
        std::string text;
    };
    // Five codes have their own text, the other codes tried from 201 to 254 share the fatal one,
    // and the rest get the file text, even 256 above that range. 152 and 255 have boxes of their
    // own, tested below.
    const Case cases[] = {
        {200, "Dzielenie przez zero."},
        {202, "Wyczerpano pojemnosc stosu programu."},
        {203, "Brak pamieci."},
        {205, "Nadmiar zmiennopozycyjny."},
        {207, "Niewlasciwa wartosc argumentu funkcji."},
        {201, "Blad fatalny!"},
        {204, "Blad fatalny!"},
        {206, "Blad fatalny!"},
        {215, "Blad fatalny!"},
        {254, "Blad fatalny!"},
        {2, "Blad operacji na pliku."},
        {1, "Blad operacji na pliku."},
        {151, "Blad operacji na pliku."},
        {153, "Blad operacji na pliku."},
        {199, "Blad operacji na pliku."},
        {256, "Blad operacji na pliku."},
    };
    const std::string second = "Poinformuj o tym bledzie autorow systemu.";
    for (const Case& c : cases) {
        // Each code needs a fresh start: the counts of one wait and one beep would fail from the
        // second case on if they piled up.
        start();
        keys("x");
        EXPECT_EQ(exit_handler(c.code), 0) << c.code;
        ASSERT_EQ(host_.seen.size(), 1u) << c.code;
        const auto& t = host_.seen[0].text;
        // Columns 4 to 77 lie inside the frame, whose sides stand in 3 and 78.
        EXPECT_EQ(trimmed(row_text(t, 3, 4, 77)), c.text) << c.code;
        EXPECT_EQ(trimmed(row_text(t, 4, 4, 77)), second) << c.code;
        EXPECT_EQ(row_text(t, 25, 28, 51), "nacisnij dowolny klawisz") << c.code;
        // Then a cleared screen in the start attribute, the cursor shown.
        EXPECT_EQ(row_text(3), std::string(80, ' ')) << c.code;
        EXPECT_EQ(row_text(25), std::string(80, ' ')) << c.code;
        EXPECT_EQ(attr_at(40, 3), machine().startup_attr);
        EXPECT_EQ(textattr(), machine().startup_attr);
        EXPECT_EQ(screen_state.cursor_visible, 1);
        EXPECT_EQ(screen_state.saved_screen_count, 0);
        // A tone of 0 Hz is the silence after a beep and does not count.
        int beeps = 0;
        for (auto [hz, ms] : tones()) beeps += hz != 0;
        EXPECT_EQ(beeps, 1);
    }
}

TEST_F(Exit, FailureBoxOnTopWithTheAnyKeyLegend) {
    keys("x");
    EXPECT_EQ(exit_handler(200), 0);
    ASSERT_EQ(host_.seen.size(), 1u);
    // text_block() puts a line break before each row and drops blanks at its end, so rows 1 and 6
    // are empty lines. An odd blank goes to the left of the text: 21 characters in 74 columns
    // leave 53, split into 27 and 26.
    const auto& t = host_.seen[0].text;
    // Alert colours (white on red, single frame) over columns 3..78 of rows
    // 2..5, each line centred; the legend of row 25 with its key names red.
    EXPECT_EQ(text_block(t, 1, 1, 80, 6), R"(

  ┌──────────────────────────────────────────────────────────────────────────┐
  │                           Dzielenie przez zero.                          │
  │                 Poinformuj o tym bledzie autorow systemu.                │
  └──────────────────────────────────────────────────────────────────────────┘
)");
    const std::map<uint8_t, char> key = {{0x17, '.'}, {0x4F, 'W'}, {0x70, 'l'}, {0x74, 'h'}};
    EXPECT_EQ(attr_block(t, 1, 1, 80, 6, key), R"(
................................................................................
..WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW..
..WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW..
..WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW..
..WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW..
................................................................................)");
    EXPECT_EQ(text_block(t, 1, 25, 80, 25), R"(
                           nacisnij dowolny klawisz)");
    EXPECT_EQ(attr_block(t, 1, 25, 80, 25, key), R"(
lllllllllllllllllllllllllllhhhhhhhhhhhhhhhhhhhhhhhhlllllllllllllllllllllllllllll)");
}

TEST_F(Exit, UserBreakHasItsOwnBoxAboveTheLegend) {
    keys("Enter");
    EXPECT_EQ(exit_handler(255), 0);
    const auto& t = host_.seen[0].text;
    // Columns 10..70 of rows 21..23, the text centred.
    EXPECT_EQ(text_block(t, 10, 21, 70, 23), R"(
┌───────────────────────────────────────────────────────────┐
│ Bezwarunkowe przerwanie pracy programu - uzyto Ctrl_Break │
└───────────────────────────────────────────────────────────┘)");
    // The failure box at the top must not be drawn as well.
    EXPECT_EQ(row_text(t, 2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(row_text(t, 25, 28, 51), "nacisnij dowolny klawisz");
}

// Unlike the other failures, 152 is handed back unchanged, with the screen restored and a runtime
// error on the standard output.
TEST_F(Exit, DriveNotReadyAsksAndKeepsItsCode) {
    write_at(1, 1, "screen");
    auto before = machine().text;
    // The letter does not answer the question, so there is a second wait, which Esc ends.
    keys("a Esc");
    EXPECT_EQ(exit_handler(152), 152);
    ASSERT_EQ(host_.seen.size(), 2u);
    EXPECT_EQ(row_text(host_.seen[0].text, 22, 36, 44), " stacja? ");
    EXPECT_EQ(row_text(host_.seen[0].text, 25, 35, 46), "Esc - powrot");
    EXPECT_EQ(machine().text, before);
    EXPECT_NE(machine().stdout_copy.find("Runtime error 152"), std::string::npos);
}

// The same boxes in English: the texts centred in the same boxes.
TEST_F(Exit, TheBoxesInEnglish) {
    // The language survives start(), which the later parts of this test rely on; the last line
    // therefore has to put Polish back for other tests.
    set_language("en");
    keys("x");
    EXPECT_EQ(exit_handler(205), 0);
    EXPECT_EQ(text_block(host_.seen[0].text, 1, 1, 80, 6), R"(

  ┌──────────────────────────────────────────────────────────────────────────┐
  │                         Floating-point overflow.                         │
  │                 Please report this error to the authors.                 │
  └──────────────────────────────────────────────────────────────────────────┘
)");
    EXPECT_EQ(row_text(host_.seen[0].text, 25),
              std::string(32, ' ') + "press any key" + std::string(35, ' '));
    start();
    keys("Enter");
    EXPECT_EQ(exit_handler(255), 0);
    EXPECT_EQ(text_block(host_.seen.back().text, 10, 21, 70, 23), R"(
┌───────────────────────────────────────────────────────────┐
│    Program stopped unconditionally - Ctrl_Break pressed   │
└───────────────────────────────────────────────────────────┘)");
    start();
    keys("a Esc");
    EXPECT_EQ(exit_handler(152), 152);
    // row_text() gives raw code page bytes, so the frame's sides are \xB3 here. With 8 characters
    // inside, the box takes columns 35 to 44, one fewer than in Polish.
    EXPECT_EQ(row_text(host_.seen.back().text, 22, 35, 44), "\xB3 drive? \xB3");
    EXPECT_EQ(row_text(host_.seen.back().text, 25, 35, 44), "Esc - back");
    set_language("pl");
}

TEST_F(Exit, FailureInsideTheHandlerIsNotReportedTwice) {
    // A Ctrl-Break while the handler waits for its key.
    set_checkbreak(true);
    // Set before the call, so the break is already pending when the handler reaches its wait; the
    // result must still be 0 and the screen cleared.
    machine().break_pending = true;
    keys("x");
    EXPECT_EQ(exit_handler(200), 0);
    EXPECT_EQ(row_text(3), std::string(80, ' '));
    EXPECT_EQ(screen_state.cursor_visible, 1);
}

// The handler must let this exception through: if it swallowed it like a failure of its own, a
// test with too few keys would go unnoticed.
TEST_F(Exit, ScriptRunningOutIsNotAFailure) {
    EXPECT_THROW(exit_handler(200), ScriptExhausted);
}

TEST_F(Exit, BackdropFillsTwentyFourRows) {
    // Text in row 25 shows that the backdrop blanks this row, although its pattern ends at row 24.
    write_at(1, 25, "legend");
    draw_backdrop();
    for (int y = 1; y <= 24; ++y) {
        EXPECT_EQ(row_text(y), std::string(80, '\xB1')) << y;
        EXPECT_EQ(attr_at(1, y), 0x70);
        EXPECT_EQ(attr_at(80, y), 0x70);
    }
    EXPECT_EQ(row_text(25), std::string(80, ' '));
    EXPECT_EQ(textattr(), 0x0F);
}

TEST_F(Exit, ConfirmStartEnterKeepsTheBackdropOnTheStack) {
    // The letter and F1 do not start the program; Enter does, and no key is left over.
    keys("a F1 Enter");
    confirm_start();
    EXPECT_EQ(host_.steps_left(), 0u);
    EXPECT_EQ(screen_state.saved_screen_count, 1);
    EXPECT_EQ(char_at(40, 12), 0xB1);
    write_at(1, 1, "menu");
    // The saved backdrop is copied back but stays on the stack, so the count is still 1
    // afterwards.
    leave_graphics();  // text only: back to the saved backdrop
    EXPECT_EQ(char_at(1, 1), 0xB1);
    EXPECT_EQ(screen_state.saved_screen_count, 1);
    EXPECT_FALSE(exit_state.graphics_active);
}

// Esc leaves by the exception ProgramExit with code 0, and the screen must be cleared before it is
// thrown. A plain return counts as a failure.
TEST_F(Exit, ConfirmStartEscEndsWithACleanScreen) {
    write_at(1, 1, "title");
    keys("Esc");
    try {
        confirm_start();
        ADD_FAILURE() << "Esc did not end the program";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(row_text(1), std::string(80, ' '));
    EXPECT_EQ(screen_state.cursor_visible, 1);
}

// Both saved screens are dropped, not shown: row 1 ends up blank, with neither "first" nor
// "second" in it.
TEST_F(Exit, RestoreTextScreenAtExit) {
    write_at(1, 1, "first");
    save_screen();
    write_at(1, 1, "second");
    save_screen();
    restore_text_screen_at_exit();
    EXPECT_EQ(screen_state.saved_screen_count, 0);
    EXPECT_EQ(row_text(1), std::string(80, ' '));
    EXPECT_EQ(bios_video_mode(), 3);
    EXPECT_EQ(screen_state.cursor_visible, 1);
}

// The directory, final slash included, loses the 11 characters before that slash if it is longer
// than 11. From the 23 of "/usr/local/lib/obravik/" goes "lib/obravik", which leaves the double
// slash.
TEST_F(Exit, DriverFallbackDirectory) {
    struct Case {
        std::string program, dir;
    };
    const Case cases[] = {
        {"/usr/lib/obravikdir/obravik", "/usr/lib/"},  // a ten-character directory: its parent
        {"/opt/ob/obravik", "/opt/ob/"},
        {"/abcdefghi/obravik", "/abcdefghi/"},  // 11 characters: unchanged
        {"/abcdefghij/obravik", "/"},           // 12 characters
        {"/usr/local/lib/obravik/obravik", "/usr/local//"},
        {"obravik", ""},
    };
    for (const Case& c : cases) {
        set_program_path(c.program);
        // The directory is worked out here, so the path has to be set first.
        init_exit_handling();
        EXPECT_EQ(exit_state.driver_fallback_dir, c.dir) << c.program;
    }
    set_program_path("/" + std::string(100, 'd') + "/obravik");
    init_exit_handling();
    // A long Linux path is kept whole (the rule still takes its 11 characters).
    EXPECT_EQ(exit_state.driver_fallback_dir, "/" + std::string(89, 'd') + "/");
}

TEST_F(Exit, PathBesideProgram) {
    set_program_path("/opt/obravik/obravik");
    EXPECT_EQ(path_beside_program("OBRAVIK.HLP"), "/opt/obravik/OBRAVIK.HLP");
    set_program_path("/" + std::string(70, 'd') + "/obravik");
    // A directory longer than the program's texts is kept whole: the help
    // file of a program installed deep in a home directory is still found.
    EXPECT_EQ(path_beside_program("OBRAVIK.HLP"), "/" + std::string(70, 'd') + "/OBRAVIK.HLP");
    // Only the name is limited: 90 characters are cut to 80.
    EXPECT_EQ(path_beside_program(std::string(90, 'n')),
              "/" + std::string(70, 'd') + "/" + std::string(80, 'n'));
}

TEST_F(Exit, PrinterStatusMapping) {
    auto printer = std::make_shared<CapturePrinter>();
    // The test keeps its own pointer to the printer to change the status byte between calls.
    machine().printer = printer;
    struct Case {
        uint8_t status;
        int16_t result;
    };
    // An I/O error wins over the other bits, and a timeout or missing paper wins over "selected",
    // which alone gives 1. Not busy and acknowledge do not matter.
    const Case cases[] = {
        {prn_selected | prn_not_busy, 1},
        {prn_selected, 1},
        {0x00, 0},
        {prn_not_busy | prn_acknowledge, 0},
        {prn_io_error, 4},
        {prn_io_error | prn_timeout | prn_out_of_paper | prn_selected, 4},
        {prn_timeout, 3},
        {prn_timeout | prn_selected, 3},
        {prn_out_of_paper, 2},
        {prn_out_of_paper | prn_selected, 2},  // selected and out of paper
    };
    for (const Case& c : cases) {
        printer->status_byte = c.status;
        EXPECT_EQ(printer_status(), c.result) << std::hex << int(c.status);
    }
    machine().printer.reset();
}
