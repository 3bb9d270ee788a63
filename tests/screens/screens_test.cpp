#include "program/driver/screens.h"

#include "../entry/entry_fixture.h"
#include "platform/messages.h"

namespace {

class Screens : public EntryFixture<StartStage::screens> {};

TEST(Logo, NineLinesOfTheGivenLengthsWithSingleBackslashes) {
    const std::size_t lengths[9] = {71, 74, 74, 74, 74, 74, 74, 74, 57};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(logo_lines[i].size(), lengths[i]) << "row " << i + 6;
    EXPECT_EQ(logo_lines[1].substr(0, 3), "\\R\\");
    EXPECT_EQ(logo_lines[1].substr(71), "\\  ");
    EXPECT_EQ(logo_lines[6].substr(45, 6), "]R\\___");
    EXPECT_EQ(logo_lines[8], std::string(53, ' ') + "R/  ");
    EXPECT_EQ(logo_lines[0].find("R/"), 15u);
    for (const auto& l : logo_lines)
        for (char c : l) EXPECT_TRUE(std::string(" _/\\R[]").find(c) != std::string::npos) << l;
}

TEST(MainMenuItems, TwentyCharactersEach) {
    EXPECT_EQ(main_menu_items[0], "    Informacje      ");
    EXPECT_EQ(main_menu_items[1], "    Start           ");
    EXPECT_EQ(main_menu_items[2], "    Koniec          ");
    for (const auto& s : main_menu_items) EXPECT_EQ(s.size(), 20u);
}

TEST_F(Screens, StartUpSetsTheTitleColoursByTheDisplayAndTheFirstItem) {
    screens_state.menu_choice = 3;
    init_screens();
    EXPECT_EQ(screens_state.title_screen_colours, (TitleLook{.background = 6, .logo = 14, .text = 7}));
    EXPECT_EQ(screens_state.menu_choice, 1);
    start(7);
    init_screens();
    EXPECT_EQ(screens_state.title_screen_colours, (TitleLook{.background = 0, .logo = 15, .text = 7}));
}

TEST_F(Screens, CentredTextLine) {
    struct Case {
        std::string text;
        int column;
    };
    const Case cases[] = {
        {std::string(80, 'x'), 1}, {title_bottom_line, 5}, {"abc", 40}, {"abcd", 39},
        {std::string(90, 'y'), 1},  // cut to 80
    };
    for (const auto& c : cases) {
        start();
        centred_text_line(12, 0x4E, c.text);
        std::size_t n = std::min<std::size_t>(c.text.size(), 80);
        EXPECT_EQ(text_at(c.column, 12, static_cast<int>(n)), c.text.substr(0, n)) << c.text;
        EXPECT_TRUE(attrs_are(machine().text, c.column, 12, static_cast<int>(n), 0x4E)) << c.text;
        if (c.column > 1) {
            EXPECT_NE(attr_at(c.column - 1, 12), 0x4E) << c.text;
        }
        EXPECT_EQ(wherex(), 76);
        EXPECT_EQ(wherey(), 12);
    }
}

TEST_F(Screens, TitleScreenInColourAndMonochrome) {
    struct Case {
        uint8_t mode;
        uint8_t logo, credits, cleared;
    };
    const Case cases[] = {
        {3, 0x6E, 0x6F, 0x67},  // yellow on brown, white on brown
        {7, 0x0F, 0x0F, 0x07},  // bright white on black
    };
    for (const auto& c : cases) {
        start(c.mode);
        init_screens();
        set_cursor_visible(true);
        show_title_screen(screens_state.title_screen_colours);
        for (int row = 6; row <= 14; ++row) {
            const std::string& l = logo_lines[static_cast<std::size_t>(row - 6)];
            EXPECT_EQ(text_at(3, row, static_cast<int>(l.size())), l) << "row " << row;
            EXPECT_TRUE(attrs_are(machine().text, 3, row, 75, c.logo)) << "row " << row;
            EXPECT_EQ(attr_at(2, row), c.cleared);
            EXPECT_EQ(attr_at(78, row), c.cleared);
            EXPECT_EQ(char_at(1, row), ' ');
        }
        // Credits centred on rows 2 and 4, each with one blank at both ends.
        for (auto [row, text] : {std::pair{2, credits_institution}, std::pair{4, credits_author}}) {
            ASSERT_GE(text.size(), 3u);
            EXPECT_EQ(text.front(), ' ');
            EXPECT_EQ(text.back(), ' ');
            EXPECT_NE(text[1], ' ');
            EXPECT_NE(text[text.size() - 2], ' ');
            int col = 41 - static_cast<int>(text.size()) / 2;
            EXPECT_EQ(text_at(col, row, static_cast<int>(text.size())), text);
            EXPECT_TRUE(attrs_are(machine().text, col, row, static_cast<int>(text.size()), c.credits));
            for (char ch : text) EXPECT_TRUE(ch >= 32 && ch <= 126);
        }
        EXPECT_NE(credits_institution.find("19"), std::string::npos);
        EXPECT_EQ(text_at(5, 25, 73), title_bottom_line);
        EXPECT_EQ(title_bottom_line,
                  "                     Esc - koniec      Enter - start                     ");
        EXPECT_TRUE(attrs_are(machine().text, 5, 25, 73, c.credits));
        EXPECT_EQ(attr_at(1, 1), c.cleared);
        EXPECT_EQ(screen_state.cursor_visible, 0);
    }
}

class MainMenu : public Screens {
  protected:
    void SetUp() override {
        Screens::SetUp();
        save_screen();  // the backdrop, as the start confirmation leaves it
    }
    void run(const std::string& script) {
        keys(script);
        main_menu("OBRAVIK", 3, main_menu_items);
    }
};

TEST_F(MainMenu, ItemsWithHotLettersIStartKAndTheLegend) {
    run("s");
    const ScreenImage& t = seen()[0].text;
    // Box centred on column 40 from row 5 with a band of one title; the items
    // (20 characters) from column (28 + 52 - 20) div 2 + 1 = 31, the bar on
    // item 1, the hot letters S and K red.
    EXPECT_EQ(text_block(t, 28, 5, 52, 11), R"(
╔═══════════════════════╗
║Oferta programu OBRAVIK║
╠═══════════════════════╣
║      Informacje       ║
║      Start            ║
║      Koniec           ║
╚═══════════════════════╝)");
    EXPECT_EQ(attr_block(t, 28, 5, 52, 11, {{0x71, 'f'}, {0x70, '.'}, {0x1F, 'B'}, {0x74, 'h'}}), R"(
fffffffffffffffffffffffff
fffffffffffffffffffffffff
fffffffffffffffffffffffff
f..BBBBBBBBBBBBBBBBBBBB.f
f......h................f
f......h................f
fffffffffffffffffffffffff)");
    EXPECT_NE(row_text(t, 25).find("Esc - powrot     Enter - wybor     F1 - informacja"), std::string::npos);
    EXPECT_EQ(screens_state.menu_choice, 2);
    EXPECT_TRUE(menu_state.restore_on_close);
    // The menu box stays on the screen.
    EXPECT_EQ(text_at(31, 9, 20), main_menu_items[1]);
    // F1 on item i shows volume i + 1.
    EXPECT_EQ(help_state.help_topic[1], 2);
    EXPECT_EQ(help_state.help_topic[2], 3);
    EXPECT_EQ(help_state.help_topic[3], 4);
}

TEST_F(MainMenu, KoniecEndsWithoutTheQuestion) {
    run("k");
    EXPECT_EQ(screens_state.menu_choice, 3);
    EXPECT_EQ(seen().size(), 1u);
}

TEST_F(MainMenu, EscAsksAndNieReturnsToTheMenuWithTheBarOnItemOne) {
    screens_state.menu_choice = 3;  // the menu opens on Koniec
    run("Esc n Enter");
    ASSERT_EQ(seen().size(), 3u);
    EXPECT_TRUE(attrs_are(seen()[0].text, 31, 10, 20, 0x1F));
    const ScreenImage& q = seen()[1].text;
    const std::string question = " Czy koniec pracy programu OBRAVIK? ";
    EXPECT_NE(row_text(q, 19).find(question + "    Tak    Nie  "), std::string::npos) << row_text(q, 19);
    EXPECT_NE(row_text(q, 25).find("Enter - wybor"), std::string::npos);
    EXPECT_EQ(row_text(q, 25).find("Esc"), std::string::npos);
    // "Nie": the menu again, from the saved backdrop, the bar on the first item.
    EXPECT_TRUE(attrs_are(seen()[2].text, 31, 8, 20, 0x1F));
    EXPECT_EQ(attr_at(seen()[2].text, 35, 10), 0x74);
    EXPECT_EQ(screens_state.menu_choice, 1);
    EXPECT_EQ(screen_state.saved_screen_count, 1);
}

TEST_F(MainMenu, EscAndTakEndsOnTheLastItem) {
    for (const char* script : {"Esc t", "Esc Left Enter", "Esc T"}) {
        start();
        init_screens();
        save_screen();
        run(script);
        EXPECT_EQ(screens_state.menu_choice, 3) << script;
        EXPECT_EQ(steps_left(), 0u) << script;
    }
    // Esc in the question does not answer it.
    start();
    init_screens();
    save_screen();
    run("Esc Esc Esc n Down Enter");
    EXPECT_EQ(screens_state.menu_choice, 2);
}

TEST_F(MainMenu, F1ShowsTheVolumeOfTheItem) {
    use_help_file(help_text({1, 2, 3, 4}));
    run("Down Down F1 Esc Enter");
    const ScreenImage& help = seen()[3].text;
    EXPECT_EQ(text_at(help, 11, 11, 9), "V4 line 1");  // volume 4 of 4 lines: box rows 10..15
    EXPECT_EQ(screens_state.menu_choice, 3);
}

TEST_F(Screens, SetHelpTopics) {
    for (auto& t : help_state.help_topic) t = 9;
    set_help_topics(0, 6, 0);
    EXPECT_EQ(help_state.help_topic[0], 6);
    for (int i = 1; i <= 22; ++i) EXPECT_EQ(help_state.help_topic[i], 9) << i;
    set_help_topics(3, 1, 1);
    EXPECT_EQ(help_state.help_topic[0], 6);
    EXPECT_EQ(help_state.help_topic[1], 2);
    EXPECT_EQ(help_state.help_topic[3], 4);
    EXPECT_EQ(help_state.help_topic[4], 9);
    set_help_topics(1, 5, 0);
    EXPECT_EQ(help_state.help_topic[1], 5);
    set_help_topics(22, -1, -2);
    EXPECT_EQ(help_state.help_topic[22], -45);
    set_help_topics(-4, 3, 3);  // no entries
    EXPECT_EQ(help_state.help_topic[0], 6);
    EXPECT_EQ(help_state.help_topic[1], -3);
}

TEST_F(Screens, SetHelpTopicsOutOfRangeIsARangeError) {
    struct Case {
        int16_t count, base, step;
    };
    const Case cases[] = {{23, 0, 0}, {0, 128, 0}, {0, -129, 0}, {2, 100, 20}};
    for (const auto& c : cases) {
        try {
            set_help_topics(c.count, c.base, c.step);
            ADD_FAILURE() << c.count << " " << c.base << " " << c.step;
        } catch (const RunError& e) {
            EXPECT_EQ(e.code, rt_range_check);
        }
    }
}

}  // namespace

