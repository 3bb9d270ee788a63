#include "core/decimal_range.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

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

// The ends of a range, prepared once as range_value prepares them for each
// value (zero given the other's place, an end far below the other as one
// unit of its place; both steps leave prepared ends as they are), and, when
// both fit, as whole numbers of units of the lower place e: from = a 10^e,
// to = b 10^e.
struct RangeEnds {
    Decimal from, to;
    bool whole = false;  // a and b are set
    std::uint64_t a = 0, b = 0;
    long e = 0;
};

// The digits times 10^shift as a whole number, if it fits.
bool fits(const std::string& digits, long shift, std::uint64_t& out) {
    if (digits.size() > 19 || shift < 0 || shift > 19) return false;
    unsigned __int128 v = 0;
    for (char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
    for (long i = 0; i < shift; ++i) v *= 10;
    if (v >> 64) return false;
    out = static_cast<std::uint64_t>(v);
    return true;
}

RangeEnds prepared_ends(const Decimal& from_text, const Decimal& to_text) {
    RangeEnds r{from_text, to_text};
    Decimal& from = r.from;
    Decimal& to = r.to;
    constexpr long beyond = 64;
    auto far_below = [](Decimal& low, const Decimal& high) {
        if (low.digits.empty() || high.digits.empty()) return;
        if (low.exp + static_cast<long>(low.digits.size()) < high.exp - beyond)
            low = Decimal{low.neg, "1", high.exp - beyond - 1};
    };
    if (from.digits.empty()) from.exp = to.exp;
    if (to.digits.empty()) to.exp = from.exp;
    far_below(from, to);
    far_below(to, from);
    r.e = std::min(from.exp, to.exp);
    r.whole = fits(from.digits, from.exp - r.e, r.a) && fits(to.digits, to.exp - r.e, r.b);
    return r;
}

// Value k of n from whole ends, rounded once to the nearest real as
// range_value rounds it, or false where it cannot tell.
//
// The value is x = s / d with whole s and d.  range_value writes the
// quotient to at least 45 significant digits, cut, and strtold rounds that;
// the cut moves the value by less than 10^-44 of it.  For x < 2^64 and
// d < 2^64 a value that is not a midpoint between two neighbouring reals
// lies at least 1 / (d 2^65) of x from every midpoint (the midpoints are
// whole multiples of a power of two at most 2^-65 x times x's own power),
// far more than the cut: both round it alike, and here it is rounded from
// its exact bits.  A midpoint itself (the cut may take it below) is left to
// range_value.
bool whole_range_value(const RangeEnds& r, long k, long n, Real80& value) {
    if (!r.whole || r.e > 19 || r.e < -19) return false;
    using U128 = unsigned __int128;
    const U128 a = static_cast<U128>(r.a) * static_cast<std::uint64_t>(n - k);
    const U128 b = static_cast<U128>(r.b) * static_cast<std::uint64_t>(k);
    bool neg = r.from.neg;
    U128 s;
    if (r.from.neg == r.to.neg) {
        s = a + b;  // each below 2^95
    } else if (a >= b) {
        s = a - b;
    } else {
        s = b - a;
        neg = r.to.neg;
    }
    if (s == 0) {
        value = 0;
        return true;
    }
    U128 d = static_cast<std::uint64_t>(n);
    for (long i = 0; i < -r.e; ++i) d *= 10;
    for (long i = 0; i < r.e; ++i) {
        if (s > (~U128{0}) / 10) return false;
        s *= 10;
    }
    if (d >> 64) return false;
    if (!quotient_real(s, static_cast<std::uint64_t>(d), value)) return false;
    if (neg) value = -value;
    return true;
}

}  // namespace

bool quotient_real(unsigned __int128 s, std::uint64_t d, Real80& value) {
    using U128 = unsigned __int128;
    if constexpr (std::numeric_limits<Real80>::digits != 64) return false;
    if (s == 0 || d == 0) return false;
    const std::uint64_t d64 = d;
    const U128 q = s / d64;
    if (q >> 64) return false;
    // x 2^128 = w2 2^128 + w1 2^64 + w0 + rest / d, each word below 2^64.
    const U128 r0 = s % d64;
    const U128 t1 = r0 << 64;
    const U128 r1 = t1 % d64;
    const U128 t0 = r1 << 64;
    const auto w2 = static_cast<std::uint64_t>(q), w1 = static_cast<std::uint64_t>(t1 / d64),
               w0 = static_cast<std::uint64_t>(t0 / d64);
    const bool rest = t0 % d64 != 0;
    // The 65 leading bits of the 192-bit number (it has at least 65: x >= 1 / d > 2^-64).
    std::uint64_t top = 0, next = 0, below = 0;
    int shift = 0;  // the leading word's place: top 2^shift
    if (w2 != 0) {
        top = w2, next = w1, below = w0, shift = 128;
    } else if (w1 != 0) {
        top = w1, next = w0, shift = 64;
    } else {
        return false;
    }
    const int z = __builtin_clzll(top);
    const std::uint64_t mant = z == 0 ? top : (top << z) | (next >> (64 - z));
    const std::uint64_t after = next << z;  // the bits below the mantissa
    const bool guard = (after >> 63) != 0;
    const bool sticky = (after << 1) != 0 || below != 0 || rest;
    if (guard && !sticky) return false;  // a midpoint
    std::uint64_t m = mant;
    int exponent = shift - 128 - z;  // x = (mant + fraction) 2^exponent
    if (guard && (sticky || (m & 1) != 0)) {
        if (++m == 0) {
            m = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    value = std::ldexp(static_cast<Real80>(m), exponent);
    return true;
}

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
    const RangeEnds ends = prepared_ends(decimal_of(from_text), decimal_of(to_text));
    const long n = count - 1;
    for (int k = 0; k < count; ++k) {
        Real80 v = 0;
        if (k == 0)
            v = from;
        else if (k == count - 1)
            v = to;
        else if (!whole_range_value(ends, k, n, v))
            v = range_value(ends.from, ends.to, k, n);
        values.push_back(v);
    }
    return values;
}
