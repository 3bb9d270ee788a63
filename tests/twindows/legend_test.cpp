/*
 * Checks the key legend of row 25 and the message boxes of rows 21 to 23 that are laid over the
 * screen. show_message() saves the screen and hide_message() brings it back, so most tests copy
 * machine().text first and compare it at the end. The message_wait calls do both around a wait,
 * and their box can only be seen in host_.seen. Columns and rows count from 1, and attributes are
 * compared as raw bytes.
 */
#include "program/text_windows/legend.h"

#include <map>
#include <span>

#include "platform/messages.h"
#include "toolkit_fixture.h"

class Legends : public Toolkit {
  protected:
    // Row 25 of each legend, and its attributes: '.' black on light grey, 'h'
    // the key names in the highlight (the rest of the row is '.').
    struct Case {
        int16_t n;
        const char* row;
        const char* attrs;
    };
    // Runs each case in colour and again with "/m", where the highlight is 0x0F instead of 0x74.
    // The map knows just the two attributes expected for the mode, so another one in the row does
    // not match.
    void check(std::span<const Case> cases) {
        for (bool mono : {false, true}) {
            const std::map<uint8_t, char> key = {{0x70, '.'},
                                                 {static_cast<uint8_t>(mono ? 0x0F : 0x74), 'h'}};
            for (const Case& c : cases) {
                start(3, mono ? std::vector<std::string>{"/m"} : std::vector<std::string>{});
                // Fills the row first, so a column the legend fails to overwrite shows up as '#'.
                write_at(1, 25, std::string(80, '#'));
                show_key_legend(c.n);
                EXPECT_EQ(text_block(1, 25, 80, 25), "\n" + std::string(c.row)) << c.n;
                std::string attrs = c.attrs;
                // The table gives attributes only up to the last key name; the rest of the 80
                // columns is plain.
                attrs.resize(80, '.');
                EXPECT_EQ(attr_block(1, 25, 80, 25, key), "\n" + attrs) << c.n;
                EXPECT_EQ(legend_state.legend_highlight, mono ? 0x0F : 0x74);
                // The legend leaves the cursor in column 6 of row 25 and the text attribute at
                // 0x0F; callers that go on writing must set their own.
                EXPECT_EQ(wherex(), 6);
                EXPECT_EQ(wherey(), 25);
                EXPECT_EQ(textattr(), 0x0F);
                // Row 24 keeps its attribute, so writing the last row neither spilled over nor
                // scrolled the screen.
                EXPECT_EQ(attr_at(1, 24), 0x17);
            }
        }
    }
};

TEST_F(Legends, TableTextsColumnsAndHighlights) {
    const Case cases[] = {
        {legend_enter_choose, "                                 Enter - wybor",
         ".................................hhhhh"},
        {legend_menu, "              Esc - powrot     Enter - wybor     F1 - informacja",
         "..............hhh..............hhhhh.............hh"},
        {legend_esc_back, "                                  Esc - powrot",
         "..................................hhh"},
        {legend_any_key, "                           nacisnij dowolny klawisz",
         "...........................hhhhhhhhhhhhhhhhhhhhhhhh"},
        {legend_space_back, "                                Space - powrot",
         "................................hhhhh"},
        {legend_entry, "                Esc, Enter - zatwierdzenie       F1 - informacja",
         "................hhhhhhhhhh.......................hh"},
        {99, "", ""},  // no such legend: the row cleared
    };
    check(cases);
}

// In English the key names stay where the Polish ones are, under the same
// highlight; the legend without keys keeps its centre.
TEST_F(Legends, InEnglish) {
    const Case cases[] = {
        {legend_enter_choose, "                                 Enter - choose",
         ".................................hhhhh"},
        {legend_menu, "              Esc - back       Enter - choose    F1 - help",
         "..............hhh..............hhhhh.............hh"},
        {legend_esc_back, "                                  Esc - back",
         "..................................hhh"},
        {legend_any_key, "                                press any key",
         "................................hhhhhhhhhhhhh"},
        {legend_space_back, "                                Space - back",
         "................................hhhhh"},
        {legend_entry, "                Esc, Enter - confirm             F1 - help",
         "................hhhhhhhhhh.......................hh"},
        {99, "", ""},
    };
    // Set before check(), whose calls of start() keep the language; Polish is put back afterwards
    // for the other tests.
    set_language("en");
    check(cases);
    set_language("pl");
}

