/*
 * Reads the P argument of a batch task into a PValues. parse_p_values first refuses a decimal
 * comma and an empty text, then takes a colon as the mark of a range and a comma as the mark of a
 * list. Whatever the form, the numbers go through parse_p_value, which trims them and applies the
 * rules of the entry field.
 */
#include "batch/pvalues.h"

#include "batch/batchio.h"
#include "core/decimal_range.h"
#include "platform/messages.h"
#include "program/entry/field.h"

namespace {

// The bounds passed to whole_number keep n within 1 to max_p_count, so the cast to int loses
// nothing.
bool parse_count(const std::string& text, int& count) {
    long n = 0;
    if (!whole_number(text, 1, max_p_count, n)) return false;
    count = static_cast<int>(n);
    return true;
}

// Empty parts are kept, and there is at least one part even for an empty text: "0::5" gives "0",
// "" and "5". The callers rely on this to notice a value left out.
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
    // Refused as a decimal comma only with digits on both sides and no second comma. "-1,25" has i
    // = 1 and the comma at 2, so it matches; "1,2,3" and "0, 3" do not and go on to be read as
    // lists.
    if (comma == std::string::npos || comma == i || comma + 1 == t.size() ||
        t.find(',', comma + 1) != std::string::npos)
        return false;
    for (; i < t.size(); ++i)
        if (i != comma && (t[i] < '0' || t[i] > '9')) return false;
    return true;
}

}  // namespace

bool parse_p_values(const std::string& text, PValues& ps, std::string& error) {
    // ps is reset before any check. A list refused midway leaves the values read so far in it, so
    // callers must go by the return value.
    ps = PValues{};
    if (decimal_comma(text)) {
        const std::string t = trim(text);
        // For "0,3" the message offers "0.3" as the number and "0, 3" as the list.
        std::string point = t, list = t;
        point[t.find(',')] = '.';
        list.insert(t.find(',') + 1, " ");
        error =
            tr("P \"%s\" ma przecinek dziesietny: napisz %s dla liczby albo \"%s\" (ze spacja) dla "
               "listy dwoch wartosci",
               {t, point, list});
        return false;
    }
    if (trim(text).empty()) {
        error = tr("zla wartosc P \"%s\": pusta (P to liczba, np. 0.3)", {shown(text)});
        return false;
    }
    const bool is_range = text.find(':') != std::string::npos;
    const bool is_list = text.find(',') != std::string::npos;
    if (is_range && is_list) {
        error = tr("zle P \"%s\": zakres OD:DO:LICZBA albo lista P1,P2,..., nie oba naraz", {shown(text)});
        return false;
    }
    if (is_range) {
        const std::vector<std::string> parts = split(text, ':');
        int count = 0;
        if (parts.size() != 3 || blank(parts[0]) || blank(parts[1])) {
            error = tr("zly zakres P \"%s\": napisz OD:DO:LICZBA", {shown(text)});
            return false;
        }
        if (!parse_count(parts[2], count)) {
            error = tr("zly zakres P \"%s\": LICZBA musi byc liczba calkowita od 1 do %s",
                       {shown(text), std::to_string(max_p_count)});
            return false;
        }
        long double from = 0, to = 0;
        if (!parse_p_value(parts[0], from, error) || !parse_p_value(parts[1], to, error)) return false;
        // Set even when the count is 1, so the output keeps the form for several values.
        ps.single = false;
        ps.values = decimal_range(trim(parts[0]), from, trim(parts[1]), to, count);
        return true;
    }
    const std::vector<std::string> parts = split(text, ',');
    // Checked before any value is parsed, so an overlong list costs no more than the split.
    if (parts.size() > static_cast<std::size_t>(max_p_count)) {
        error = tr("zla lista P: wiecej niz %s wartosci", {std::to_string(max_p_count)});
        return false;
    }
    for (const std::string& part : parts) {
        long double v = 0;
        // Tested here so that "1,,2" is reported as a gap in the list and not as an empty P.
        if (is_list && blank(part)) {
            error = tr("zla lista P \"%s\": pusta wartosc", {shown(text)});
            return false;
        }
        if (!parse_p_value(part, v, error)) return false;
        ps.values.push_back(v);
    }
    ps.single = !is_list;
    return true;
}

bool parse_p_value(const std::string& text, long double& p, std::string& error, TextFault* fault) {
    Real80 v = 0;
    // Any length of text: the 16 characters belong to the entry field, not
    // to a script that prints P with all its digits.
    const std::string t = trim(text);
    if (t.empty()) {
        // The field reads an empty entry as 0; on the command line it is a
        // value that is missing (an unset shell variable).
        error = tr("zla wartosc P \"%s\": pusta (P to liczba, np. 0.3)", {shown(text)});
        if (fault) *fault = TextFault::empty;
        return false;
    }
    if (!accept_real_text(t, 16, 6, v, error, fault)) {
        // The field's reason may quote the value: quoted once more, cut.
        if (const std::size_t at = error.find(t); at != std::string::npos)
            error.replace(at, t.size(), shown(t));
        error = tr("zla wartosc P \"%s\": %s", {shown(text), error});
        return false;
    }
    // p is written only on success; after a refusal it keeps its old value.
    p = v;
    return true;
}
