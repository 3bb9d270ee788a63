// --digits N: the numbers of a task's text, JSON or CSV with N significant
// digits, for readers who need fewer than every digit of the 80-bit real.
#pragma once

#include <string>
#include <string_view>

// Every number in text (digits with a point and an exponent, not part of a
// name such as Re_min1) rounded to digits significant digits and written
// in its shortest form: 0.9213106741 with 3 is 0.921, -1.000E+2500 is
// -1e+2500.  Signs, names and punctuation stay as they are.
std::string shorten_numbers(std::string_view text, int digits);
