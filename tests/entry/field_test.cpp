/*
 * Tests the numeric entry field from its text rules up to its behaviour under keys. Tables first
 * feed numbers and strings straight to the formatting, parsing and accepting functions. The later
 * tests play a key script into edit_field on a headless machine and then look at the value, exit
 * code, tones and screen copies it left. A copy is taken at every wait for a key, so seen()[n]
 * shows the screen after n keys. The insert mode and overflow text live in field_state, which
 * start() clears, while value, code and changed belong to the test object and are reset by hand.
 */
#include <cmath>

#include "entry_fixture.h"
#include "platform/messages.h"
#include "tests/support/language.h"

namespace {

struct FormatCase {
    // Decimals below the width give the fixed form, and decimals equal to or above it give the
    // exponent form. That form spends eight cells on sign, point and a four-digit exponent, so
    // width 12 leaves 4 significant digits and width 4 leaves none, hence the question mark.
    uint8_t width, decimals;
    Real80 value;
    const char* text;
};

// In the fixed form 16 cells less the point and 6 decimals leave 9 for the integer part, and a
// minus sign takes one of them. So 999999999 fits while 1e9 does not, and -99999999 fits while
// -1e8 does not. Rounding comes before the fit is judged, as 999999999.9999996 shows.
TEST(FormatField, FixedAndExponentFormsRoundHalfAwayFromZero) {
    const FormatCase cases[] = {
        {16, 6, 0.6L, "        0.600000"},
        {16, 6, -0.5L, "       -0.500000"},
        {16, 6, 0, "        0.000000"},
        {16, 6, 999999999, "999999999.000000"},
        {16, 6, -99999999, "-99999999.000000"},
        {16, 6, 1e9L, " ?"},
        {16, 6, -1e8L, " ?"},
        {16, 6, 999999999.9999996L, " ?"},  // rounds up to ten integer digits
        {16, 6, 1e300L, " ?"},
        {8, 2, 0.125L, "    0.13"},  // an exact half goes away from zero
        {8, 2, -0.125L, "   -0.13"},
        {8, 2, 0.375L, "    0.38"},
        {8, 2, 0.1249999L, "    0.12"},  // just below the half: the digits beyond count
        {8, 2, -0.1249999L, "   -0.12"},
        {8, 2, 0.1250001L, "    0.13"},
        {5, 0, 2.5L, "    3"},
        {5, 0, -2.5L, "   -3"},
        {5, 0, 0.4L, "    0"},
        {6, 2, 99.999L, "100.00"},  // the carry adds a digit
        {6, 2, 9.999L, " 10.00"},
        {12, 12, 1e35L, " 1.000E+0035"},
        {12, 12, -1e35L, "-1.000E+0035"},
        {12, 12, 0, " 0.000E+0000"},
        {12, 12, 9.9996L, " 1.000E+0001"},
        {12, 12, 0.0009765625L, " 9.766E-0004"},
        {12, 20, 0.0009765625L, " 9.766E-0004"},
        {16, 16, 1.5L, " 1.5000000E+0000"},  // width 16: 8 significant digits
        {17, 17, 1.5L, " 1.50000000E+0000"},
        {14, 14, -2.5e-100L, "-2.50000E-0100"},
        {4, 4, 1, " ?"},
    };
    for (const auto& c : cases) {
        // The old content must be replaced in every case, including the ones that overflow.
        std::string text = "old";
        format_field(c.width, c.decimals, c.value, text);
        EXPECT_EQ(text, c.text) << "width " << int(c.width) << " decimals " << int(c.decimals) << " value "
                                << static_cast<double>(c.value);
    }
}

// The caller gets the bare two characters, while field_state.overflow_text is filled up to the
// field's width, here 2 + 14 = 16. It never gets shorter than the two characters, so a field of
// width 1 has an overflow text wider than itself.
TEST(FormatField, OverflowTextIsQuestionMarkThenBlanksToTheWidth) {
    std::string text;
    format_field(16, 6, 5e9L, text);
    EXPECT_EQ(text, " ?");
    EXPECT_EQ(field_state.overflow_text, " ?" + std::string(14, ' '));
    format_field(1, 0, 55, text);
    EXPECT_EQ(text, " ?");
    EXPECT_EQ(field_state.overflow_text, " ?");
    format_field(16, 6, INFINITY, text);
    EXPECT_EQ(text, " ?");
    format_field(16, 6, NAN, text);
    EXPECT_EQ(text, " ?");
}

// Blanks around a number are skipped and an empty or blank text counts as 0. A point needs a digit
// after it but none before it, so ".5" is a number and "5." is not.
TEST(ParseFieldText, TheSyntaxOfTheField) {
    struct Case {
        const char* text;
        bool ok;
        Real80 value;
    };
    const Case cases[] = {
        {".5", true, 0.5L},
        {"-.5", true, -0.5L},
        {"+.25", true, 0.25L},
        {"1e3", true, 1000},
        {"1E2", true, 100},
        {"-1e-3", true, -1e-3L},
        {"2.5e+1", true, 25},
        {"   7  ", true, 7},
        {"0.6", true, 0.6L},
        {"", true, 0},
        {"        ", true, 0},
        {"1e4932", true, 1e4932L},
#ifdef __EMSCRIPTEN__
        // Below the smallest normal number, still a number: the 80-bit
        // real's subnormal (3 steps of 2^-16445), also with the 128-bit real.
        {"1e-4950", true, std::ldexp(3.0L, -16445)},
        {"4e-4951", true, std::ldexp(1.0L, -16445)},  // the smallest
        {"1e-4951", true, 0},                         // below half of it
#else
        {"1e-4950", true, 1e-4950L},                  // below the smallest normal number, still a number
        {"4e-4951", true, std::ldexp(1.0L, -16445)},  // the smallest
        {"1e-4951", true, 0},                         // below half of it
#endif
        {"1e0004998", false, 0},  // leading zeros count nothing; beyond the range
        {"1,5", false, 0},
        {"5.", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"e3", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"--1", false, 0},
        {"1 2", false, 0},
        {"1.2.3", false, 0},
        {"1.2e4932", false, 0},  // beyond the range of Real80
        {"1e4999", false, 0},
        {"1e-4999", false, 0},
        {"1e99999999999999999999", false, 0},
        {"0x10", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1d3", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so the zero checked after a refused text must have
        // been written by the parser.
        Real80 v = 123;
        EXPECT_EQ(parse_field_text(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
}

// The checks run in order: syntax, exponent, magnitude, then width. That is why "1e4999x" is
// called not a number, and 1e36 is refused for its magnitude although it would not fit 16 cells
// either.
TEST(AcceptRealText, WhatTheFieldAcceptsWithAnEnglishReason) {
    const ScopedLanguage english("en");  // its messages in English
    struct Case {
        const char* text;
        uint8_t width, decimals;
        bool ok;
        Real80 value;
        const char* error;
        TextFault fault;  // the kind of the refusal, for the page's own words
    };
    // The value comes back even when a number is refused for its size, as with 1e36, but it is 0
    // when Real80 cannot hold it, as with 2e4932. The limit itself is allowed: 1e35 has 36 integer
    // digits, which with point and 2 decimals take 39 of the 40 cells.
    const Case cases[] = {
        {"0.6", 16, 6, true, 0.6L, "", TextFault::none},
        {"-1e-3", 16, 6, true, -1e-3L, "", TextFault::none},
        {"", 16, 6, true, 0, "", TextFault::none},
        {"999999999", 16, 6, true, 999999999, "", TextFault::none},
        {"-99999999", 16, 6, true, -99999999, "", TextFault::none},
        {"1,5", 16, 6, false, 0, "not a number: 1,5", TextFault::not_a_number},
        {"abc", 16, 6, false, 0, "not a number: abc", TextFault::not_a_number},
        // Numbers beyond what the field can read are told apart from texts that are none.
        {"2e4932", 16, 6, false, 0, "magnitude above 1e35", TextFault::magnitude},
        {"-9e4932", 16, 6, false, 0, "magnitude above 1e35", TextFault::magnitude},
        {"1e4999", 16, 6, false, 0, "exponent of 4999 or more: 1e4999", TextFault::exponent},
        {"1e-5000", 16, 6, false, 0, "exponent of 4999 or more: 1e-5000", TextFault::exponent},
        {"1e4999x", 16, 6, false, 0, "not a number: 1e4999x", TextFault::not_a_number},
        {"1e36", 16, 6, false, 1e36L, "magnitude above 1e35", TextFault::magnitude},
        {"-2e35", 16, 6, false, -2e35L, "magnitude above 1e35", TextFault::magnitude},
        {"1000000000", 16, 6, false, 1e9L,
         "does not fit a field of 16 characters with 6 decimals (must be less than 1000000000)", TextFault::width},
        {"-100000000", 16, 6, false, -1e8L,
         "does not fit a field of 16 characters with 6 decimals (must be greater than -100000000)", TextFault::width},
        {"1e35", 40, 2, true, 1e35L, "", TextFault::none},
    };
    for (const auto& c : cases) {
        Real80 v = 5;
        // Success has to clear both the message and the fault, so both start out with something
        // else in them.
        std::string error = "stale";
        TextFault fault = TextFault::empty;
        EXPECT_EQ(accept_real_text(c.text, c.width, c.decimals, v, error, &fault), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(fault, c.fault) << c.text;
    }
}

// The P field of the program: 16 cells from column 49 of row 8, 6 decimals.
class Field : public EntryTest {
  protected:
    Real80 value = 0.6L;
    // Not a code that any key here gives, so a run that fails to store its exit code is noticed.
    uint8_t code = 99;
    // edit_field only ever raises this flag, so a test that runs several fields clears it itself
    // where it matters.
    bool changed = false;
    // Only Enter and Esc close the field by default; tests of other exit keys pass a set of their
    // own.
    ExitKeySet exits = exit_key(exit_enter) | exit_key(exit_esc);

    // Returns once a key from exits closes the field with an acceptable value. If the script ends
    // first, ScriptExhausted comes out of here instead. Each call empties seen(), so wait numbers
    // start again from 0, but it does not reset the machine, the value or the insert mode.
    void run(const std::string& script, uint8_t width = 16, uint8_t decimals = 6, int16_t col = 49) {
        keys(script);
        edit_field(col, 8, width, decimals, screen_state.entry_colours, value, exits, code, changed);
    }
    std::string cells(std::size_t wait, int count = 16, int col = 49) const {
        return text_at(seen()[wait].text, col, 8, count);
    }
};

TEST_F(Field, ShowsTheValueInEditingColoursWithTheCursorOnItsFirstDigit) {
    run("Enter");
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(cells(0), "        0.600000");
    EXPECT_TRUE(attrs_are(seen()[0].text, 49, 8, 16, 0x1F));  // white on blue while edited
    // The number is set to the right: "0.600000" takes 8 of the 16 cells, so its first digit
    // stands in column 49 + 8 = 57.
    EXPECT_EQ(seen()[0].cursor_x, 57);
    EXPECT_EQ(seen()[0].cursor_y, 8);
    EXPECT_EQ(code, exit_enter);
    EXPECT_FALSE(changed);
    EXPECT_EQ(value, 0.6L);
    EXPECT_EQ(text_at(49, 8, 16), "        0.600000");
    EXPECT_TRUE(attrs_are(machine().text, 49, 8, 16, 0x70));  // black on light grey at rest
    // The field covers columns 49 to 64, and the cells on either side must keep the colour of the
    // rest of the row.
    EXPECT_EQ(attr_at(48, 8), attr_at(1, 8));
    EXPECT_EQ(attr_at(65, 8), attr_at(1, 8));
}

TEST_F(Field, TypedTextIsParsedWhenEditingEnds) {
    struct Case {
        const char* script;
        Real80 value;
        uint8_t code;
        const char* shown;
    };
    // Ctrl+Bksp clears from the cursor to the end of the field, so after Home it empties the
    // field. Five Bksp from the end turn "0.600000" into "0.6", and "25" then makes 0.625. "Left
    // Del" removes only a blank, which leaves the number alone but still counts as a change.
    const Case cases[] = {
        {R"(Home Ctrl+Bksp ".5" Enter)", 0.5L, exit_enter, "        0.500000"},
        {R"(Home Ctrl+Bksp "-.5" Enter)", -0.5L, exit_enter, "       -0.500000"},
        {R"(Home Ctrl+Bksp "1e3" Esc)", 1000, exit_esc, "     1000.000000"},
        {R"(Home Ctrl+Bksp "  42  " Enter)", 42, exit_enter, "       42.000000"},
        {"Home Ctrl+Bksp Enter", 0, exit_enter, "        0.000000"},
        {"Home Ctrl+Enter", 0, exit_enter, "        0.000000"},
        {R"(End Bksp Bksp Bksp Bksp Bksp "25" Enter)", 0.625L, exit_enter, "        0.625000"},
        {"Left Del Enter", 0.6L, exit_enter, "        0.600000"},
        {"Right Del Del Enter", 0.0L, exit_enter, "        0.000000"},  // "0600000", then "000000"
        {"Right Right Right Ctrl+Bksp Enter", 0.6L, exit_enter, "        0.600000"},
    };
    for (const auto& c : cases) {
        start();
        value = 0.6L;
        changed = false;
        run(c.script);
        EXPECT_EQ(value, c.value) << c.script;
        EXPECT_EQ(code, c.code) << c.script;
        EXPECT_TRUE(changed) << c.script;
        EXPECT_EQ(text_at(49, 8, 16), c.shown) << c.script;
        // Nothing may be left of the script, or the field closed before its last key.
        EXPECT_EQ(steps_left(), 0u) << c.script;
    }
}

TEST_F(Field, EditingKeysChangeTheCellsInPlace) {
    // "  1.00" in a field of 6 cells from column 49; the cursor starts on the 1.
    // The field is looked at after the last key, at the wait for the next one.
    struct Case {
        const char* script;
        const char* cells;
        int cursor;
    };
    // The 1 stands in column 51. Column 55 is the place just after the last cell, where a typed
    // character pushes the text one cell left and the cursor stays. Bksp on the 1 takes out the
    // blank before it, so the number moves left with the cursor.
    const Case cases[] = {
        {R"("5")", "  51.0", 52},      // insert: the last cell is lost
        {R"(Ins "5")", "  5.00", 52},  // overwrite
        {R"(End "7")", " 1.007", 55},  // after the end: the text scrolls left
        {R"(End "7" "7")", "1.0077", 55},
        {R"(Home "9")", "9  1.0", 50},
        {"Bksp", " 1.00 ", 50},
        {"Right Bksp", "  .00 ", 51},
        {"Del", "  .00 ", 51},
        {"End Del", "  1.00", 55},          // nothing under the cursor after the end
        {"End Right Right", "  1.00", 55},  // the cursor stops after the end
        {"Home Left", "  1.00", 49},
        {"Right Ctrl+Bksp", "  1   ", 52},
    };
    for (const auto& c : cases) {
        start();
        value = 1;
        // The Ins case counts on this: its one press must switch from inserting to overwriting.
        field_state.insert_mode = true;
        // These scripts have no exit key, so the field goes on to wait for a key that is not
        // there. The exception ends the run, and the last screen copy is the one after the final
        // key.
        EXPECT_THROW(run(c.script, 6, 2), ScriptExhausted) << c.script;
        ASSERT_GE(seen().size(), 2u) << c.script;
        const auto& last = seen()[seen().size() - 1];
        EXPECT_EQ(text_at(last.text, 49, 8, 6), c.cells) << c.script;
        EXPECT_EQ(last.cursor_x, c.cursor) << c.script;
    }
}

TEST_F(Field, CharactersOutsidePrintableAsciiAreNotTaken) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_key_script("Tab Enter", steps, error));
    steps.insert(steps.begin(), ScriptStep{{{0xA5, 0}}, false});  // a national letter of the code page
    host_.set_script(steps);
    // Called directly because run() would replace the script just set with a parsed one.
    edit_field(49, 8, 16, 6, screen_state.entry_colours, value, exits, code, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(value, 0.6L);
}

// The mode is kept in field_state, and no start() comes between the runs, so it carries over. From
// "  1.00" with the cursor on the 1, overwriting with 5 gives 5.00, while inserting 7 gives "
// 71.0", which is 71.
TEST_F(Field, InsTogglesTheModeForThisAndEveryLaterField) {
    ASSERT_TRUE(field_state.insert_mode);
    value = 1;
    run(R"(Ins "5" Enter)", 6, 2);
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(field_state.insert_mode);
    value = 1;
    run(R"("6" Enter)", 6, 2);  // the next field overwrites too
    EXPECT_EQ(value, 6);
    value = 1;
    run(R"(Ins "7" Enter)", 6, 2);
    EXPECT_TRUE(field_state.insert_mode);
    EXPECT_EQ(value, 71);
}

TEST_F(Field, InsertIntoAFullFieldDropsTheLastCharacter) {
    value = 123.45L;
    run(R"("9" Enter)", 7, 2);  // " 123.45" becomes " 9123.4"
    EXPECT_EQ(value, 9123.4L);
    EXPECT_EQ(text_at(49, 8, 7), "9123.40");
}

TEST_F(Field, AParseErrorRingsTheBellAndKeepsTheFieldOpen) {
    // The repair goes by the cursor: Left puts it on the 5, Bksp removes the comma before it, and
    // the point is inserted there to make "1.5".
    run(R"(Home Ctrl+Bksp "1,5" Enter Left Bksp "." Enter)");
    // One bell (the console's tone), then the user mends the text.
    EXPECT_EQ(tone_list(), std::vector<int>{800});
    EXPECT_EQ(value, 1.5L);
    EXPECT_EQ(code, exit_enter);
    // After the bell: the text and cursor as they were, still in editing colours.
    const auto& after = seen()[6];
    EXPECT_EQ(text_at(after.text, 49, 8, 16), "1,5             ");
    EXPECT_EQ(after.cursor_x, 52);
    EXPECT_TRUE(attrs_are(after.text, 49, 8, 16, 0x1F));
}

TEST_F(Field, AfterARejectedTextTheNextKeyDoesNotCloseTheField) {
    // "1,5" rejected; "Bksp" alone makes "1," which would be rejected again,
    // and "Bksp" once more leaves "1": the field closes only on the next Enter.
    run(R"(Home Ctrl+Bksp "1,5" Enter Bksp Bksp Enter)");
    // A second tone would mean that the text was parsed again at the first Bksp, while it was
    // still "1,".
    EXPECT_EQ(tone_list(), std::vector<int>{800});
    EXPECT_EQ(value, 1);
    EXPECT_EQ(steps_left(), 0u);
}

TEST_F(Field, AValueBeyondTheLimitIsToldWithTheLimitInExponentForm) {
    run(R"(Home Ctrl+Bksp "1e36" Enter Space Home Ctrl+Bksp "2" Enter)");
    // Home, Ctrl+Bksp, four characters and Enter are 7 keys, so wait 7 is the message and wait 8
    // the reopened field.
    const auto& message = seen()[7];
    EXPECT_NE(row_text(message.text, 22).find("Przyjeto: Abs(max_dane_Real)<= 1.000E+0035"),
              std::string::npos)
        << row_text(message.text, 22);
    EXPECT_NE(row_text(message.text, 25).find("Space - powrot"), std::string::npos);
    // This refusal is silent, unlike a syntax error with its one tone or a value too wide with its
    // five.
    EXPECT_TRUE(tone_list().empty());
    // After the message the field is open again with the text as it was.
    EXPECT_EQ(text_at(seen()[8].text, 49, 8, 16), "1e36            ");
    EXPECT_EQ(seen()[8].cursor_x, 53);
    EXPECT_EQ(value, 2);
}

TEST_F(Field, AValueThatDoesNotFitGetsFiveBeepsTheMessageAndABlankField) {
    struct Case {
        const char* typed;
        bool fits;
        Real80 value;
        const char* message;
    };
    const Case cases[] = {
        {"999999999", true, 999999999, ""},
        {"1000000000", false, 1e9L, "Wartosc parametru musi byc mniejsza od 1000000000"},
        {"-99999999", true, -99999999, ""},
        {"-100000000", false, -1e8L, "Wartosc parametru musi byc wieksza od -100000000"},
    };
    for (const auto& c : cases) {
        start();
        value = 0.6L;
        std::string script = std::string("Home Ctrl+Bksp \"") + c.typed + "\" Enter";
        // Space closes the message, and the 3 is then typed into the blanked field.
        if (!c.fits) script += R"( Space "3" Enter)";
        run(script);
        // Keys up to the message: Home and Ctrl+Bksp, the typed characters, and Enter. For
        // "1000000000" that is 2 + 10 + 1 = 13.
        std::size_t typed_waits = 2 + std::string(c.typed).size() + 1;
        if (c.fits) {
            EXPECT_EQ(value, c.value) << c.typed;
            EXPECT_TRUE(tone_list().empty()) << c.typed;
            continue;
        }
        EXPECT_EQ(tone_list(), (std::vector<int>{782, 586, 782, 586, 782})) << c.typed;
        const auto& message = seen()[typed_waits];
        EXPECT_NE(row_text(message.text, 22).find(c.message), std::string::npos)
            << row_text(message.text, 22);
        // While the message is up, the field behind it shows the overflow text in place of the
        // typed number.
        EXPECT_EQ(text_at(message.text, 49, 8, 16), " ?" + std::string(14, ' ')) << c.typed;
        const auto& after = seen()[typed_waits + 1];
        EXPECT_EQ(text_at(after.text, 49, 8, 16), std::string(16, ' ')) << c.typed;
        // Blanking leaves the cursor where typing had brought it, so after ten characters it is in
        // column 59. The 3 lands there and is still read as 3, because leading blanks do not
        // count.
        EXPECT_EQ(after.cursor_x, 49 + static_cast<int>(std::string(c.typed).size())) << c.typed;
        EXPECT_EQ(value, 3) << c.typed;  // the "3" typed into the blank field
    }
}

TEST_F(Field, TheMessagesInEnglish) {
    set_language("en");
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"1000000000", "The parameter must be less than 1000000000"},
        {"-100000000", "The parameter must be greater than -100000000"},
    };
    for (const auto& c : cases) {
        start();
        value = 0.6L;
        run(std::string("Home Ctrl+Bksp \"") + c.typed + R"(" Enter Space "3" Enter)");
        const auto& message = seen()[2 + std::string(c.typed).size() + 1];
        // The box half as wide as the text and one more, centred on column 40.
        const int h = static_cast<int>(std::nearbyint((std::string(c.message).size() + 1) / 2.0));
        const std::string row = row_text(message.text, 22, 40 - h, 40 + h);
        EXPECT_EQ(row.front(), '\xB3') << row;
        EXPECT_EQ(row.back(), '\xB3') << row;
        EXPECT_NE(row.find(c.message), std::string::npos) << row;
        EXPECT_NE(row_text(message.text, 25).find("Space - back"), std::string::npos);
    }
    start();
    value = 1e36L;
    run(R"(Enter Space Home Ctrl+Bksp "5" Enter)");
    EXPECT_NE(row_text(seen()[1].text, 22).find("Allowed: Abs(max_dane_Real)<= 1.000E+0035"),
              std::string::npos)
        << row_text(seen()[1].text, 22);
    // The other screen tests look for Polish messages, and start() does not bring the language
    // back.
    set_language("pl");
}

TEST_F(Field, LeavingWithoutTypingStillChecksTheCurrentValue) {
    // Out of the limit.
    value = 1e36L;
    run(R"(Enter Space Home Ctrl+Bksp "5" Enter)");
    EXPECT_NE(row_text(seen()[1].text, 22).find("Przyjeto: Abs(max_dane_Real)<="), std::string::npos);
    EXPECT_EQ(value, 5);
    // Too wide for the field.
    start();
    changed = false;
    value = 5e9L;
    // Esc does not get round the check: a value too wide is refused on this way out as well.
    run(R"(Esc Space "4" Enter)");
    EXPECT_EQ(tone_list(), (std::vector<int>{782, 586, 782, 586, 782}));
    EXPECT_NE(row_text(seen()[1].text, 22).find("mniejsza od 1000000000"), std::string::npos);
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(changed);
}

TEST_F(Field, ExitCodesOfTheKeysOutsideTheSetLeaveTheFieldOpen) {
    struct Case {
        const char* key;
        uint8_t code;
    };
    // A function key's code is its number plus 7, so F3 gives 10 and F10 gives 17. Enter and
    // Ctrl+Enter share one code.
    const Case cases[] = {
        {"Up", 1},   {"Down", 2},  {"Ctrl+Left", 3},  {"Ctrl+Right", 4}, {"PgUp", 5},
        {"PgDn", 6}, {"Enter", 7}, {"Ctrl+Enter", 7}, {"Esc", 8},        {"F3", 10},
        {"F4", 11},  {"F9", 16},   {"F10", 17},
    };
    ExitKeySet all = 0;
    for (unsigned k = 0; k < 24; ++k)
        if (k != 0) all |= exit_key(k);
    for (const auto& c : cases) {
        start();
        value = 0.6L;
        keys(c.key);
        edit_field(49, 8, 16, 6, screen_state.entry_colours, value, all, code, changed);
        EXPECT_EQ(code, c.code) << c.key;
        // Enter and Ctrl+Enter are in the smaller set too, so they would close the field before
        // the extra Enter below was read.
        if (c.code == exit_enter) continue;
        // With only Enter in the set the same key leaves the field open.
        start();
        // The tested key must be passed over and the Enter after it must close the field, which
        // the exit code and the used-up script show together.
        keys(std::string(c.key) + " Enter");
        edit_field(49, 8, 16, 6, screen_state.entry_colours, value, exit_key(exit_enter), code, changed);
        EXPECT_EQ(code, exit_enter) << c.key;
        EXPECT_EQ(steps_left(), 0u) << c.key;
    }
}

// The flag tells that something was typed, not that the value differs, so typing 0.6 over 0.6 sets
// it. The last run types nothing and finds it still set.
TEST_F(Field, ChangedIsSetOnlyByTypingAndNeverCleared) {
    run("Left Right Home End Ins Ins Enter");
    EXPECT_FALSE(changed);
    run(R"(Home Ctrl+Bksp "0.6" Enter)");  // the same value typed again
    EXPECT_TRUE(changed);
    EXPECT_EQ(value, 0.6L);
    run("Enter");
    EXPECT_TRUE(changed);
}

TEST_F(Field, F1ShowsTheHelpOfTopicZeroAndEditingGoesOn) {
    use_help_file(help_text({1, 2, 3, 4, 5, 3}));
    help_state.help_topic[0] = 6;
    // Esc is in the field's exit set, but here it closes only the help. The 1 then goes in before
    // "0.600000", and the last zero is lost to make "10.60000".
    run(R"(F1 Esc "1" Enter)");
    const auto& help = seen()[1];
    EXPECT_EQ(text_at(help.text, 11, 11, 9), "V6 line 1");
    EXPECT_NE(row_text(help.text, 25).find("Esc - powrot"), std::string::npos);
    // Back in the field: the screen as before, the cursor where it was.
    EXPECT_EQ(seen()[2].text, seen()[0].text);
    EXPECT_EQ(seen()[2].cursor_x, 57);
    EXPECT_EQ(value, 10.6L);
}

TEST_F(Field, F2AndUnknownKeysDoNothing) {
    run("F2 F5 Alt+X Tab Enter");
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(changed);
    // Looks at every wait and not just the last, so a change that a later key undid would show as
    // well.
    for (const auto& s : seen()) EXPECT_EQ(text_at(s.text, 49, 8, 16), "        0.600000");
}

}  // namespace