TEST_F(Legends, MessageBoxWidthFollowsTheText) {
    struct Case {
        std::string text;
        int left, right, text_column;
    };
    // The sides stand at 40 - h and 40 + h. For 8 characters 36 and 44 leave only 7 columns
    // between them, so the left side moves to 35. For 10 characters 34 and 46 leave 11, and the
    // text starts at 36 after one blank.
    const Case cases[] = {
        {"12345678", 35, 44, 36},    // h = 4, widened by one on the left
        {"123456789", 35, 45, 36},   // h = 5
        {"1234567890", 34, 46, 36},  // h = 6
        {" stacja? ", 35, 45, 36},
    };
    for (const Case& c : cases) {
        start();
        auto before = machine().text;
        show_message(c.text);
        EXPECT_EQ(screen_state.saved_screen_count, 1);
        EXPECT_EQ(char_at(c.left, 21), 0xDA) << c.text;
        EXPECT_EQ(char_at(c.right, 21), 0xBF) << c.text;
        // The cells next to the box must stay blank, or the frame is wider than the text asks for.
        EXPECT_EQ(char_at(c.left - 1, 21), ' ') << c.text;
        EXPECT_EQ(char_at(c.right + 1, 21), ' ') << c.text;
        EXPECT_EQ(char_at(c.left, 23), 0xC0) << c.text;
        EXPECT_EQ(row_text(22, c.text_column, c.text_column + static_cast<int>(c.text.size()) - 1), c.text);
        EXPECT_EQ(attr_at(c.left + 1, 22), 0x4F) << c.text;
        // Takes the saved screen off the stack, so the count returns to 0 and the text under the
        // box is back.
        hide_message();
        EXPECT_EQ(machine().text, before);
        EXPECT_EQ(screen_state.saved_screen_count, 0);
    }
}

// A text of 78 characters or more asks for a box from column 0 to 80: the box
// stays on the screen, from column 1 to 80, and nothing lands outside it.
TEST_F(Legends, LongMessageBoxStaysOnTheScreen) {
    struct Case {
        std::size_t length;
        int left, right;
        std::size_t shown;
    };
    // With 77 characters h is 39, which gives sides at 1 and 79. From 78 on h would put the left
    // side at 0, so it is held at 1, and columns 2 to 79 have room for 78 characters.
    const Case cases[] = {
        {77, 1, 79, 77},                   // the widest box that needs no care
        {78, 1, 80, 78}, {79, 1, 80, 78},  // a box holds 78 characters at most
        {80, 1, 80, 78}, {90, 1, 80, 78},
    };
    for (const Case& c : cases) {
        start();
        // Dots everywhere make a stray character visible in any cell outside the box.
        write_at(1, 1, std::string(80, '.'));
        for (int y = 2; y <= 25; ++y) write_at(1, static_cast<int16_t>(y), std::string(80, '.'));
        auto before = machine().text;
        std::string text;
        // The running alphabet makes a shifted or wrongly cut text differ from the expected one.
        for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        show_message(text);
        for (int y = 1; y <= 25; ++y) {
            // The box's own rows are checked separately below, left and right of its sides.
            if (y >= 21 && y <= 23) continue;
            EXPECT_EQ(row_text(y), row_text(before, y)) << c.length << " row " << y;
        }
        for (int y = 21; y <= 23; ++y) {
            for (int x = 1; x < c.left; ++x) EXPECT_EQ(char_at(x, y), '.') << c.length;
            for (int x = c.right + 1; x <= 80; ++x) EXPECT_EQ(char_at(x, y), '.') << c.length;
        }
        EXPECT_EQ(char_at(c.left, 21), 0xDA) << c.length;
        EXPECT_EQ(char_at(c.right, 21), 0xBF) << c.length;
        EXPECT_EQ(char_at(c.left, 22), 0xB3) << c.length;
        EXPECT_EQ(char_at(c.right, 22), 0xB3) << c.length;
        EXPECT_EQ(char_at(c.left, 23), 0xC0) << c.length;
        EXPECT_EQ(char_at(c.right, 23), 0xD9) << c.length;
        EXPECT_EQ(row_text(22, 2, 1 + static_cast<int>(c.shown)), text.substr(0, c.shown)) << c.length;
        for (int x = c.left; x <= c.right; ++x)
            EXPECT_EQ(attr_at(x, 22), 0x4F) << c.length << " column " << x;
        hide_message();
        EXPECT_EQ(machine().text, before) << c.length;
    }
}

TEST_F(Legends, MissingFileWithALongPathLeavesNoStrayFrame) {
    keys("Esc");
    // "Brak pliku " has 11 characters and the path 1 + 60 + 12 = 73, so the message of 84 is cut
    // to 78.
    std::string path = "/" + std::string(60, 'k') + "/OBRAVIK.HLP";
    message_wait_esc("Brak pliku " + path);
    ASSERT_EQ(host_.seen.size(), 1u);
    const auto& shown = host_.seen[0].text;
    EXPECT_EQ(row_text(shown, 20), std::string(80, ' '));
    // In a screen stored row by row, column 0 of row 21 is column 80 of row 20; a box starting one
    // column too far left would leave its mark in this cell.
    EXPECT_EQ(attr_at(shown, 80, 20), 0x17);
    EXPECT_EQ(char_at(shown, 1, 21), 0xDA);
    EXPECT_EQ(char_at(shown, 80, 21), 0xBF);
    EXPECT_EQ(char_at(shown, 80, 22), 0xB3);
    EXPECT_EQ(row_text(shown, 22, 2, 79), ("Brak pliku " + path).substr(0, 78));
    EXPECT_EQ(row_text(shown, 25, 35, 46), "Esc - powrot");
}

