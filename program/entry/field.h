// The one-line numeric entry field: a value shown in a field of fixed width,
// edited in place on the text screen, parsed back when editing ends and
// checked against the magnitude limit and against what the field can show.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime.h"
#include "program/text_windows/screen.h"

// Largest accepted magnitude of an entered number.
extern const Real80 max_dane_Real;
// State shared by all fields.
struct FieldState {
    bool insert_mode = true;    // insert (true) or overwrite typing; Ins toggles it
    std::string overflow_text;  // " ?" and blanks up to the width of the last field a value did not fit
    bool operator==(const FieldState&) const = default;
};
extern FieldState field_state;

// Exit codes of edit_field.
enum FieldExit : uint8_t {
    exit_none = 0,
    exit_up = 1,
    exit_down = 2,
    exit_ctrl_left = 3,
    exit_ctrl_right = 4,
    exit_pgup = 5,
    exit_pgdn = 6,
    exit_enter = 7,
    exit_esc = 8,
    exit_f3 = 10,  // F3..F10 give 10..17
};

// A set of exit codes 0..23, one bit per code.
using ExitKeySet = uint32_t;
inline constexpr ExitKeySet exit_key(unsigned code) {
    return code < 24 ? ExitKeySet{1} << code : 0;
}
inline constexpr bool has_exit_key(ExitKeySet set, unsigned code) {
    return (exit_key(code) & set) != 0;
}

// The value as shown in a field: fixed point with decimals places when
// decimals < width, exponent form otherwise; " ?" when it does not fit
// (and field_state.overflow_text is set), else padded with blanks to width.
void format_field(uint8_t width, uint8_t decimals, Real80 value, std::string& text);
// The same text without a state: false (text unspecified) where the field
// shows " ?".  Safe on any thread.
bool field_shows(uint8_t width, uint8_t decimals, Real80 value, std::string& text);

// Edits value in the width cells from (col, row) until a key gives an exit
// code in exit_keys and the text is accepted.  changed is set to true when
// this call changed the value and never set back to false.
void edit_field(int16_t col, int16_t row, uint8_t width, uint8_t decimals, BoxColours colours, Real80& value,
                ExitKeySet exit_keys, uint8_t& exit_code, bool& changed);

// The number syntax of the field: optional sign, digits, optional point with
// digits, optional exponent (E or e, optional sign, digits, magnitude below
// 4999); leading and trailing blanks are ignored, an empty text is 0.  False
// (and value 0) for a syntax error or a number beyond the range of Real80.
bool parse_field_text(const std::string& text, Real80& value);

// Why a text is refused as a number, for those who say it in their own
// words (the page): the kinds the messages of accept_real_text name, and an
// empty text where one is refused.
enum class TextFault { none, not_a_number, exponent, magnitude, width, empty };

// Exactly what the field accepts: the syntax, the limit max_dane_Real and the
// fit into a field of width characters with decimals places.  On failure a
// one-line message naming the problem, and its kind in fault when asked.
bool accept_real_text(const std::string& text, uint8_t width, uint8_t decimals, Real80& value,
                      std::string& error, TextFault* fault = nullptr);
