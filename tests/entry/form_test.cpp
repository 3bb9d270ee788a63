/*
 * Runs entry forms on a simulated screen with scripted keys and checks the drawn box, the cursor
 * and the changed flag. Before run_form a test saves the backdrop, describes the form with
 * begin_form and add_real_field, and queues its keys. seen() then holds one screen per key, taken
 * before that key acts, so seen()[0] is the freshly drawn form and the effect of the last key
 * shows only in the state left afterwards.
 */
#include "program/entry/form.h"

#include "entry_fixture.h"

namespace {

const char* const p_title = " Podaj wartosc parametru  P = a*v ";
const char* const p_label = "                 P                ";

class Form : public EntryTest {
  protected:
    Real80 p = 0.6L;
    // Starts as true so that a later EXPECT_FALSE proves run_form wrote it.
    bool changed = true;

    // Centre column 40, top row 5, one value 16 wide with 6 decimals. The inside is label 34 +
    // value 16 + 2 gaps = 52, so the frame stands at 40 - 27 = 13 and 40 + 26 = 66.
    void p_form() {
        begin_form(40, 5, p_title, "");
        add_real_field(p_label, p, 16, 6);
    }
};

TEST_F(Form, TheProgramsPFormLayout) {
    save_screen();  // the backdrop the form is removed to
    const ScreenImage before = machine().text;
    p_form();
    keys("Enter");
    run_form(changed, screen_state.entry_colours);
    ASSERT_EQ(seen().size(), 1u);
    const ScreenImage& t = seen()[0].text;
    // Frame columns 13 and 66, rows 5 to 9 (frame style 3: double lines), and
    // one cell round it unchanged; the label from column 14 (its P in column
    // 31), the value in 49..64 in the entry colours' white on blue.
    EXPECT_EQ(text_block(t, 12, 4, 67, 10), R"(

 ╔════════════════════════════════════════════════════╗
 ║          Podaj wartosc parametru  P = a*v          ║
 ╠════════════════════════════════════════════════════╣
 ║                 P                         0.600000 ║
 ╚════════════════════════════════════════════════════╝
)");
    EXPECT_EQ(attr_block(t, 12, 4, 67, 10, {{0x17, '.'}, {0x71, 'f'}, {0x70, 'l'}, {0x1F, 'v'}}), R"(
........................................................
.ffffffffffffffffffffffffffffffffffffffffffffffffffffff.
.ffffffffffffffffffffffffffffffffffffffffffffffffffffff.
.ffffffffffffffffffffffffffffffffffffffffffffffffffffff.
.flllllllllllllllllllllllllllllllllllvvvvvvvvvvvvvvvvlf.
.ffffffffffffffffffffffffffffffffffffffffffffffffffffff.
........................................................)");
    // The value is right-aligned: 8 blanks, then 0.600000, so the cursor waits on its first digit,
    // 49 + 8 = 57.
    EXPECT_EQ(seen()[0].cursor_x, 57);
    EXPECT_EQ(seen()[0].cursor_y, 8);
    // Enter closes a form of one field; the form is removed, the backdrop stays saved.
    EXPECT_FALSE(changed);
    EXPECT_EQ(machine().text, before);
    EXPECT_EQ(screen_state.saved_screen_count, 1);
}

TEST_F(Form, WithoutRestoreOnCloseTheFormStays) {
    save_screen();
    menu_state.restore_on_close = false;
    p_form();
    keys("Esc");
    run_form(changed, screen_state.entry_colours);
    EXPECT_EQ(char_at(13, 5), 0xC9);
    EXPECT_EQ(text_at(49, 8, 16), "        0.600000");
    // Once the form is closed the value has the label's colours, no longer the entry colours 0x1F.
    EXPECT_TRUE(attrs_are(machine().text, 49, 8, 16, 0x70));
}

TEST_F(Form, OneFieldStaysOnUpDownPgUpPgDnAndClosesOnEnterOrEsc) {
    for (const char* closing : {"Enter", "Esc"}) {
        start();
        save_screen();
        p_form();
        keys(std::string("Up Down PgUp PgDn ") + closing);
        run_form(changed, screen_state.entry_colours);
        ASSERT_EQ(seen().size(), 5u) << closing;
        for (const auto& s : seen()) {
            EXPECT_EQ(s.cursor_y, 8) << closing;
            EXPECT_EQ(s.cursor_x, 57) << closing;
        }
        EXPECT_EQ(steps_left(), 0u);
    }
}

TEST_F(Form, ThreeFieldsEnterMovesOnAndWrapsOnlyEscCloses) {
    Real80 a = 1, b = 2, c = 3;
    save_screen();
    begin_form(40, 5, "Trzy", "");
    add_real_field("a", a, 8, 2);
    add_real_field("b", b, 8, 2);
    add_real_field("c", c, 8, 2);
    // Fields on rows 8, 9, 10 (box top 5, title band 2).
    keys("Enter Enter Enter Up Up PgDn PgUp Down Esc");
    run_form(changed, screen_state.entry_colours);
    std::vector<int> rows;
    for (const auto& s : seen()) rows.push_back(s.cursor_y);
    // Start 8, Enter 9, Enter 10, Enter wraps to 8, Up wraps to 10, Up 9, PgDn to the last field
    // 10, PgUp to the first 8, Down 9. Esc adds no screen of its own.
    EXPECT_EQ(rows, (std::vector<int>{8, 9, 10, 8, 10, 9, 10, 8, 9}));
    EXPECT_FALSE(changed);
    EXPECT_EQ(a, 1);
}

TEST_F(Form, ChangedTellsWhetherAnyFieldWasEdited) {
    Real80 a = 1, b = 2;
    begin_form(40, 5, "Dwa", "");
    add_real_field("a", a, 8, 2);
    add_real_field("b", b, 8, 2);
    save_screen();
    keys(R"(Down Home Ctrl+Bksp "2" Esc)");  // b typed again with its own value
    run_form(changed, screen_state.entry_colours);
    // The flag records editing, not a difference in value: b ends as 2 again and still counts as
    // changed.
    EXPECT_TRUE(changed);
    EXPECT_EQ(b, 2);
    keys("Esc");
    run_form(changed, screen_state.entry_colours);  // the same form runs again
    // The true left by the first run must not survive into the second.
    EXPECT_FALSE(changed);
}

TEST_F(Form, PlacementAtTheTopAndPulledUpFromTheBottom) {
    struct Case {
        uint8_t top;
        int top_frame, field_row, bottom_frame;
    };
    // With one title and one field, the field is 3 rows below the top frame and the bottom frame 4
    // below. Top 24 would put the field on row 27, so the box moves up 3 rows to 21; top 0 is
    // taken as 1.
    const Case cases[] = {
        {0, 1, 4, 5},      // as high as possible: band on rows 2..3
        {24, 21, 24, 25},  // the last field on row 24, the bottom frame on row 25
        {10, 10, 13, 14},
    };
    for (const auto& c : cases) {
        start();
        save_screen();
        begin_form(40, c.top, p_title, "");
        add_real_field(p_label, p, 16, 6);
        keys("Enter");
        run_form(changed, screen_state.entry_colours);
        const ScreenImage& t = seen()[0].text;
        EXPECT_EQ(rows_with(t, 13, 0xC9).first, c.top_frame) << int(c.top);
        EXPECT_EQ(seen()[0].cursor_y, c.field_row) << int(c.top);
        EXPECT_EQ(rows_with(t, 13, 0xC8).first, c.bottom_frame) << int(c.top);
    }
}

TEST_F(Form, ALongLabelWidensTheBoxAndTwoTitlesMakeABandOfThree) {
    Real80 a = 1;
    save_screen();
    std::string label(60, 'L');
    begin_form(40, 3, "Pierwszy", "Drugi");
    add_real_field(label, a, 10, 2);
    keys("Enter");
    run_form(changed, screen_state.entry_colours);
    const ScreenImage& t = seen()[0].text;
    // W = 60 + 10 + 2 = 72: left = 40 - 37 = 3, right = 40 + 36 = 76.
    EXPECT_EQ(char_at(t, 3, 3), 0xC9);
    EXPECT_EQ(char_at(t, 76, 3), 0xBB);
    EXPECT_EQ(text_at(t, 4, 7, 60), label);
    EXPECT_EQ(seen()[0].cursor_y, 7);  // top 3 + band 3 + 1
    // The label fills columns 4..63, 64 is a gap, and the value takes 65..74.
    EXPECT_EQ(text_at(t, 65, 7, 10), "      1.00");
}

TEST_F(Form, ATwentyThirdFieldIsIgnored) {
    std::vector<Real80> v(23, 1.0L);
    save_screen();
    begin_form(40, 0, "", "");
    for (auto& x : v) add_real_field("x", x, 6, 2);
    // No titles, top 0: fields on rows 2..23, the frame on rows 1 and 24.
    keys("Up PgUp PgDn Esc");
    run_form(changed, screen_state.entry_colours);
    std::vector<int> rows;
    for (const auto& s : seen()) rows.push_back(s.cursor_y);
    // Up from the first field lands on the last one, on row 23, which is the 22nd field; a 23rd
    // would have been on row 24.
    EXPECT_EQ(rows, (std::vector<int>{2, 23, 2, 23}));
    EXPECT_EQ(rows_with(seen()[0].text, 40, 0xCD).second, 24);
}

}  // namespace
