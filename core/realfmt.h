// The text in which the result screen shows every number: P in the
// headline, the ranges and the largest ordinate in the panel.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime.h"

// A fixed text with seven decimals, right-aligned in width characters (never
// cut), or the 12-character exponent text " d.dddE+dddd" when exponent_form
// is true on entry or when x > 9999.99999, x < -999.99999 or 0 < |x| < 0.0001;
// exponent_form tells which of the two the result is.  Both round half up on
// the exact decimal value of x.  The result is at most 80 characters long.
std::string format_real(Real80 x, int16_t width, bool& exponent_form);

// The two forms on their own.
std::string real_fixed_text(Real80 x);
std::string real_exponent_text(Real80 x);

// A real as the numeric outputs write it: 21 significant digits, 0 for
// either zero.  A NaN or an infinity is a run-time error.
std::string number_text(Real80 v);
void append_number_text(std::string& out, Real80 v);  // the same, added to out

// The fewest significant digits (at most 21) that read back to the same
// 80-bit value; 0 for either zero.  A NaN or an infinity is a run-time error.
std::string shortest_real_text(Real80 v);
void append_shortest_real_text(std::string& out, Real80 v);

// A %Lg text of v as the numbers above are written: a whole number below
// 10^21 in full (100, not 1e+02: the same digits, then zeros), any other
// text as it is.
std::string written_out(const std::string& g_text, bool negative);
