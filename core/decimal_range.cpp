#include "core/decimal_range.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A decimal number, exactly: (-1)^neg digits 10^exp.
struct Decimal {
    bool neg = false;
    std::string digits;  // most significant first, no leading zeros; empty for zero
    long exp = 0;
};

// The text of a number as the entry field reads it (blanks round it, a
// sign, digits with at most one point, an exponent).
Decimal decimal_of(const std::string& text) {
    Decimal d;
    std::size_t i = text.find_first_not_of(' ');
    const std::size_t end = text.find_last_not_of(' ') + 1;
    if (i == std::string::npos) return d;
    if (text[i] == '+' || text[i] == '-') d.neg = text[i++] == '-';
    for (; i < end && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') continue;
        const bool fraction = text.find('.') < i;
        d.digits += text[i];
        if (fraction) --d.exp;
    }
    if (i < end) d.exp += std::strtol(text.c_str() + i + 1, nullptr, 10);
    const std::size_t first = d.digits.find_first_not_of('0');
    d.digits = first == std::string::npos ? "" : d.digits.substr(first);
    return d;
}

int compare_digits(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

std::string times_small(const std::string& a, long m) {
    std::string r(a.size() + 7, '0');
    long carry = 0;
    std::size_t k = r.size();
    for (std::size_t i = a.size(); i-- > 0;) {
        const long v = (a[i] - '0') * m + carry;
        r[--k] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    while (carry > 0) {
        r[--k] = static_cast<char>('0' + carry % 10);
        carry /= 10;
    }
    const std::size_t first = r.find_first_not_of('0');
    return first == std::string::npos ? "" : r.substr(first);
}

// a + b, or a - b for a >= b.
std::string add_digits(const std::string& a, const std::string& b, bool subtract) {
    std::string r(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (std::size_t k = 0; k < r.size(); ++k) {
        const int x = k < a.size() ? a[a.size() - 1 - k] - '0' : 0;
        const int y = k < b.size() ? b[b.size() - 1 - k] - '0' : 0;
        int v = subtract ? x - y - carry : x + y + carry;
        carry = subtract ? (v < 0 ? 1 : 0) : v / 10;
        if (v < 0) v += 10;
        r[r.size() - 1 - k] = static_cast<char>('0' + v % 10);
    }
    const std::size_t first = r.find_first_not_of('0');
    return first == std::string::npos ? "" : r.substr(first);
}

// (from (n - k) + to k) / n, computed exactly from the decimal texts and
// rounded once to the nearest 80-bit real: a range of decimal steps holds
// the same values as the P typed one at a time (0.5 in 0.05:0.6:56 is 0.5).
//
// An end far below the other's last digit (beyond the 45 digits the
// quotient is taken to and the few that n adds) changes the value only
// there: it stands as one unit of that place, on its side, so that the
// digits worked on never grow with the gap between the exponents
// (1:1e-3999:89375 costs what 1:0.5:89375 costs).
Real80 range_value(Decimal from, Decimal to, long k, long n) {
    constexpr long beyond = 64;
    auto far_below = [](Decimal& low, const Decimal& high) {
        if (low.digits.empty() || high.digits.empty()) return;
        if (low.exp + static_cast<long>(low.digits.size()) < high.exp - beyond)
            low = Decimal{low.neg, "1", high.exp - beyond - 1};
    };
    if (from.digits.empty()) from.exp = to.exp;  // zero has no place of its own
    if (to.digits.empty()) to.exp = from.exp;
    far_below(from, to);
    far_below(to, from);
    const long e = std::min(from.exp, to.exp);
    const std::string a =
        times_small(from.digits + std::string(static_cast<std::size_t>(from.exp - e), '0'), n - k);
    const std::string b = times_small(to.digits + std::string(static_cast<std::size_t>(to.exp - e), '0'), k);
    bool neg = from.neg;
    std::string sum;
    if (from.neg == to.neg) {
        sum = add_digits(a, b, false);
    } else if (compare_digits(a, b) >= 0) {
        sum = add_digits(a, b, true);
    } else {
        sum = add_digits(b, a, true);
        neg = to.neg;
    }
    if (sum.empty()) return 0;
    // Long division by n: the digits of the sum, then as many more as 45
    // significant digits need (or until it comes out even).
    std::string q;
    long rem = 0, extra = 0;
    std::size_t significant = 0;
    for (std::size_t i = 0; i < sum.size() || (rem != 0 && significant < 45); ++i) {
        rem = rem * 10 + (i < sum.size() ? sum[i] - '0' : 0);
        if (i >= sum.size()) ++extra;
        const long digit = rem / n;
        rem %= n;
        if (digit != 0 || !q.empty()) {
            q += static_cast<char>('0' + digit);
            ++significant;
        }
    }
    const std::string text = (neg ? "-" : "") + q + "e" + std::to_string(e - extra);
    return std::strtold(text.c_str(), nullptr);
}

}  // namespace

std::vector<Real80> decimal_range(const std::string& from_text, Real80 from, const std::string& to_text,
                                  Real80 to, int count) {
    std::vector<Real80> values;
    if (count < 1) return values;
    values.reserve(static_cast<std::size_t>(count));
    if (count == 1) {
        values.push_back(from);
        return values;
    }
    // Each value from the two ends alone, so that both ends are exact and no
    // error accumulates along the range.
    const Decimal a = decimal_of(from_text), b = decimal_of(to_text);
    for (int k = 0; k < count; ++k)
        values.push_back(k == 0 ? from : k == count - 1 ? to : range_value(a, b, k, count - 1));
    return values;
}
