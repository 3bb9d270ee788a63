// The program's text screens: the title and credits screen, the main menu
// with its end question, the table of help topics and a centred text line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "program/text_windows/screen.h"

// The colours of the title screen: its background, the logo and the text.
struct TitleLook {
    uint8_t background = 0, logo = 0, text = 0;
    bool operator==(const TitleLook&) const = default;
};

// State of the title and menu screens.
struct ScreensState {
    TitleLook title_screen_colours;  // set by the display kind at start-up
    int16_t menu_choice = 1;         // item chosen in the main menu, 1..3 (0 after Esc); the menu opens on it
    bool operator==(const ScreensState&) const = default;
};
extern ScreensState screens_state;
extern const std::array<std::string, 3> main_menu_items;
// The title-screen picture, rows 6 to 14 from column 3.
extern const std::array<std::string, 9> logo_lines;
// The credit lines of rows 2 and 4.
extern const std::string credits_institution;
extern const std::string credits_author;
extern const std::string title_bottom_line;

// Module start-up: the title colours by the display kind, the first menu item.
void init_screens();
// count = 0: help_state.help_topic[0] := base; otherwise help_state.help_topic[i] := i*step + base
// for i = 1..count.
void set_help_topics(int16_t count, int16_t base, int16_t step);
// Runs the main menu (items[0] is item 1) until a choice; the result is in
// screens_state.menu_choice.  Esc asks whether to end the program.
void main_menu(const std::string& title, int16_t count, std::span<const std::string> items);
// Writes text centred on row in the given attribute; the cursor goes to
// column 76 of that row.
void centred_text_line(int16_t row, int16_t attribute, const std::string& text);
void show_title_screen(const TitleLook& colours);
