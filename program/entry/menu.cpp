#include "program/entry/menu.h"

#include <bitset>
#include <vector>

#include "platform/crt.h"
#include "platform/int16.h"
#include "platform/key_journal.h"
#include "platform/module_state.h"
#include "platform/pckeys.h"
#include "platform/runtime.h"
#include "program/entry/help.h"
#include "program/text_windows/legend.h"

MenuState menu_state;
static const ModuleStateRegistration menu_registration{"menu_state", menu_state};

namespace {

constexpr int16_t max_items = 22;

struct Item {
    std::string text;
    uint8_t hot = 0;      // hot character, 0 = none
    int16_t hot_pos = 0;  // its 1-based position in the text, 0 = none
};

// A menu on the screen: its items (numbered from 1), the hot characters
// they took, where the items stand, their colours and the item under the
// bar.
struct MenuBox {
    std::vector<Item> items;
    int16_t n = 0;
    std::bitset<256> used;
    Int16 r = 0;    // the row before the first item
    Int16 col = 0;  // the column of the items' first characters
    int16_t normal_attr = 0, hot_attr = 0, bar_attr = 0;
    int16_t cur = 1;

    const Item& item(int16_t i) const { return items[static_cast<std::size_t>(i - 1)]; }
    Int16 row_of(int16_t i) const { return r + i; }
};

// The items cut to 80 characters, each with its hot character: the first
// digit or capital not taken by an earlier item; a capital also takes its
// small letter.
void take_items(MenuBox& m, std::span<const std::string> texts) {
    std::bitset<256> available;
    for (int c = '0'; c <= '9'; ++c) available.set(c);
    for (int c = 'A'; c <= 'Z'; ++c) available.set(c);
    m.items.resize(static_cast<std::size_t>(m.n));
    for (std::size_t i = 0; i < m.items.size(); ++i) {
        Item& it = m.items[i];
        it.text = cut(texts[i], 80);
        for (std::size_t p = 0; p < it.text.size(); ++p) {
            uint8_t c = static_cast<uint8_t>(it.text[p]);
            if (!available.test(c)) continue;
            m.used.set(c);
            available &= ~m.used;
            it.hot = c;
            it.hot_pos = static_cast<int16_t>(p + 1);
            if (c >= 'A' && c <= 'Z') m.used.set(c + 32);
            break;
        }
    }
}

// The box around the longest item and the titles (at least 15 wide), its
// first item below the titles from top_row (or from the top when top_row is
// 0), raised so that the last item stays above row 25; the items centred.
void place_menu(MenuBox& m, int16_t centre_col, int16_t top_row, const std::string& t1, const std::string& t2,
                int16_t& left, int16_t& right, int16_t& band) {
    int16_t longest = 0;
    for (const Item& it : m.items)
        if (static_cast<int16_t>(it.text.size()) > longest) longest = static_cast<int16_t>(it.text.size());
    int16_t w = longest;
    if (static_cast<int16_t>(t1.size()) > w) w = static_cast<int16_t>(t1.size());
    if (static_cast<int16_t>(t2.size()) > w) w = static_cast<int16_t>(t2.size());
    if (w < 15) w = 15;
    left = centre_col;
    right = centre_col;
    fit_span(w, left, right);
    band = title_band_height(t1, t2);
    m.r = Int16(top_row) + band;
    if (top_row <= 0)
        m.r = Int16(band) + 1;
    else if (m.r > 24 - m.n)
        m.r = 24 - Int16(m.n);
    m.col = (Int16(left) + right - longest) / 2 + 1;
}

void paint_hot_character(const MenuBox& m, int16_t i) {
    const Item& it = m.item(i);
    if (it.hot_pos > 0) paint_attributes(m.col + (it.hot_pos - 1), m.row_of(i), 1, m.hot_attr);
}

void show_bar(const MenuBox& m) {
    paint_attributes(m.col, m.row_of(m.cur), static_cast<int16_t>(m.item(m.cur).text.size()), m.bar_attr);
    gotoxy(m.col, m.row_of(m.cur));
}

// The bar leaves the current item (which takes its colours back) for target.
void move_bar(MenuBox& m, int16_t target) {
    paint_attributes(m.col, m.row_of(m.cur), static_cast<int16_t>(m.item(m.cur).text.size()), m.normal_attr);
    paint_hot_character(m, m.cur);
    m.cur = target;
    show_bar(m);
}

// The item whose hot character a key types (either case of a letter), or 0.
int16_t item_of_hot_key(const MenuBox& m, uint8_t code) {
    const uint8_t hot = code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 32) : code;
    for (int16_t i = 1; i <= m.n; ++i)
        if (m.item(i).hot == hot) return i;
    return 0;
}

