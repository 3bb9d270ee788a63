// Decimal texts of the 80-bit real, as the run-time writes a real with a
// width and places: the digits of the exact binary value, rounded half away
// from zero at the last digit shown.
#pragma once

#include <string>

#include "platform/runtime.h"

// Fixed point with decimals places (no point when 0): "-12.3400", "0.0000000".
std::string decimal_fixed_text(Real80 value, int decimals);

// Exponent form with significant digits (one before the point) and a
// four-digit exponent, a blank or "-" in front: " 1.234E+0005", "-5.000E-0012".
std::string decimal_exponent_text(Real80 value, int significant);
