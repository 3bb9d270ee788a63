#include <map>

#include "../support/screen_rows.h"
#include "entry_fixture.h"

namespace {

// screen_state.menu_colours in colour: items black on light grey, hot letters red, the bar white on blue.
constexpr uint8_t normal_attr = 0x70, hot_attr = 0x74, bar_attr = 0x1F;
// Those, and the frame's blue on light grey, as cells of an attribute block.
const std::map<uint8_t, char> menu_key = {{normal_attr, '.'}, {hot_attr, 'h'}, {bar_attr, 'B'}, {0x71, 'f'}};

class Menu : public EntryTest {
  protected:
    std::vector<std::string> items{"Alpha", "ALSO", "azure", "9 lives"};
    int16_t choice = -5;

    void SetUp() override {
        EntryTest::SetUp();
        save_screen();  // the backdrop the menu is removed to
    }
    void run(const std::string& script, int16_t current = 1, int16_t count = -1, int16_t top = 5,
             const std::string& t1 = "", const std::string& t2 = "") {
        keys(script);
        run_menu(40, top, t1, t2, items, count < 0 ? static_cast<int16_t>(items.size()) : count, current,
                 screen_state.menu_colours, choice);
    }
};

TEST_F(Menu, HotCharactersAreTheFirstFreeDigitOrCapitalOfEachItem) {
    run("Esc", 3);
    const ScreenImage& t = seen()[0].text;
    // No titles, top 5: the box 32..48 on rows 5..10, the block of items from
    // column (32 + 48 - 7) div 2 + 1 = 37 (the longest item 7 characters).
    EXPECT_EQ(text_block(t, 32, 5, 48, 10), R"(
╔═══════════════╗
║    Alpha      ║
║    ALSO       ║
║    azure      ║
║    9 lives    ║
╚═══════════════╝)");
    // Alpha: A at 1; ALSO: L at 2 (A is taken); azure: none, and under the
    // bar, which covers the item's own length only; 9 lives: 9 at 1.
    EXPECT_EQ(attr_block(t, 32, 5, 48, 10, menu_key), R"(
fffffffffffffffff
f....h..........f
f.....h.........f
f....BBBBB......f
f....h..........f
fffffffffffffffff)");
    EXPECT_EQ(choice, 0);
}

TEST_F(Menu, KeysChooseAnItem) {
    struct Case {
        const char* script;
        int16_t choice;
    };
    const Case cases[] = {
        {"a", 1},
        {"A", 1},
        {"l", 2},
        {"L", 2},
        {"9", 4},
        {"z x Enter", 1},  // no hot letters: ignored
        {"Enter", 1},
        {"Down Down Enter", 3},
        {"Up Enter", 4},
        {"Down Down Down Down Enter", 1},
        {"Esc", 0},
        {"F2 Left Right Home Enter", 1},
        {"Down Up Enter", 1},
    };
    for (const auto& c : cases) {
        start();
        save_screen();
        choice = -5;
        run(c.script);
        EXPECT_EQ(choice, c.choice) << c.script;
        EXPECT_EQ(steps_left(), 0u) << c.script;
    }
}

TEST_F(Menu, TheBarMovesAndGivesBackTheHotColour) {
    run("Down l");
    const ScreenImage& second = seen()[1].text;  // after Down
    const int c = 37;
    EXPECT_EQ(attr_at(second, c, 6), hot_attr);  // Alpha's A is red again
    EXPECT_TRUE(attrs_are(second, c, 7, 4, bar_attr));
    EXPECT_EQ(seen()[1].cursor_x, c);
    EXPECT_EQ(seen()[1].cursor_y, 7);
    EXPECT_FALSE(seen()[1].cursor_shown);
    EXPECT_EQ(choice, 2);
}

TEST_F(Menu, CurrentItemOutOfRangeStartsOnItemOne) {
    for (int16_t current : {0, -3, 5, 99}) {
        start();
        save_screen();
        run("Enter", current);
        EXPECT_TRUE(attrs_are(seen()[0].text, 37, 6, 5, bar_attr)) << current;
        EXPECT_EQ(choice, 1) << current;
    }
}

TEST_F(Menu, AtMostTwentyTwoItemsAndNoneWhenTheCountIsBelowOne) {
    items.clear();
    for (int i = 1; i <= 30; ++i) items.push_back("Item " + std::to_string(i));
    run("Up Enter", 1, 30, 1);
    // No titles, top 1: items on rows 2..23, the frame on rows 1 and 24.
    const ScreenImage& t = seen()[0].text;
    EXPECT_EQ(rows_with(t, 32, 0xC9).first, 1);
    EXPECT_EQ(rows_with(t, 32, 0xC8).first, 24);
    EXPECT_EQ(text_at(t, 37, 23, 7), "Item 22");
    EXPECT_EQ(choice, 22);  // Up from item 1 goes to item 22

    start();
    set_cursor_visible(true);
    const ScreenImage before = machine().text;
    choice = 7;
    run("", 1, 0);
    EXPECT_EQ(choice, 7);
    EXPECT_EQ(machine().text, before);
    EXPECT_EQ(screen_state.cursor_visible, 0);
    EXPECT_TRUE(seen().empty());
}

TEST_F(Menu, BoxWidthFromItemsTitlesAndAMinimumOf15) {
    struct Case {
        std::vector<std::string> items;
        std::string t1, t2;
        int left, right;
    };
    const Case cases[] = {
        {{"ab", "cd"}, "", "", 32, 48},              // 15 columns inside
        {{"ab"}, std::string(30, 'T'), "", 24, 55},  // the title widens it
        {{"ab"}, "", std::string(20, 'S'), 29, 50},  // so does the second title
        {{std::string(40, 'x')}, "", "", 19, 60},
    };
    for (const auto& c : cases) {
        start();
        save_screen();
        items = c.items;
        run("Esc", 1, -1, 5, c.t1, c.t2);
        const ScreenImage& t = seen()[0].text;
        EXPECT_EQ(char_at(t, c.left, 5), 0xC9) << c.left;
        EXPECT_EQ(char_at(t, c.right, 5), 0xBB) << c.right;
    }
}

TEST_F(Menu, TopRowZeroAndALargeTopRow) {
    struct Case {
        int16_t top;
        const char* t1;
        int first_item_row, bottom_frame;
    };
    const Case cases[] = {
        {0, "", 2, 6},
        {0, "Tytul", 4, 8},  // items from row H + 2
        {30, "", 21, 25},    // the last item on row 24, the bottom frame on row 25
        {30, "Tytul", 21, 25},
    };
    for (const auto& c : cases) {
        start();
        save_screen();
        run("Enter", 1, -1, c.top, c.t1);
        EXPECT_EQ(seen()[0].cursor_y, c.first_item_row) << c.top << c.t1;
        EXPECT_EQ(rows_with(seen()[0].text, 32, 0xC8).first, c.bottom_frame) << c.top << c.t1;
    }
}

TEST_F(Menu, RestoreOnCloseDecidesWhetherTheBoxIsRemoved) {
    const ScreenImage before = machine().text;
    run("Enter");
    EXPECT_EQ(machine().text, before);
    EXPECT_EQ(screen_state.saved_screen_count, 1);
    menu_state.restore_on_close = false;
    run("Enter");
    EXPECT_EQ(char_at(32, 5), 0xC9);
    EXPECT_EQ(screen_state.saved_screen_count, 1);
}

TEST_F(Menu, F1ShowsTheHelpOfTheItemUnderTheBar) {
    use_help_file(help_text({1, 3, 2}));
    help_state.help_topic[2] = 3;
    run("Down F1 Esc Enter");
    const ScreenImage& help = seen()[2].text;
    // Volume 3 has 2 lines: box rows 11..14, lines on rows 12 and 13.
    EXPECT_EQ(text_at(help, 11, 12, 9), "V3 line 1");
    EXPECT_EQ(text_at(help, 11, 13, 9), "V3 line 2");
    EXPECT_EQ(seen()[3].text, seen()[1].text);  // the menu as it was, the bar on item 2
    EXPECT_EQ(choice, 2);
}

}  // namespace
