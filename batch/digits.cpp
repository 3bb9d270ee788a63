#include "batch/digits.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Where the number at i ends: digits, a point and digits, an exponent.
std::size_t number_end(std::string_view s, std::size_t i) {
    while (i < s.size() && digit(s[i])) ++i;
    if (i < s.size() && s[i] == '.' && i + 1 < s.size() && digit(s[i + 1])) {
        ++i;
        while (i < s.size() && digit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && digit(s[j])) {
            while (j < s.size() && digit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The significant digits a decimal text carries (from its first digit
// other than 0 to the end of its mantissa).
int significant_digits(std::string_view number) {
    int n = 0;
    bool started = false;
    for (char c : number) {
        if (c == 'e' || c == 'E') break;
        if (!digit(c)) continue;
        if (c != '0') started = true;
        if (started) ++n;
    }
    return n;
}

}  // namespace

std::string shorten_numbers(std::string_view text, int digits) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char before = i > 0 ? text[i - 1] : ' ';
        const bool in_name =
            std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.';
        if (!digit(text[i]) || in_name) {
            out += text[i++];
            continue;
        }
        const std::size_t end = number_end(text, i);
        const std::string number(text.substr(i, end - i));
        const bool followed_by_name =
            end < text.size() &&
            (std::isalpha(static_cast<unsigned char>(text[end])) && text[end] != 'i' && text[end] != 'j');
        // A text with no more digits than asked for stays as it is printed
        // (the panel's seven decimals are not made longer).
        if (followed_by_name || significant_digits(number) <= digits) {
            out += number;
        } else {
            char buf[64];
            const int precision = std::clamp(digits, 1, 40);  // the option takes fewer
            std::snprintf(buf, sizeof buf, "%.*Lg", precision, std::strtold(number.c_str(), nullptr));
            out += buf;
        }
        i = end;
    }
    return out;
}
