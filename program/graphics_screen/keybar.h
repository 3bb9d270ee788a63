// The graphic key bar, the printer dialog and the guarded printout of the
// graphics screen.  The bar and the dialog save the screen area they cover
// and put it back when they are removed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph.h"
#include "platform/int16.h"

// The key bar "Esc - powrot" near the bottom of the graphics screen.
void show_key_bar();
void remove_key_bar();
void close_printer_dialog();
// An alert box with the message (cut to 80 characters) over the plot; waits
// for Esc, restores the screen; keys_state.key_code becomes ".".
void printer_failure_dialog(const std::string& message);
// Prints the graphics screen when the printer is ready, else the dialog.
void print_if_ready();

// Geometry of the last bar and dialog (for tests and callers that place
// things next to them).
struct KeyBarState {
    Int16 bar_line_height = 0;
    Int16 bar_char_width = 0;
    Int16 dialog_right = 0, dialog_base = 0, dialog_text_width = 0, dialog_text_height = 0;
    // The text settings and colours found when the last bar was shown, put
    // back when it is removed.
    textsettingstype saved_text{0, 0, 1, 0, 2};
    int saved_colour = 15;
    int saved_background = 0;
    bool operator==(const KeyBarState&) const = default;
};
extern KeyBarState key_bar_state;
