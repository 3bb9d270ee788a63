#include "app/realfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// printf of one long double; the conversions of the C library are exact in
// every digit they print, so the digits can be rounded on their own.
std::string print_real(const char* format, int precision, Real80 v) {
    const int n = std::snprintf(nullptr, 0, format, precision, v);
    if (n <= 0) run_error(rt_fp_invalid, "format_real");
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), format, precision, v);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// Adds one unit in the last place of a string of decimal digits; a carry out
// of the first digit puts a 1 in front.
void increment_digits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Significant digits and decimal exponent of a positive finite value, from
// the "%.*Le" text: d.ddd...e+x.
void split_exponent_text(const std::string& text, std::string& digits, int& exponent) {
    const std::size_t e = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, e - 2);
    exponent = std::atoi(text.c_str() + e + 1);
}

void check_finite(Real80 x) {
    if (std::isnan(x)) run_error(rt_fp_invalid, "format_real");
    if (std::isinf(x)) run_error(rt_fp_overflow, "format_real");
}

}  // namespace

std::string real_fixed_text(Real80 x) {
    check_finite(x);
    if (x == 0) return "0.0000000";
    const bool negative = x < 0;
    const Real80 a = std::fabs(x);
    // A Real80 of magnitude 1e-4 or more has at most 78 binary places after
    // the point, so 100 decimals are its exact value; any Real80 at all has
    // fewer than 16500.
    const std::string text = print_real("%.*Lf", a < 0.0001L ? 16500 : 100, a);
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1, 7);
    const bool round_up = text[point + 8] >= '5';
    if (round_up) increment_digits(digits);
    const std::size_t int_len = digits.size() - 7;
    std::string r = negative ? "-" : "";
    r += digits.substr(0, int_len);
    r += '.';
    r += digits.substr(int_len);
    return r;
}

std::string real_exponent_text(Real80 x) {
    check_finite(x);
    std::string r = x < 0 ? "-" : " ";
    if (x == 0) return r + "0.000E+0000";
    const Real80 a = std::fabs(x);
    std::string digits;
    int exponent = 0;
    split_exponent_text(print_real("%.*Le", 39, a), digits, exponent);
    // Forty correctly rounded digits decide the rounding at the fifth unless
    // they read 5 followed by zeros: then the exact value may lie just below
    // the half.  The exact expansion of a Real80 has fewer than 12000
    // significant digits.
    bool round_up = digits[4] >= '5';
    if (digits[4] == '5' && digits.find_first_not_of('0', 5) == std::string::npos) {
        std::string exact;
        split_exponent_text(print_real("%.*Le", 12000, a), exact, exponent);
        round_up = exact[4] >= '5';
        digits = exact;
    }
    digits.resize(4);
    if (round_up) increment_digits(digits);
    if (digits.size() > 4) {
        digits.resize(4);
        ++exponent;
    }
    r += digits[0];
    r += '.';
    r += digits.substr(1, 3);
    r += 'E';
    r += exponent < 0 ? '-' : '+';
    char e[8];
    std::snprintf(e, sizeof e, "%04d", std::abs(exponent) % 10000);
    return r + e;
}

std::string format_real(Real80 x, int16_t width, bool& exponent_form) {
    check_finite(x);
    std::string r;
    if (exponent_form) {
        r = real_exponent_text(x);
    } else if (x > 9999.99999L || x < -999.99999L || (std::fabs(x) < 0.0001L && x != 0)) {
        r = real_exponent_text(x);
        exponent_form = true;
    } else {
        r = real_fixed_text(x);
        exponent_form = false;
        if (static_cast<int>(r.size()) < width) r.insert(0, static_cast<std::size_t>(width) - r.size(), ' ');
    }
    return cut(r, 80);
}