namespace {

// The same screens in English (--lang en): the texts from the English
// catalogue, in the places their lengths give.
class InEnglish : public MainMenu {
  protected:
    void SetUp() override {
        MainMenu::SetUp();
        set_language("en");
    }
    void TearDown() override {
        set_language("pl");
        MainMenu::TearDown();
    }
};

TEST_F(InEnglish, TitleScreen) {
    start();
    init_screens();
    show_title_screen(screens_state.title_screen_colours);
    // Centred as the Polish lines: from column 41 - length div 2.
    EXPECT_EQ(text_block(1, 1, 80, 5), R"(

         Department of Numerical Methods, Institute of Mathematics, 1992

                           Program by the OBRAVIK team
)");
    EXPECT_EQ(row_text(25),
              "                         Esc - quit        Enter - start                        ");
    const std::string institution = tr(credits_institution);
    ASSERT_EQ(institution.size(), 65u);
    EXPECT_TRUE(attrs_are(machine().text, 9, 2, 65, 0x6F));
    EXPECT_EQ(attr_at(8, 2), 0x67);
    EXPECT_EQ(attr_at(74, 2), 0x67);
    EXPECT_TRUE(attrs_are(machine().text, 5, 25, 73, 0x6F));
    for (int row = 6; row <= 14; ++row) EXPECT_EQ(text_at(3, row, 20), logo_lines[row - 6].substr(0, 20));
}

TEST_F(InEnglish, MainMenuWithHotLettersISQ) {
    run("q");
    EXPECT_EQ(screens_state.menu_choice, 3);
    const ScreenImage& t = seen()[0].text;
    // The title is as wide as the items: the box is, as in Polish, the
    // widest of them and two borders, centred on column 40.
    EXPECT_EQ(text_block(t, 28, 5, 52, 11), R"(
 ╔════════════════════╗
 ║Main menu of OBRAVIK║
 ╠════════════════════╣
 ║    Information     ║
 ║    Start           ║
 ║    Quit            ║
 ╚════════════════════╝)");
    EXPECT_EQ(attr_block(t, 28, 5, 52, 11, {{0x71, 'f'}, {0x70, '.'}, {0x1F, 'B'}, {0x74, 'h'}}), R"(
?ffffffffffffffffffffff??
?ffffffffffffffffffffff??
?ffffffffffffffffffffff??
?fBBBBBBBBBBBBBBBBBBBBf??
?f....h...............f??
?f....h...............f??
?ffffffffffffffffffffff??)");
}

TEST_F(InEnglish, EndQuestionAnsweredByYAndN) {
    screens_state.menu_choice = 3;
    run("Esc n Enter");
    ASSERT_EQ(seen().size(), 3u);
    const ScreenImage& q = seen()[1].text;
    // The box from column (62 - length) div 2 as in Polish; the answers where
    // "Tak" and "Nie" stand, "No" selected.
    EXPECT_EQ(text_block(q, 1, 18, 80, 20), R"(
                ┌────────────────────────────────────────────┐
                │  Quit the program OBRAVIK?     Yes    No   │
                └────────────────────────────────────────────┘)");
    EXPECT_EQ(attr_block(q, 1, 19, 80, 19, {{0x74, 's'}, {0x47, '.'}, {0x4F, 'h'}}), R"(
????????????????hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh..hhhssssshh??????????????????)");
    EXPECT_EQ(screens_state.menu_choice, 1);
    for (const char* script : {"Esc y", "Esc Y", "Esc Left Enter"}) {
        start();
        init_screens();
        save_screen();
        run(script);
        EXPECT_EQ(screens_state.menu_choice, 3) << script;
    }
    // The Polish key of yes answers nothing in English.
    start();
    init_screens();
    save_screen();
    run("Esc t Enter Down Enter");
    EXPECT_EQ(screens_state.menu_choice, 2);
}

}  // namespace