// One key: Up and Down move the bar round the items, F1 shows the help of
// the current item, F2 its action; Esc (choice 0), Enter or a hot key ends
// the menu with the choice.  True when the menu ends.
bool take_menu_key(MenuBox& m, int16_t& choice) {
    uint8_t code = 0;
    {
        // The hot letters choose the items (for a replay in another language).
        std::string hot;
        for (const Item& it : m.items) hot.push_back(static_cast<char>(it.hot));
        const ChoiceLetters choosing(std::move(hot));
        code = readkey();
    }
    const bool extended = code == 0;
    if (extended) code = readkey();
    int16_t target = m.cur;
    if (extended) {
        if (code == pckey::up)
            target = m.cur == 1 ? m.n : static_cast<int16_t>(m.cur - 1);
        else if (code == pckey::down)
            target = static_cast<int16_t>(m.cur % m.n + 1);
        else if (code == pckey::f1)
            show_help(static_cast<uint8_t>(m.cur));
        else if (code == pckey::f2)
            f2_action();
    }
    if (target != m.cur) {
        move_bar(m, target);
        return false;
    }
    if (code == pckey::esc) {
        choice = 0;
        return true;
    }
    if (code == pckey::enter) {
        choice = m.cur;
        return true;
    }
    if (!extended && m.used.test(code)) {
        const int16_t found = item_of_hot_key(m, code);
        if (found != 0) {
            if (found != m.cur) move_bar(m, found);
            choice = found;
            return true;
        }
    }
    return false;
}

}  // namespace

void run_menu(int16_t centre_col, int16_t top_row, const std::string& title1, const std::string& title2,
              std::span<const std::string> items, int16_t item_count, int16_t current_item,
              BoxColours colours, int16_t& choice) {
    set_cursor_visible(false);
    MenuBox m;
    m.n = item_count > max_items ? max_items : item_count;
    if (m.n > static_cast<int16_t>(items.size())) m.n = static_cast<int16_t>(items.size());
    if (m.n < 1) return;
    m.cur = (current_item > m.n || current_item < 1) ? int16_t{1} : current_item;
    take_items(m, items);

    const std::string t1 = cut(title1, 80), t2 = cut(title2, 80);
    int16_t left = 0, right = 0, band = 0;
    place_menu(m, centre_col, top_row, t1, t2, left, right, band);
    m.normal_attr = static_cast<int16_t>(colour_field(colours, 7) * 16 + colour_field(colours, 0));
    m.hot_attr = static_cast<int16_t>(colour_field(colours, 7) * 16 + colour_field(colours, 1));
    m.bar_attr = static_cast<int16_t>(colour_field(colours, 4) * 16 + colour_field(colours, 5));

    textbackground(static_cast<int>(colour_field(colours, 7)));
    textcolor(static_cast<int>(colour_field(colours, 0)));
    draw_box(t1, t2, colours, left, right, m.r - band, m.r + (m.n + 1));
    for (int16_t i = 1; i <= m.n; ++i) {
        write_at(m.col, m.row_of(i), m.item(i).text);
        paint_hot_character(m, i);
    }
    show_bar(m);

    empty_type_ahead();
    while (!take_menu_key(m, choice)) {
    }
    if (menu_state.restore_on_close) renew_saved_screen();
}
