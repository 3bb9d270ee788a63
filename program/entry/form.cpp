#include "program/entry/form.h"

#include <algorithm>
#include <array>

#include "program/entry/field.h"
#include "program/entry/menu.h"
#include "platform/crt.h"

namespace {

struct FormField {
    Real80* value = nullptr;
    std::string label;
    uint8_t width = 0, decimals = 0;
};

int16_t field_count = 0;
std::string first_title, second_title;
int16_t form_centre = 0, form_top = 0;
std::array<FormField, max_form_fields + 1> fields;  // 1..22

}  // namespace

void begin_form(uint8_t centre_col, uint8_t top_row, const std::string& title1, const std::string& title2) {
    form_centre = centre_col;
    form_top = top_row;
    first_title = cut(title1, 80);
    second_title = cut(title2, 80);
    field_count = 0;
}

void add_real_field(const std::string& label, Real80& value, int16_t width, int16_t decimals) {
    if (field_count >= max_form_fields) return;
    FormField& f = fields[static_cast<std::size_t>(++field_count)];
    f.value = &value;
    f.label = cut(label, 80);
    f.width = ck8(width);
    f.decimals = ck8(decimals);
}

void run_form(bool& changed, BoxColours colours) {
    changed = false;
    const int16_t n = field_count;
    if (n < 1) return;  // nothing to edit

    const int16_t band = title_band_height(first_title, second_title);
    int16_t longest_label = 0, widest_field = 0;
    for (int16_t i = 1; i <= n; ++i) {
        const FormField& f = fields[static_cast<std::size_t>(i)];
        if (static_cast<int16_t>(f.label.size()) > longest_label)
            longest_label = static_cast<int16_t>(f.label.size());
        if (f.width > widest_field) widest_field = f.width;
    }
    int16_t w = add16(add16(longest_label, widest_field), 2);
    // Raised to the titles and to at least 15 columns, as a menu is.
    int16_t titles = static_cast<int16_t>(std::max(first_title.size(), second_title.size()));
    w = std::max({w, titles, int16_t{15}});

    int16_t left = form_centre, right = form_centre;
    fit_span(w, left, right);
    int16_t r = add16(form_top, band);
    if (form_top <= 0)
        r = add16(band, 1);
    else if (r > 24 - n)
        r = sub16(24, n);

    draw_box(first_title, second_title, colours, left, right, sub16(r, band), add16(r, n + 1));
    textbackground(static_cast<int>(colour_field(colours, 7)));
    textcolor(static_cast<int>(colour_field(colours, 0)));

    const int16_t label_col = add16(left, 1);
    const int16_t value_col = add16(add16(left, longest_label), 2);
    std::string text;
    for (int16_t i = 1; i <= n; ++i) {
        const FormField& f = fields[static_cast<std::size_t>(i)];
        write_at(label_col, add16(r, i), f.label);
        format_field(f.width, f.decimals, *f.value, text);
        write_at(value_col, add16(r, i), text);
    }

    const ExitKeySet keys = exit_key(exit_up) | exit_key(exit_down) | exit_key(exit_pgup) |
                            exit_key(exit_pgdn) | exit_key(exit_enter) | exit_key(exit_esc);
    int16_t c = 1;
    for (;;) {
        FormField& f = fields[static_cast<std::size_t>(c)];
        uint8_t code = 0;
        edit_field(value_col, add16(r, c), f.width, f.decimals, colours, *f.value, keys, code, changed);
        switch (code) {
            case exit_up:
                c = c == 1 ? n : static_cast<int16_t>(c - 1);
                break;
            case exit_down:
            case exit_enter:
                c = static_cast<int16_t>(c % n + 1);
                break;
            case exit_pgup:
                c = 1;
                break;
            case exit_pgdn:
                c = n;
                break;
            default:
                break;
        }
        if (code == exit_esc || (code == exit_enter && n == 1)) break;
    }
    if (menu_state.restore_on_close) renew_saved_screen();
}
