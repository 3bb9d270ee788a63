#include "batch/pvalues.h"

#include "batch/batchio.h"
#include "core/decimal_range.h"
#include "program/entry/field.h"

namespace {

bool parse_count(const std::string& text, int& count) {
    long n = 0;
    if (!whole_number(text, 1, max_p_count, n)) return false;
    count = static_cast<int>(n);
    return true;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

// "0,3" or "-1,25": what a decimal comma gives, never a list without a word.
bool decimal_comma(const std::string& untrimmed) {
    const std::string t = trim(untrimmed);
    std::size_t i = t.size() > 0 && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    const std::size_t comma = t.find(',');
    if (comma == std::string::npos || comma == i || comma + 1 == t.size() ||
        t.find(',', comma + 1) != std::string::npos)
        return false;
    for (; i < t.size(); ++i)
        if (i != comma && (t[i] < '0' || t[i] > '9')) return false;
    return true;
}

}  // namespace

bool parse_p_values(const std::string& text, PValues& ps, std::string& error) {
    ps = PValues{};
    if (decimal_comma(text)) {
        const std::string t = trim(text);
        std::string point = t, list = t;
        point[t.find(',')] = '.';
        list.insert(t.find(',') + 1, " ");
        error = "P \"" + t + "\" has a decimal comma: write " + point + " for the number, or \"" + list +
                "\" (with a space) for the list of two values";
        return false;
    }
    if (trim(text).empty()) {
        error = "bad value of P \"" + shown(text) + "\": empty (a P is a number such as 0.3)";
        return false;
    }
    const bool is_range = text.find(':') != std::string::npos;
    const bool is_list = text.find(',') != std::string::npos;
    if (is_range && is_list) {
        error = "bad P \"" + shown(text) + "\": a range FROM:TO:COUNT or a list P1,P2,..., not both";
        return false;
    }
    if (is_range) {
        const std::vector<std::string> parts = split(text, ':');
        int count = 0;
        if (parts.size() != 3 || blank(parts[0]) || blank(parts[1])) {
            error = "bad range of P \"" + shown(text) + "\": write FROM:TO:COUNT";
            return false;
        }
        if (!parse_count(parts[2], count)) {
            error = "bad range of P \"" + shown(text) + "\": COUNT must be a whole number from 1 to " +
                    std::to_string(max_p_count);
            return false;
        }
        long double from = 0, to = 0;
        if (!parse_p_value(parts[0], from, error) || !parse_p_value(parts[1], to, error)) return false;
        ps.single = false;
        ps.values = decimal_range(trim(parts[0]), from, trim(parts[1]), to, count);
        return true;
    }
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() > static_cast<std::size_t>(max_p_count)) {
        error = "bad list of P: more than " + std::to_string(max_p_count) + " values";
        return false;
    }
    for (const std::string& part : parts) {
        long double v = 0;
        if (is_list && blank(part)) {
            error = "bad list of P \"" + shown(text) + "\": an empty value";
            return false;
        }
        if (!parse_p_value(part, v, error)) return false;
        ps.values.push_back(v);
    }
    ps.single = !is_list;
    return true;
}

bool parse_p_value(const std::string& text, long double& p, std::string& error) {
    Real80 v = 0;
    // Any length of text: the 16 characters belong to the entry field, not
    // to a script that prints P with all its digits.
    const std::string t = trim(text);
    if (t.empty()) {
        // The field reads an empty entry as 0; on the command line it is a
        // value that is missing (an unset shell variable).
        error = "bad value of P \"" + shown(text) + "\": empty (a P is a number such as 0.3)";
        return false;
    }
    if (!accept_real_text(t, 16, 6, v, error)) {
        // The field's reason may quote the value: quoted once more, cut.
        if (const std::size_t at = error.find(t); at != std::string::npos)
            error.replace(at, t.size(), shown(t));
        error = "bad value of P \"" + shown(text) + "\": " + error;
        return false;
    }
    p = v;
    return true;
}
