#include "platform/decimal.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The decimal digits of a magnitude cut (not rounded) after the given
// places: printf in the round-toward-zero mode prints the leading digits of
// the exact value.  "123.4567" or "1.2345e+02".
std::string truncated_digits(Real80 magnitude, int places, char conversion) {
    const char format[] = {'%', '.', '*', 'L', conversion, '\0'};
    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    const int n = std::snprintf(nullptr, 0, format, places, magnitude);
    std::vector<char> buf(static_cast<std::size_t>(n > 0 ? n : 0) + 1);
    std::snprintf(buf.data(), buf.size(), format, places, magnitude);
    std::fesetround(saved);
    return std::string(buf.data());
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
    std::snprintf(expo, sizeof expo, "E%c%04ld", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return std::string(negative ? "-" : " ") + mantissa + expo;
}
