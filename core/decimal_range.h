// Evenly spaced values of P between two decimal texts, each rounded once from
// its exact decimal value: a range of decimal steps holds the same values as
// the P typed one at a time (0.5 in 0.05 .. 0.6 in 56 values is 0.5).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime.h"

// count values from from to to, both ends included: from_text and to_text
// are numbers as the entry field reads them, from and to their values.
// Value k is (from (n - k) + to k) / n with n = count - 1, computed exactly
// from the texts and rounded once to the nearest real; the ends are from and
// to themselves, and one value is from alone.  No value for count < 1.
std::vector<Real80> decimal_range(const std::string& from_text, Real80 from, const std::string& to_text,
                                  Real80 to, int count);

// s / d rounded to the nearest real (strtold's rounding of the exact
// quotient), for 1 / d <= s / d < 2^64; false outside those bounds and for
// a quotient midway between two neighbouring reals, which the caller
// rounds otherwise.  It rounds to the 64-bit mantissa of the 80-bit real;
// where the real is wider (the page's), it is always false.
bool quotient_real(unsigned __int128 s, std::uint64_t d, Real80& value);
