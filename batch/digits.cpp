#include "batch/digits.h"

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

}  // namespace

std::string shorten_numbers(std::string_view text, int digits) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char before = i > 0 ? text[i - 1] : ' ';
        const bool in_name = std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.';
        if (!digit(text[i]) || in_name) {
            out += text[i++];
            continue;
        }
        const std::size_t end = number_end(text, i);
        const std::string number(text.substr(i, end - i));
        const bool followed_by_name = end < text.size() && (std::isalpha(static_cast<unsigned char>(text[end])) &&
                                                            text[end] != 'i' && text[end] != 'j');
        if (followed_by_name) {
            out += number;
        } else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*Lg", digits, std::strtold(number.c_str(), nullptr));
            out += buf;
        }
        i = end;
    }
    return out;
}
