#include "platform/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

std::string printed(Real80 magnitude, int places, char conversion) {
    const char format[] = {'%', '.', '*', 'L', conversion, '\0'};
    const int n = std::snprintf(nullptr, 0, format, places, magnitude);
    std::vector<char> buf(static_cast<std::size_t>(n > 0 ? n : 0) + 1);
    std::snprintf(buf.data(), buf.size(), format, places, magnitude);
    return std::string(buf.data());
}

// The text cut after the given places of its fraction ("1.23456e+02" cut
// after 2 places: "1.23e+02").
std::string cut_places(const std::string& text, int places, char conversion) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    const std::size_t cut_at = places == 0 ? point : point + 1 + static_cast<std::size_t>(places);
    if (conversion == 'e') return text.substr(0, cut_at) + text.substr(text.find('e'));
    return text.substr(0, cut_at);
}

// The decimal digits of a magnitude cut (not rounded) after the given
// places: "123.4567" or "1.2345e+02".  The rounding mode is never changed
// (the web build's real has no other one) and no mode changes the text.
//
// printf rounds to nearest; six digits more than wanted are cut off again.
// Only a carry out of those six can change the digits kept, and it leaves
// them all 0: then the digits come from the exact expansion, which ends (a
// binary real is a whole number times a power of two) and which printf
// writes exactly when asked for every digit of it.
std::string truncated_digits(Real80 magnitude, int places, char conversion) {
    constexpr int guard = 6;
    const std::string rounded = printed(magnitude, places + guard, conversion);
    const std::size_t end = conversion == 'e' ? rounded.find('e') : rounded.size();
    if (end != std::string::npos && end >= guard && rounded.compare(end - guard, guard, "000000") != 0)
        return cut_places(rounded, places, conversion);
    int exact = 0;
    if (magnitude != 0 && std::isfinite(magnitude)) {
        // As many places as the value has fraction bits; in the exponent form
        // also the digits before the point, one more for a logarithm that
        // falls short at a power of ten.
        exact = std::max(0, std::numeric_limits<Real80>::digits - 1 - std::ilogb(magnitude));
        if (conversion == 'e') exact += static_cast<int>(std::floor(std::log10(magnitude))) + 2;
    }
    if (exact <= places) return printed(magnitude, places, conversion);
    return cut_places(printed(magnitude, exact, conversion), places, conversion);
}

// Rounds a digit text (digits with at most one point) half away from zero at
// its last digit, which is removed: "0.1235" -> "0.124", "9.995" -> "10.00".
std::string round_last_digit(std::string s) {
    const bool up = s.back() >= '5';
    s.pop_back();
    if (!up) return s;
    int i = static_cast<int>(s.size()) - 1;
    for (; i >= 0; --i) {
        if (s[static_cast<std::size_t>(i)] == '.') continue;
        if (s[static_cast<std::size_t>(i)] == '9') {
            s[static_cast<std::size_t>(i)] = '0';
        } else {
            ++s[static_cast<std::size_t>(i)];
            break;
        }
    }
    if (i < 0) s.insert(s.begin(), '1');
    return s;
}

}  // namespace

std::string decimal_fixed_text(Real80 value, int decimals) {
    const bool negative = value < 0;
    std::string digits = round_last_digit(truncated_digits(std::fabs(value), decimals + 1, 'f'));
    if (decimals == 0 && !digits.empty() && digits.back() == '.') digits.pop_back();
    return (negative ? "-" : "") + digits;
}

std::string decimal_exponent_text(Real80 value, int significant) {
    const bool negative = value < 0;
    // One digit more than shown, cut, then rounded.
    const std::string t = truncated_digits(std::fabs(value), significant, 'e');
    const std::size_t e = t.find('e');
    std::string mantissa = round_last_digit(t.substr(0, e));
    long exponent = std::strtol(t.c_str() + e + 1, nullptr, 10);
    if (mantissa.size() > 1 && mantissa[1] != '.') {  // 9.99.. rounded up to 10.0..
        mantissa = std::string("1.") + std::string(static_cast<std::size_t>(significant - 1), '0');
        ++exponent;
    }
    if (value == 0) exponent = 0;
    char expo[32];
    std::snprintf(expo, sizeof expo, "E%c%04ld", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return std::string(negative ? "-" : " ") + mantissa + expo;
}
