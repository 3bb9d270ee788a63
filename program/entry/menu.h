// The hot-key menu: a vertical list of items in a framed box, chosen with
// the cursor keys and Enter or at once by an item's hot letter.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "program/text_windows/screen.h"

// When restore_on_close is true, the box of a menu or a form is removed on
// the way out by bringing the top saved screen back (it stays saved).
struct MenuState {
    bool restore_on_close = true;
    bool operator==(const MenuState&) const = default;
};
extern MenuState menu_state;

// items[0] is item 1.  choice: the chosen item 1..item_count, or 0 for Esc;
// unchanged when there is no item.
void run_menu(int16_t centre_col, int16_t top_row, const std::string& title1, const std::string& title2,
              std::span<const std::string> items, int16_t item_count, int16_t current_item,
              BoxColours colours, int16_t& choice);
