#include "program/entry/field.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/crt.h"
#include "platform/decimal.h"
#include "platform/int16.h"
#include "platform/messages.h"
#include "platform/module_state.h"
#include "platform/pckeys.h"
#include "program/entry/help.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/legend.h"

const Real80 max_dane_Real = 1e35L;
FieldState field_state;
static const ModuleStateRegistration field_registration{"field_state", field_state};

namespace {

// The characters of Ctrl with Backspace and with Enter.
constexpr uint8_t ctrl_backspace = 127;
constexpr uint8_t ctrl_enter = 10;

uint8_t& cell_char(int16_t x, int16_t y) {
    long offset = (static_cast<long>(y) - 1) * 160 + (static_cast<long>(x) - 1) * 2;
    if (offset < 0 || offset >= 4000) run_error(rt_range_check, "edit_field cell");
    return screen_memory()[offset];
}

std::string field_text(int16_t col, int16_t end, int16_t row) {
    std::string s;
    for (int16_t x = col; x <= end; ++x) s.push_back(static_cast<char>(cell_char(x, row)));
    return s;
}

// Cells from..to-1 take the characters of from+1..to; a blank comes in at to.
void shift_left(int16_t from, int16_t to, int16_t row) {
    for (int16_t x = from; x < to; ++x) cell_char(x, row) = cell_char(static_cast<int16_t>(x + 1), row);
    cell_char(to, row) = ' ';
}

// Cells from+1..to take the characters of from..to-1 (the last one is lost).
void shift_right(int16_t from, int16_t to, int16_t row) {
    for (int16_t x = to; x > from; --x) cell_char(x, row) = cell_char(static_cast<int16_t>(x - 1), row);
}

std::string trim_blanks(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

#ifdef __EMSCRIPTEN__
// The web build's real is the 128-bit one, with the 80-bit real's exponent
// range but with subnormals far below the 80-bit real's.  A number read
// below the 80-bit real's normal range is rounded to its subnormals (steps
// of 2^-16445), so that the field gives the value the 80-bit real holds: a
// P below its smallest subnormal is 0 as there, not a tiny number whose
// reciprocal overflows.  Normal numbers keep every bit of the wider real.
Real80 on_extended_range(Real80 v) {
    if (v == 0 || !std::isfinite(v) || std::ilogb(v) >= -16382) return v;
    constexpr int quantum = -16445;
    return std::ldexp(std::nearbyint(std::ldexp(v, -quantum)), quantum);
}

#endif
Real80 c_strtold(const std::string& s) {
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const Real80 v = c_locale ? strtold_l(s.c_str(), nullptr, c_locale) : std::strtold(s.c_str(), nullptr);
#ifdef __EMSCRIPTEN__
    return on_extended_range(v);
#else
    return v;
#endif
}

std::string zeros(int n) {
    return std::string(static_cast<std::size_t>(n > 0 ? n : 0), '0');
}

// The bound that a value which did not fit the field is told about.
std::string fit_bound(uint8_t width, uint8_t decimals, bool negative) {
    std::string bound = negative ? "-1" : "1";
    return bound.append(zeros(width - decimals - (negative ? 2 : 1)));
}

std::string limit_text() {
    std::string t;
    format_field(12, 12, max_dane_Real, t);
    return t;
}

}  // namespace

bool field_shows(uint8_t width, uint8_t decimals, Real80 value, std::string& text) {
    if (!std::isfinite(value)) return false;
    if (decimals < width) {
        // Values with more integer digits than the width cannot fit; do
        // not spell them out.
        if (std::fabs(value) >= std::pow(10.0L, static_cast<Real80>(width) + 1)) return false;
        text = decimal_fixed_text(value, decimals);
    } else {
        int significant = width > 10 ? width - 8 : 2;
        if (significant > 18) significant = 18;
        text = decimal_exponent_text(value, significant);
    }
    if (text.size() > width) return false;
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return true;
}

void format_field(uint8_t width, uint8_t decimals, Real80 value, std::string& text) {
    if (!field_shows(width, decimals, value, text)) {
        text = " ?";
        field_state.overflow_text = " ?" + std::string(width > 2 ? width - 2 : 0, ' ');
    }
}

namespace {

// Why a text that follows the number syntax was still refused.
enum class Refusal { syntax, exponent, range };

// The parser of parse_field_text, telling why a text was refused.
bool parse_number(const std::string& raw, Real80& value, Refusal& refusal) {
    value = 0;
    refusal = Refusal::syntax;
    std::string s = trim_blanks(raw);
    if (s.empty()) return true;
    std::size_t i = 0, n = s.size();
    auto digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
    std::string normal;
    if (s[i] == '+' || s[i] == '-') normal.push_back(s[i++]);
    std::size_t int_digits = 0, frac_digits = 0;
    while (digit(i)) normal.push_back(s[i++]), ++int_digits;
    if (i < n && s[i] == '.') {
        if (int_digits == 0) normal.push_back('0');  // ".5" is read as "0.5"
        normal.push_back(s[i++]);
        while (digit(i)) normal.push_back(s[i++]), ++frac_digits;
        if (frac_digits == 0) return false;
    }
    if (int_digits == 0 && frac_digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        normal.push_back(s[i++]);
        if (i < n && (s[i] == '+' || s[i] == '-')) normal.push_back(s[i++]);
        if (!digit(i)) return false;
        long magnitude = 0;
        while (digit(i)) {
            if (magnitude < 100000) magnitude = magnitude * 10 + (s[i] - '0');
            normal.push_back(s[i++]);
        }
        if (magnitude >= 4999) {
            if (i == n) refusal = Refusal::exponent;
            return false;
        }
    }
    if (i != n) return false;
    Real80 v = c_strtold(normal);
    if (!std::isfinite(v)) {  // beyond the range of Real80
        refusal = Refusal::range;
        return false;
    }
    value = v;
    return true;
}

}  // namespace

bool parse_field_text(const std::string& raw, Real80& value) {
    Refusal refusal;
    return parse_number(raw, value, refusal);
}

bool accept_real_text(const std::string& text, uint8_t width, uint8_t decimals, Real80& value,
                      std::string& error, TextFault* fault) {
    error.clear();
    const auto refuse = [&](TextFault kind, std::string message) {
        error = std::move(message);
        if (fault) *fault = kind;
        return false;
    };
    if (fault) *fault = TextFault::none;
    Refusal refusal;
    if (!parse_number(text, value, refusal)) {
        value = 0;
        if (refusal == Refusal::range) return refuse(TextFault::magnitude, tr("wartosc bezwzgledna powyzej 1e35"));
        if (refusal == Refusal::exponent)
            return refuse(TextFault::exponent, tr("wykladnik 4999 lub wiekszy: %s", {text}));
        return refuse(TextFault::not_a_number, tr("to nie jest liczba: %s", {text}));
    }
    if (std::fabs(value) > max_dane_Real) return refuse(TextFault::magnitude, tr("wartosc bezwzgledna powyzej 1e35"));
    std::string shown;
    if (!field_shows(width, decimals, value, shown)) {
        bool negative = value < 0;
        const std::string w = std::to_string(width), d = std::to_string(decimals),
                          bound = fit_bound(width, decimals, negative);
        return refuse(
            TextFault::width,
            negative
                ? tr("nie miesci sie w polu o %s znakach z %s miejscami po kropce (musi byc wieksza od %s)",
                     {w, d, bound})
                : tr("nie miesci sie w polu o %s znakach z %s miejscami po kropce (musi byc mniejsza od %s)",
                     {w, d, bound}));
    }
    return true;
}

namespace {

// An edit in progress: the field's cells col..end of row, the cursor column
// and whether the text was changed.
struct FieldEdit {
    int16_t col = 0, end = 0, row = 0;
    int16_t x = 0;
    bool changed = false;
};

// The cells from the cursor to the end become blanks.
void blank_from_cursor(FieldEdit& e) {
    for (int16_t k = e.x; k <= e.end; ++k) cell_char(k, e.row) = ' ';
    e.changed = true;
}

// An extended key: the cursor keys, Ins and Del, the keys that end editing
// (Up, Down, PgUp, PgDn, Ctrl+Left, Ctrl+Right, F3..F10), help and F2.
void extended_key(FieldEdit& e, uint8_t scan, uint8_t& exit_code) {
    switch (scan) {
        case pckey::left:
            if (e.x > e.col) --e.x;
            break;
        case pckey::right:
            if (e.x <= e.end) ++e.x;
            break;
        case pckey::home:
            e.x = e.col;
            break;
        case pckey::end:
            e.x = Int16(e.end) + 1;
            break;
        case pckey::ins:
            field_state.insert_mode = !field_state.insert_mode;
            break;
        case pckey::del:
            if (e.x <= e.end) {
                shift_left(e.x, e.end, e.row);
                e.changed = true;
            }
            break;
        case pckey::up:
            exit_code = exit_up;
            break;
        case pckey::down:
            exit_code = exit_down;
            break;
        case pckey::pgup:
            exit_code = exit_pgup;
            break;
        case pckey::pgdn:
            exit_code = exit_pgdn;
            break;
        case pckey::ctrl_left:
            exit_code = exit_ctrl_left;
            break;
        case pckey::ctrl_right:
            exit_code = exit_ctrl_right;
            break;
        case pckey::f1:
            show_help(0);
            break;
        case pckey::f2:
            f2_action();
            break;
        default:
            if (scan >= pckey::f3 && scan <= pckey::f10)
                exit_code = static_cast<uint8_t>(scan - pckey::f3 + exit_f3);
            break;
    }
}

// A character typed at the cursor, inserted or over the one there; past the
// end of the field the text scrolls left and its first character is lost.
void typed_character(FieldEdit& e, uint8_t c) {
    if (e.x <= e.end) {
        if (field_state.insert_mode) shift_right(e.x, e.end, e.row);
        cell_char(e.x, e.row) = c;
        ++e.x;
    } else {
        shift_left(e.col, e.end, e.row);
        cell_char(e.end, e.row) = c;
    }
    e.changed = true;
}

// A key that types a control character: Backspace, Ctrl+Backspace (blanks
// to the end), Enter, Ctrl+Enter (blanks to the end and ends) and Esc.
void control_key(FieldEdit& e, uint8_t c, uint8_t& exit_code) {
    switch (c) {
        case pckey::backspace:
            if (e.x > e.col) {
                --e.x;
                shift_left(e.x, e.end, e.row);
                e.changed = true;
            }
            break;
        case ctrl_backspace:
            blank_from_cursor(e);
            break;
        case pckey::enter:
            exit_code = exit_enter;
            break;
        case ctrl_enter:
            blank_from_cursor(e);
            exit_code = exit_enter;
            break;
        case pckey::esc:
            exit_code = exit_esc;
            break;
        default:
            break;
    }
}

// One key from the keyboard; exit_code takes the exit code it gives.
void take_key(FieldEdit& e, uint8_t& exit_code) {
    const uint8_t c = readkey();
    if (c == 0)
        extended_key(e, readkey(), exit_code);
    else if (c >= 32 && c <= 126)
        typed_character(e, c);
    else
        control_key(e, c, exit_code);
    gotoxy(e.x, e.row);
}

// The edited text is accepted (into value) only when it parses, keeps the
// limit and fits the field; a refusal is told by a beep or a message.
bool accept_edit(const FieldEdit& e, uint8_t width, uint8_t decimals, Real80& value) {
    if (e.changed && !parse_field_text(field_text(e.col, e.end, e.row), value)) {
        con_write("\a");
        return false;
    }
    if (std::fabs(value) > max_dane_Real) {
        message_wait_space(tr("Przyjeto: Abs(max_dane_Real)<=") + limit_text());
        return false;
    }
    std::string text;
    format_field(width, decimals, value, text);
    if (text == " ?") {
        bool negative = value < 0;
        beep(5);
        write_at(e.col, e.row, field_state.overflow_text);
        message_wait_space(tr("Wartosc parametru musi byc ") + tr(negative ? "wieksza od " : "mniejsza od ") +
                           fit_bound(width, decimals, negative));
        write_at(e.col, e.row, "  ");
        return false;
    }
    return true;
}

}  // namespace

void edit_field(int16_t col, int16_t row, uint8_t width, uint8_t decimals, BoxColours colours, Real80& value,
                ExitKeySet exit_keys, uint8_t& exit_code, bool& changed) {
    std::string text;
    format_field(width, decimals, value, text);
    write_at(col, row, text);

    FieldEdit e{.col = col, .end = Int16(col) + (width - 1), .row = row};
    const int16_t rest_attr = static_cast<int16_t>(colour_field(colours, 7) * 16 + colour_field(colours, 0));
    const int16_t edit_attr = static_cast<int16_t>(colour_field(colours, 4) * 16 + colour_field(colours, 5));

    // The cursor starts on the first character shown.
    const std::size_t first = text.find_first_not_of(' ');
    e.x = first == std::string::npos ? col : int16_t{Int16(col) + first};
    paint_attributes(col, row, width, edit_attr);
    empty_type_ahead();
    exit_code = exit_none;
    gotoxy(e.x, row);

    for (;;) {
        do take_key(e, exit_code);
        while (!has_exit_key(exit_keys, exit_code));
        if (accept_edit(e, width, decimals, value)) break;
        // Editing goes on until the next exit key: the key that ended the
        // rejected attempt does not end the next one by itself.
        exit_code = exit_none;
        gotoxy(e.x, row);
    }

    paint_attributes(col, row, width, rest_attr);
    format_field(width, decimals, value, text);
    write_at(col, row, text);
    if (e.changed) changed = true;
}