// show_message() notes in message_hid_cursor whether it was the one to hide the cursor, and
// hide_message() shows it again only then. Without the note, a cursor hidden by the caller would
// appear after the message.
TEST_F(Legends, MessageHidesAVisibleCursorAndShowsItAgain) {
    set_cursor_visible(true);
    show_message("abc");
    EXPECT_TRUE(legend_state.message_hid_cursor);
    EXPECT_EQ(screen_state.cursor_visible, 0);
    // A start line of 0x20 means a hidden cursor, 6 the normal one.
    EXPECT_EQ(machine().cursor_start, 0x20);
    hide_message();
    EXPECT_EQ(screen_state.cursor_visible, 1);
    EXPECT_EQ(machine().cursor_start, 6);

    set_cursor_visible(false);
    show_message("abc");
    EXPECT_FALSE(legend_state.message_hid_cursor);
    hide_message();
    EXPECT_EQ(screen_state.cursor_visible, 0);
}

TEST_F(Legends, WaitEscLeavesTheScreenAsItWas) {
    set_cursor_visible(true);
    // A legend is already on row 25, so the comparison at the end also proves that the Esc legend
    // gives way to it again.
    show_key_legend(8);
    window(3, 3, 60, 20);
    gotoxy(7, 9);
    auto before = machine().text;
    keys("a Enter Esc");
    window(1, 1, 80, 25);  // the legend line needs the full screen
    // The cursor set here, not the one in the smaller window, is what the message has to restore.
    gotoxy(9, 11);
    message_wait_esc("Brak pliku");
    // One wait for each of the three keys: the letter and Enter leave the box up, Esc closes it.
    ASSERT_EQ(host_.seen.size(), 3u);
    const auto& shown = host_.seen[0].text;
    EXPECT_EQ(row_text(shown, 22, 36, 45), "Brak pliku");
    EXPECT_EQ(row_text(shown, 25, 35, 46), "Esc - powrot");
    EXPECT_EQ(machine().text, before);
    EXPECT_EQ(wherex(), 9);
    EXPECT_EQ(wherey(), 11);
    EXPECT_EQ(screen_state.cursor_visible, 1);
    EXPECT_EQ(screen_state.saved_screen_count, 0);
    int beeps = 0;
    for (auto [hz, t] : tones()) beeps += hz != 0;
    EXPECT_EQ(beeps, 3);  // every key read beeps
}

TEST_F(Legends, WaitEscOnMonochromeHighlightsEscBrightOnBlack) {
    // Video mode 7 alone selects the monochrome colours here, without "/m". Columns 35 to 37 hold
    // the word Esc, 38 to 46 the rest of the legend.
    start(7);
    keys("Esc");
    message_wait_esc("x");
    const auto& t = host_.seen[0].text;
    for (int x = 35; x <= 37; ++x) EXPECT_EQ(attr_at(t, x, 25), 0x0F);
    for (int x = 38; x <= 46; ++x) EXPECT_EQ(attr_at(t, x, 25), 0x70);
}

// The wait reads byte by byte and ends at a byte of 32. Alt+D arrives as 0 and 32, so its second
// byte ends it like a real Space.
TEST_F(Legends, WaitSpaceTakesSingleBytesWithoutBeeps) {
    struct Case {
        const char* script;
        std::size_t left;
    };
    const Case cases[] = {
        {"Enter Esc Space x", 1},
        {"Enter Alt+D x", 1},   // Alt+D: 0 then 32
        {"~Space a Space", 0},  // typed ahead: discarded
    };
    for (const Case& c : cases) {
        start();
        auto before = machine().text;
        keys(c.script);
        message_wait_space("Za duza liczba");
        EXPECT_EQ(host_.steps_left(), c.left) << c.script;
        EXPECT_EQ(row_text(host_.seen[0].text, 25, 33, 46), "Space - powrot");
        // Unlike the wait for Esc, this one is silent for every key.
        EXPECT_TRUE(tones().empty()) << c.script;
        EXPECT_EQ(machine().text, before) << c.script;
    }
}

// The call must leave the text of the screen as it is.
TEST_F(Legends, F2DoesNothing) {
    auto before = machine().text;
    f2_action();
    EXPECT_EQ(machine().text, before);
}
