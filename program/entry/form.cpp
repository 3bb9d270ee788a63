/*
 * Collects a form in the shared form_state and then runs it on the text screen. begin_form comes
 * first, as it empties the field list; add_real_field then appends fields, and run_form lays out
 * the box and hands one field at a time to edit_field. Accepted numbers go through the stored
 * pointers straight into the caller's variables, so leaving with Esc does not bring old values
 * back.
 */
#include "program/entry/form.h"

#include <algorithm>
#include <vector>

#include "platform/crt.h"
#include "platform/int16.h"
#include "platform/module_state.h"
#include "program/entry/field.h"
#include "program/entry/menu.h"

FormState form_state;
static const ModuleStateRegistration form_registration{"form_state", form_state};

void begin_form(uint8_t centre_col, uint8_t top_row, const std::string& title1, const std::string& title2) {
    form_state.centre = centre_col;
    form_state.top = top_row;
    form_state.first_title = cut(title1, 80);
    form_state.second_title = cut(title2, 80);
    form_state.fields.clear();
}

void add_real_field(const std::string& label, Real80& value, int16_t width, int16_t decimals) {
    if (form_state.fields.size() >= max_form_fields) return;
    FormField& f = form_state.fields.emplace_back();
    f.value = &value;
    f.label = cut(label, 80);
    f.width = ck8(width);
    f.decimals = ck8(decimals);
}

void run_form(bool& changed, BoxColours colours) {
    changed = false;
    const std::vector<FormField>& fields = form_state.fields;
    const int16_t n = static_cast<int16_t>(fields.size());
    if (n < 1) return;  // nothing to edit
    const std::string& first_title = form_state.first_title;
    const std::string& second_title = form_state.second_title;

    const int16_t band = title_band_height(first_title, second_title);
    int16_t longest_label = 0, widest_field = 0;
    for (const FormField& f : fields) {
        if (static_cast<int16_t>(f.label.size()) > longest_label)
            longest_label = static_cast<int16_t>(f.label.size());
        if (f.width > widest_field) widest_field = f.width;
    }
    int16_t w = Int16(longest_label) + widest_field + 2;
    // Raised to the titles and to at least 15 columns, as a menu is.
    int16_t titles = static_cast<int16_t>(std::max(first_title.size(), second_title.size()));
    w = std::max({w, titles, int16_t{15}});

    int16_t left = form_state.centre, right = form_state.centre;
    fit_span(w, left, right);
    // The fields take rows r+1 to r+n and the box ends on r+n+1. Capping r at 24-n keeps that last
    // row on screen: 5 fields give r = 19 at most, so rows 20 to 24 and the frame on 25.
    Int16 r = Int16(form_state.top) + band;  // the row before the first field
    if (form_state.top <= 0)
        r = Int16(band) + 1;
    else if (r > 24 - n)
        r = 24 - Int16(n);

    draw_box(first_title, second_title, colours, left, right, r - band, r + (n + 1));
    textbackground(static_cast<int>(colour_field(colours, 7)));
    textcolor(static_cast<int>(colour_field(colours, 0)));

    const Int16 label_col = Int16(left) + 1;
    // Values share one left edge, a blank after the longest label: with 10 characters it ends at
    // left+10 and values start at left+12.
    const Int16 value_col = Int16(left) + longest_label + 2;
    std::string text;
    for (int16_t i = 1; i <= n; ++i) {
        const FormField& f = fields[static_cast<std::size_t>(i - 1)];
        write_at(label_col, r + i, f.label);
        format_field(f.width, f.decimals, *f.value, text);
        write_at(value_col, r + i, text);
    }

    const ExitKeySet keys = exit_key(exit_up) | exit_key(exit_down) | exit_key(exit_pgup) |
                            exit_key(exit_pgdn) | exit_key(exit_enter) | exit_key(exit_esc);
    int16_t c = 1;
    for (;;) {
        const FormField& f = fields[static_cast<std::size_t>(c - 1)];
        uint8_t code = 0;
        // edit_field only ever sets changed to true, so the flag cleared at the start gathers the
        // edits of all fields.
        edit_field(value_col, r + c, f.width, f.decimals, colours, *f.value, keys, code, changed);
        switch (code) {
            case exit_up:
                c = c == 1 ? n : static_cast<int16_t>(c - 1);
                break;
            case exit_down:
            case exit_enter:
                // Wraps from the last field to the first: with n = 3, field 2 leads to 3 and 3 to
                // 1.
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
        // Esc also passes through edit_field's acceptance check, so a refused text keeps the user
        // in the field.
        if (code == exit_esc || (code == exit_enter && n == 1)) break;
    }
    if (menu_state.restore_on_close) renew_saved_screen();
}
