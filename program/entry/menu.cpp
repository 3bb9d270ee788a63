#include "program/entry/menu.h"

#include <bitset>
#include <vector>

#include "platform/crt.h"
#include "platform/module_state.h"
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

}  // namespace

void run_menu(int16_t centre_col, int16_t top_row, const std::string& title1, const std::string& title2,
              std::span<const std::string> items, int16_t item_count, int16_t current_item,
              BoxColours colours, int16_t& choice) {
    set_cursor_visible(false);
    int16_t n = item_count > max_items ? max_items : item_count;
    if (n > static_cast<int16_t>(items.size())) n = static_cast<int16_t>(items.size());
    if (n < 1) return;
    int16_t cur = (current_item > n || current_item < 1) ? int16_t{1} : current_item;

    // Hot characters: the first digit or capital of each item not taken by
    // an earlier item; a capital also takes its small letter.
    std::bitset<256> available, used;
    for (int c = '0'; c <= '9'; ++c) available.set(c);
    for (int c = 'A'; c <= 'Z'; ++c) available.set(c);
    std::vector<Item> list(static_cast<std::size_t>(n) + 1);
    for (int16_t i = 1; i <= n; ++i) {
        Item& it = list[i];
        it.text = cut(items[static_cast<std::size_t>(i - 1)], 80);
        for (std::size_t p = 0; p < it.text.size(); ++p) {
            uint8_t c = static_cast<uint8_t>(it.text[p]);
            if (!available.test(c)) continue;
            used.set(c);
            available &= ~used;
            it.hot = c;
            it.hot_pos = static_cast<int16_t>(p + 1);
            if (c >= 'A' && c <= 'Z') used.set(c + 32);
            break;
        }
    }

    // Geometry.
    std::string t1 = cut(title1, 80), t2 = cut(title2, 80);
    int16_t longest = 0;
    for (int16_t i = 1; i <= n; ++i)
        if (static_cast<int16_t>(list[i].text.size()) > longest)
            longest = static_cast<int16_t>(list[i].text.size());
    int16_t w = longest;
    if (static_cast<int16_t>(t1.size()) > w) w = static_cast<int16_t>(t1.size());
    if (static_cast<int16_t>(t2.size()) > w) w = static_cast<int16_t>(t2.size());
    if (w < 15) w = 15;
    int16_t left = centre_col, right = centre_col;
    fit_span(w, left, right);
    int16_t band = title_band_height(t1, t2);
    int16_t r = add16(top_row, band);
    if (top_row <= 0)
        r = add16(band, 1);
    else if (r > 24 - n)
        r = sub16(24, n);
    int16_t col = add16(div16(sub16(add16(left, right), longest), 2), 1);

    const int16_t normal_attr =
        static_cast<int16_t>(colour_field(colours, 7) * 16 + colour_field(colours, 0));
    const int16_t hot_attr = static_cast<int16_t>(colour_field(colours, 7) * 16 + colour_field(colours, 1));
    const int16_t bar_attr = static_cast<int16_t>(colour_field(colours, 4) * 16 + colour_field(colours, 5));

    // Drawing.
    textbackground(static_cast<int>(colour_field(colours, 7)));
    textcolor(static_cast<int>(colour_field(colours, 0)));
    draw_box(t1, t2, colours, left, right, sub16(r, band), add16(r, n + 1));
    auto row_of = [&](int16_t i) { return add16(r, i); };
    for (int16_t i = 1; i <= n; ++i) {
        write_at(col, row_of(i), list[i].text);
        if (list[i].hot_pos > 0) paint_attributes(add16(col, list[i].hot_pos - 1), row_of(i), 1, hot_attr);
    }
    auto show_bar = [&](int16_t i) {
        paint_attributes(col, row_of(i), static_cast<int16_t>(list[i].text.size()), bar_attr);
        gotoxy(col, row_of(i));
    };
    auto move_bar = [&](int16_t target) {
        paint_attributes(col, row_of(cur), static_cast<int16_t>(list[cur].text.size()), normal_attr);
        if (list[cur].hot_pos > 0)
            paint_attributes(add16(col, list[cur].hot_pos - 1), row_of(cur), 1, hot_attr);
        cur = target;
        show_bar(cur);
    };
    show_bar(cur);

    // Keys.
    empty_type_ahead();
    for (;;) {
        uint8_t code = readkey();
        bool extended = code == 0;
        if (extended) code = readkey();
        int16_t target = cur;
        if (extended) {
            if (code == 72)
                target = cur == 1 ? n : static_cast<int16_t>(cur - 1);
            else if (code == 80)
                target = static_cast<int16_t>(cur % n + 1);
            else if (code == 59)
                show_help(static_cast<uint8_t>(cur));
            else if (code == 60)
                f2_action();
        }
        if (target != cur) {
            move_bar(target);
            continue;
        }
        if (code == 27) {
            choice = 0;
            break;
        }
        if (code == 13) {
            choice = cur;
            break;
        }
        if (!extended && used.test(code)) {
            uint8_t hot = code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 32) : code;
            int16_t found = 0;
            for (int16_t i = 1; i <= n && found == 0; ++i)
                if (list[i].hot == hot) found = i;
            if (found != 0) {
                if (found != cur) move_bar(found);
                choice = found;
                break;
            }
        }
    }
    if (menu_state.restore_on_close) renew_saved_screen();
}
