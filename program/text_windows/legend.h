// The key-legend line (row 25) and message boxes.
#pragma once

#include <cstdint>
#include <string>

// State of the legend line and the message boxes.
struct LegendState {
    uint16_t legend_highlight = 0;    // attribute of the key names, set by every show_key_legend
    bool message_hid_cursor = false;  // the message box shown hid a visible cursor
    bool operator==(const LegendState&) const = default;
};
extern LegendState legend_state;

// The legends of row 25, by their numbers.
enum KeyLegend : int16_t {
    legend_enter_choose = 5,  // "Enter - wybor"
    legend_menu = 8,          // "Esc - powrot     Enter - wybor     F1 - informacja"
    legend_esc_back = 10,     // "Esc - powrot"
    legend_any_key = 13,      // "nacisnij dowolny klawisz"
    legend_space_back = 14,   // "Space - powrot"
    legend_entry = 17,        // "Esc, Enter - zatwierdzenie       F1 - informacja"
};

// Row 25 cleared to black on light grey, with legend n (none for another
// number) and its key names in legend_state.legend_highlight.
void show_key_legend(int16_t n);
void show_message(const std::string& text);
void hide_message();
void message_wait_esc(const std::string& text);
void message_wait_space(const std::string& text);
void f2_action();
