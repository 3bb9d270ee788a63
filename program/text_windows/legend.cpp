// The key-legend line on row 25 and the small message boxes above it.
#include "program/text_windows/legend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/crt.h"
#include "platform/messages.h"
#include "platform/module_state.h"
#include "platform/runtime.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/screen.h"

// Shows the user what to press and waits for it: table-driven key legends on the bottom row, and a
// one-line alert box that saves the screen before drawing and puts it back afterwards. The two
// waiting calls chain these steps: show the box, draw the legend, wait for the key, hide the box.
// Whether the box hid the cursor is kept in the shared state between showing and hiding, so each
// show needs its hide before the next show.
LegendState legend_state;
static const ModuleStateRegistration legend_registration{"legend_state", legend_state};

namespace {

struct Span {
    // Absolute screen columns counted from 1, not offsets into the text: Enter in the menu legend
    // is 17 characters in, so 15 + 17 = 32.
    int16_t column, cells;
};

// A legend's spans are its key names, at the same places in every language
// (the translations keep them); a legend without key names is highlighted
// whole and keeps its centre.
struct Legend {
    int16_t number;
    const char* text;
    int16_t column;
    Span spans[3];
    int span_count;
    bool whole = false;
};

constexpr Legend legends[] = {
    {legend_enter_choose, "Enter - wybor", 34, {{34, 5}}, 1},
    {legend_menu, "Esc - powrot     Enter - wybor     F1 - informacja", 15, {{15, 3}, {32, 5}, {50, 2}}, 3},
    {legend_esc_back, "Esc - powrot", 35, {{35, 3}}, 1},
    {legend_any_key, "nacisnij dowolny klawisz", 28, {{28, 24}}, 1, true},
    {legend_space_back, "Space - powrot", 33, {{33, 5}}, 1},
    {legend_entry, "Esc, Enter - zatwierdzenie       F1 - informacja", 17, {{17, 10}, {50, 2}}, 2},
};

constexpr int16_t legend_row = 25;

}  // namespace

// A number that is not in the table leaves the row blank.
void show_key_legend(int16_t n) {
    legend_state.legend_highlight = screen_state.is_mono ? 0x0F : 0x74;
    textcolor(0);
    textbackground(7);
    gotoxy(1, legend_row);
    clreol();
    for (const Legend& l : legends) {
        if (l.number != n) continue;
        const std::string text = tr(l.text);
        if (l.whole) {
            const int16_t polish = static_cast<int16_t>(std::strlen(l.text));
            const int16_t cells = static_cast<int16_t>(std::min<std::size_t>(text.size(), 80));
            // Half the length difference shifts the start: a 30-character translation of the
            // 24-character text begins at 28 - 3 = 25. At 80 cells the sum is 0, hence the floor
            // of 1.
            const int16_t column = static_cast<int16_t>(std::max(1, l.column + (polish - cells) / 2));
            write_at(column, legend_row, text);
            paint_attributes(column, legend_row, cells, static_cast<int16_t>(legend_state.legend_highlight));
            continue;
        }
        write_at(l.column, legend_row, text);
        for (int i = 0; i < l.span_count; ++i)
            paint_attributes(l.spans[i].column, legend_row, l.spans[i].cells,
                             static_cast<int16_t>(legend_state.legend_highlight));
    }
    // Later output must not inherit the legend's colours.
    gotoxy(6, legend_row);
    textcolor(screen_state.normal_foreground);
    textbackground(screen_state.normal_background);
}

void show_message(const std::string& text) {
    std::string t = cut(text, 80);
    if (screen_state.cursor_visible == 1) {
        legend_state.message_hid_cursor = true;
        set_cursor_visible(false);
    } else {
        legend_state.message_hid_cursor = false;
    }
    save_screen();
    // Half the width, halves rounded to the even neighbour.
    int16_t h = static_cast<int16_t>(std::nearbyint((static_cast<double>(t.size()) + 1) / 2));
    draw_box(t, "", screen_state.alert_colours, static_cast<int16_t>(40 - h), static_cast<int16_t>(40 + h),
             21, 23);
}

void hide_message() {
    restore_screen();
    if (legend_state.message_hid_cursor) set_cursor_visible(true);
}

void message_wait_esc(const std::string& text) {
    show_message(text);
    show_key_legend(legend_esc_back);
    wait_for_esc();
    hide_message();
}

void message_wait_space(const std::string& text) {
    show_message(text);
    show_key_legend(legend_space_back);
    // A space typed before the box appeared must not dismiss it.
    empty_type_ahead();
    // Single key bytes: the second code of an extended key counts too.
    while (readkey() != 32) {
    }
    hide_message();
}

void f2_action() {}
