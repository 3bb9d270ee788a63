/*
 * Draws the title screen and runs the main menu, with the choice kept in screens_state.
 * init_screens picks the title colours from screen_state.is_mono, so the display type must be
 * known before it runs. The title is built from rows of text whose attributes are painted after
 * the characters are written. main_menu repeats the menu until there is a choice or a confirmed
 * end, and its caller reads the outcome from menu_choice. Help topics for the entries are set on
 * each round.
 */
#include "program/driver/screens.h"

#include <vector>

#include "platform/crt.h"
#include "platform/int16.h"
#include "platform/messages.h"
#include "platform/module_state.h"
#include "platform/runtime.h"
#include "program/entry/help.h"
#include "program/entry/menu.h"
#include "program/text_windows/legend.h"

ScreensState screens_state;
static const ModuleStateRegistration screens_registration{"screens_state", screens_state};

const std::array<std::string, 3> main_menu_items = {
    "    Informacje      ",
    "    Start           ",
    "    Koniec          ",
};

// Y' = F(t,Y) in large letters; every backslash is one character.
const std::array<std::string, 9> logo_lines = {
    R"(__        __   R/          ________     __             __        __  __)",
    R"(\R\      /R/  R/          /RRRRRRRR    /R/    _        \R\      /R/  \R\  )",
    R"( \R\    /R/  R/          ]RR/         /R/  __]R[__      \R\    /R/    \R\ )",
    R"(  \R\  /R/               ]RR[______  ]R[   RRRRRRR       \R\  /R/      ]R[)",
    R"(   \R\/R/       RRRRR    ]RRRRRRRRR  ]R[     ]R[          \R\/R/       ]R[)",
    R"(    ]RR[        RRRRR    ]RR[        ]R[     ]R[           ]RR[        ]R[)",
    R"(    ]RR[                 ]RR[         \R\    ]R\___   R[   ]RR[       /R/ )",
    R"(    ]RR[                 ]RR[          \R\    \RRRR   R[   ]RR[      /R/  )",
    R"(                                                     R/  )",
};

const std::string credits_institution = " Zaklad Metod Numerycznych, Instytut Matematyki, 1992 ";
const std::string credits_author = " Autor programu: zespol OBRAVIK ";
const std::string title_bottom_line =
    "                     Esc - koniec      Enter - start                     ";

namespace {

// Brown under a yellow logo and light grey text; in monochrome black under
// bright white and light grey.
constexpr TitleLook colour_title{.background = 6, .logo = 14, .text = 7};
constexpr TitleLook mono_title{.background = 0, .logo = 15, .text = 7};

}  // namespace

// menu_choice starts at 1, the first entry, because main_menu passes the stored value to run_menu.
void init_screens() {
    screens_state.title_screen_colours = screen_state.is_mono ? mono_title : colour_title;
    screens_state.menu_choice = 1;
}

// Slot i gets i * step + base: (3, 1, 1) stores 2, 3 and 4 in slots 1 to 3. A count of 0 is the
// special case that fills slot 0 with base alone.
void set_help_topics(int16_t count, int16_t base, int16_t step) {
    if (count == 0) {
        help_state.help_topic[0] = cks8(base);
        return;
    }
    for (Int16 i = 1; i <= count; ++i) {
        // Slots beyond 22 end in a range error before the array is touched; a topic that does not
        // fit in 8 signed bits fails in cks8.
        if (i > 22) run_error(rt_range_check, "set_help_topics index");
        help_state.help_topic[i] = cks8(i * step + base);
    }
}

void centred_text_line(int16_t row, int16_t attribute, const std::string& text) {
    std::string t = cut(text, 80);
    // 30 characters start at 41 - 15 = 26 and end at 55. The cut to 80 keeps the start at column 1
    // or more, since 41 - 40 = 1.
    int16_t c = static_cast<int16_t>(41 - static_cast<int16_t>(t.size()) / 2);
    write_at(c, row, t);
    paint_attributes(c, row, static_cast<int16_t>(t.size()), attribute);
    gotoxy(76, row);
}

void show_title_screen(const TitleLook& colours) {
    const int bg = colours.background;
    // The background goes into the high part of the attribute: brown 6 and yellow 14 give 6 * 16 +
    // 14 = 110.
    const int16_t logo_attr = static_cast<int16_t>(bg * 16 + colours.logo);
    // The colours must be set before clrscr, which fills the screen with the current background.
    textbackground(bg);
    textcolor(colours.text);
    clrscr();
    set_cursor_visible(false);
    // Rows 6 to 14 take logo_lines 0 to 8, so the bounds must change together with the number of
    // logo lines.
    for (int16_t row = 6; row <= 14; ++row) {
        write_at(3, row, logo_lines[static_cast<std::size_t>(row - 6)]);
        paint_attributes(3, row, 75, logo_attr);
    }
    const int16_t credits_attr = static_cast<int16_t>(bg * 16 + 15);
    centred_text_line(2, credits_attr, tr(credits_institution));
    centred_text_line(4, credits_attr, tr(credits_author));
    centred_text_line(25, credits_attr, tr(title_bottom_line));
}

void main_menu(const std::string& title, int16_t count, std::span<const std::string> items) {
    const std::string name = cut(title, 23);
    // The items in the language chosen; the menu takes their hot letters.
    std::vector<std::string> shown;
    // first() requires that count is not larger than the number of items.
    for (const std::string& item : items.first(static_cast<std::size_t>(count))) shown.push_back(tr(item));
    for (;;) {
        set_cursor_visible(false);
        // Switched off while this menu runs and on again after the loop, which both exits reach.
        menu_state.restore_on_close = false;
        set_help_topics(count, 1, 1);
        show_key_legend(legend_menu);
        run_menu(40, 5, tr("Oferta programu ") + name, "", shown, count, screens_state.menu_choice,
                 screen_state.menu_colours, screens_state.menu_choice);
        // 0 means the menu was left without a choice, and the user is asked whether to end. Yes is
        // turned into the last entry, here 3 of 3, so the caller needs no separate case; any other
        // answer shows the menu again.
        if (screens_state.menu_choice != 0) break;
        show_key_legend(legend_enter_choose);
        if (ask_yes_no(tr(" Czy koniec pracy programu ") + name + "? ", 18, true) == 1) {
            screens_state.menu_choice = count;
            break;
        }
        renew_saved_screen();
    }
    menu_state.restore_on_close = true;
}
