// The entry form: a framed box with up to two titles and up to 22 labelled
// numeric fields, one per row, each bound to one of the caller's variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "program/text_windows/screen.h"

inline constexpr int16_t max_form_fields = 22;

// One field of the form, bound to the caller's variable.
struct FormField {
    Real80* value = nullptr;
    std::string label;
    uint8_t width = 0, decimals = 0;
    bool operator==(const FormField&) const = default;
};

// The form being built and run: its place, titles and fields (at most 22).
struct FormState {
    int16_t centre = 0, top = 0;
    std::string first_title, second_title;
    std::vector<FormField> fields;
    bool operator==(const FormState&) const = default;
};
extern FormState form_state;

// Starts a new form centred on centre_col with its top on top_row.
void begin_form(uint8_t centre_col, uint8_t top_row, const std::string& title1, const std::string& title2);
// Appends a field bound to value (which must outlive run_form); ignored
// when the form has 22 fields already.  width and decimals: 0..255.
void add_real_field(const std::string& label, Real80& value, int16_t width, int16_t decimals);
// Draws the form and edits its fields until Esc (or Enter in a form of one
// field); changed tells whether any field's value was changed.
void run_form(bool& changed, BoxColours colours);
