#include "core/realfmt.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/decimal.h"

namespace {

void check_finite(Real80 x) {
    if (std::isnan(x)) run_error(rt_fp_invalid, "format_real");
    if (std::isinf(x)) run_error(rt_fp_overflow, "format_real");
}

}  // namespace

std::string real_fixed_text(Real80 x) {
    check_finite(x);
    return decimal_fixed_text(x, 7);
}

std::string real_exponent_text(Real80 x) {
    check_finite(x);
    return decimal_exponent_text(x, 4);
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

namespace {

// ---------------------------------------------------------------------------
// The decimal digits of an 80-bit real from its exact value, for the
// magnitudes the numeric outputs mostly write (1e-30 to 1e22); printf and
// strtold do the rest.  v = M 2^E with a 64-bit M: A = 2 M 10^k and
// B = 10^k are whole numbers, v 10^k = A / 2^s and half a unit of the last
// place is B / 2^s (s = 1 - E), so that a decimal candidate C 10^-k reads
// back to v when |C 2^s - A| < B (<= B for an even M: the tie goes to it).
struct U256 {
    std::uint64_t w[4] = {0, 0, 0, 0};  // least significant first
};

[[maybe_unused]] void mul_small(U256& x, std::uint64_t m) {
    unsigned __int128 carry = 0;
    for (std::uint64_t& w : x.w) {
        const unsigned __int128 t = static_cast<unsigned __int128>(w) * m + carry;
        w = static_cast<std::uint64_t>(t);
        carry = t >> 64;
    }
}

U256 shifted_left(U256 x, int s) {
    U256 r;
    const int words = s / 64, bits = s % 64;
    for (int i = 3; i >= 0; --i) {
        const int from = i - words;
        if (from < 0) continue;
        std::uint64_t v = x.w[from] << bits;
        if (bits != 0 && from > 0) v |= x.w[from - 1] >> (64 - bits);
        r.w[i] = v;
    }
    return r;
}

// x >> s as a 128-bit number (the caller knows it fits) and x's low s bits.
[[maybe_unused]] unsigned __int128 shifted_right(const U256& x, int s, U256& low) {
    U256 r;
    const int words = s / 64, bits = s % 64;
    for (int i = 0; i < 4; ++i) {
        const int from = i + words;
        if (from > 3) continue;
        std::uint64_t v = x.w[from] >> bits;
        if (bits != 0 && from < 3) v |= x.w[from + 1] << (64 - bits);
        r.w[i] = v;
    }
    low = x;
    for (int i = 0; i < 4; ++i) {
        if (i > words || (i == words && bits == 0))
            low.w[i] = 0;
        else if (i == words)
            low.w[i] &= (std::uint64_t{1} << bits) - 1;
    }
    return (static_cast<unsigned __int128>(r.w[1]) << 64) | r.w[0];
}

int compare(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

U256 minus(const U256& a, const U256& b) {  // a >= b
    U256 r;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t t = a.w[i] - b.w[i];
        const std::uint64_t t2 = t - borrow;
        borrow = (a.w[i] < b.w[i]) || (t < borrow) ? 1 : 0;
        r.w[i] = t2;
    }
    return r;
}

[[maybe_unused]] bool is_zero(const U256& x) {
    return (x.w[0] | x.w[1] | x.w[2] | x.w[3]) == 0;
}

U256 wide_of(unsigned __int128 v) {
    U256 r;
    r.w[0] = static_cast<std::uint64_t>(v);
    r.w[1] = static_cast<std::uint64_t>(v >> 64);
    return r;
}

constexpr int most_digits = 24;

struct ExactDigits {
    char digit[most_digits + 1];      // of floor(|v| 10^k), most significant first
    int count = 0;                    // 23 or 24
    int exponent = 0;                 // of the first digit: |v| = 0.d... 10^(exponent + 1)
    bool sticky = false;              // |v| 10^k is not a whole number
    std::uint64_t low = 0, high = 0;  // floor(|v| 10^k) = high 10^16 + low, low < 10^16
    unsigned __int128 half_unit = 0;  // floor(B / 2^s)
    U256 a, b, fraction;              // A or A 2^-s, B likewise, A mod 2^s
    int shift = 0;                    // s, or 0 when E >= 1
    bool even = false, power_of_two = false;
};

struct Powers10 {
    unsigned __int128 v[most_digits + 2];
    constexpr Powers10() : v() {
        v[0] = 1;
        for (int i = 1; i < most_digits + 2; ++i) v[i] = v[i - 1] * 10;
    }
};
constexpr Powers10 powers10;

constexpr unsigned __int128 power10(int n) {
    return powers10.v[n];
}

// The two digits of 0 to 99.
struct DigitPairs {
    char v[200];
    constexpr DigitPairs() : v() {
        for (int i = 0; i < 100; ++i) {
            v[2 * i] = static_cast<char>('0' + i / 10);
            v[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs digit_pairs;

// The 16 digits of n < 10^16, most significant first, zeros in front.
void sixteen_digits(std::uint64_t n, char* out) {
    for (int i = 14; i >= 0; i -= 2) {
        const std::uint64_t pair = n % 100;
        n /= 100;
        std::memcpy(out + i, digit_pairs.v + 2 * pair, 2);
    }
}

// The digits of 0 < n < 10^8, most significant first; their count.
int few_digits(std::uint64_t n, char* out) {
    char buf[16];
    sixteen_digits(n, buf);
    int first = 0;
    while (first < 15 && buf[first] == '0') ++first;
    std::memcpy(out, buf + first, static_cast<std::size_t>(16 - first));
    return 16 - first;
}

bool exact_digits(Real80 v, ExactDigits& d) {
    if constexpr (std::numeric_limits<Real80>::digits != 64 || std::numeric_limits<Real80>::radix != 2) {
        return false;
    } else {
        // The real's own bits: 64 bits of mantissa, 15 of biased exponent.
        std::uint64_t mant = 0;
        std::uint16_t top = 0;
        std::memcpy(&mant, &v, 8);
        std::memcpy(&top, reinterpret_cast<const char*>(&v) + 8, 2);
        const int e2 = (top & 0x7fff) - 16382;  // |v| = mant 2^(e2 - 64), mant >= 2^63
        if (e2 < -99 || e2 > 72 || (mant >> 63) == 0) return false;
        const int E = e2 - 64;
        // The estimate of the decimal exponent is the true one or one less
        // (log10(2) rounded down, by whole numbers).
        const int x0 = ((e2 - 1) * 78913 - ((e2 - 1) < 0 ? 262143 : 0)) / 262144;
        const int k = most_digits - 2 - x0;
        // B = 10^k from the table, A = 2 M 10^k.
        static const std::vector<U256> tens = [] {
            std::vector<U256> t(most_digits + 40);
            t[0] = wide_of(1);
            for (std::size_t i = 1; i < t.size(); ++i) {
                t[i] = t[i - 1];
                mul_small(t[i], 10);
            }
            return t;
        }();
        if (k < 0 || static_cast<std::size_t>(k) >= tens.size()) return false;
        U256 b = tens[static_cast<std::size_t>(k)];
        U256 a = b;
        mul_small(a, mant);
        a = shifted_left(a, 1);
        int s = 1 - E;
        if (s <= 0) {
            a = shifted_left(a, -s);
            b = shifted_left(b, -s);
            s = 0;
        }
        U256 fraction, unused;
        const unsigned __int128 whole = shifted_right(a, s, fraction);
        d.half_unit = shifted_right(b, s, unused);
        d.a = a;
        d.b = b;
        d.fraction = fraction;
        d.shift = s;
        d.sticky = !is_zero(fraction);
        d.even = (mant & 1) == 0;
        d.power_of_two = mant == (std::uint64_t{1} << 63);
        // The digits: one division into 16 low digits and the high ones,
        // then two digits at a time.
        constexpr std::uint64_t half = 10000000000000000ull;  // 10^16
        const auto low = static_cast<std::uint64_t>(whole % half),
                   high = static_cast<std::uint64_t>(whole / half);
        d.low = low;
        d.high = high;
        if (high == 0 || high >= 100000000) return false;  // 23 or 24 digits: 7 or 8 of them high
        const int n = few_digits(high, d.digit) + 16;
        if (n < most_digits - 1 || n > most_digits) return false;
        sixteen_digits(low, d.digit + n - 16);
        d.count = n;
        d.exponent = n - 1 - k;
        return true;
    }
}

// The number of the last m digits.
unsigned __int128 tail_of(const ExactDigits& d, int m) {
    constexpr std::uint64_t sixteen = 10000000000000000ull;
    if (m <= 16) return d.low % static_cast<std::uint64_t>(power10(m));
    return static_cast<unsigned __int128>(d.high % static_cast<std::uint64_t>(power10(m - 16))) * sixteen +
           d.low;
}

// Rounds the digits to n significant ones, half to even on an exact tie:
// whether it rounds up, and the change of the value in units of the last of
// all the digits (-tail, or 10^m - tail).
bool rounds_up(const ExactDigits& d, int n, unsigned __int128& change) {
    const int m = d.count - n;
    const unsigned __int128 tail = tail_of(d, m), unit = power10(m), half = unit / 2;
    const bool odd = ((d.digit[n - 1] - '0') & 1) != 0;
    const bool up = tail > half || (tail == half && (d.sticky || odd));
    change = up ? unit - tail : tail;
    return up;
}

// Whether the digits rounded to n read back to v.
bool reads_back(const ExactDigits& d, int n) {
    unsigned __int128 change = 0;
    const bool up = rounds_up(d, n, change);
    // The candidate minus v, in units of the last digit: up: change - frac,
    // down: -(change + frac), with frac in [0, 1).
    const unsigned __int128 bound = d.half_unit;
    if (change > bound + 2) return false;
    if (!d.power_of_two && change + 2 <= bound) return true;
    // Exactly: |change 2^s -+ fraction| against B (B / 2 below a power of two).
    U256 c = shifted_left(wide_of(change), d.shift);
    U256 diff;
    bool below;  // the candidate lies below v
    if (up) {
        below = compare(c, d.fraction) < 0;
        diff = below ? minus(d.fraction, c) : minus(c, d.fraction);
    } else {
        below = true;
        diff = c;
        std::uint64_t carry = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned __int128 t = static_cast<unsigned __int128>(diff.w[i]) + d.fraction.w[i] + carry;
            diff.w[i] = static_cast<std::uint64_t>(t);
            carry = static_cast<std::uint64_t>(t >> 64);
        }
    }
    U256 limit = d.b;
    if (below && d.power_of_two) diff = shifted_left(diff, 1);
    const int cmp = compare(diff, limit);
    return cmp < 0 || (cmp == 0 && d.even);
}

// Appends the text printf's %.nLg gives for digits rounded to n (the digits
// already rounded: n of them, trailing zeros allowed), with the decimal
// exponent x.
void append_g_text(std::string& out, bool negative, const char* digits, int n, int x, bool whole_out) {
    int used = n;
    while (used > 1 && digits[used - 1] == '0') --used;
    char r[64];
    char* w = r;
    if (negative) *w++ = '-';
    auto put = [&w](const char* from, int count) {
        std::memcpy(w, from, static_cast<std::size_t>(count));
        w += count;
    };
    if (x >= -4 && x < n) {
        if (x >= 0) {
            for (int i = 0; i <= x; ++i) *w++ = i < used ? digits[i] : '0';
            if (used > x + 1) {
                *w++ = '.';
                put(digits + x + 1, used - x - 1);
            }
        } else {
            *w++ = '0';
            *w++ = '.';
            for (int i = 0; i < -x - 1; ++i) *w++ = '0';
            put(digits, used);
        }
    } else if (whole_out && x >= 0 && x < 21) {
        put(digits, used);
        for (int i = used; i < x + 1; ++i) *w++ = '0';
    } else {
        *w++ = digits[0];
        if (used > 1) {
            *w++ = '.';
            put(digits + 1, used - 1);
        }
        *w++ = 'e';
        *w++ = x < 0 ? '-' : '+';
        const int e = x < 0 ? -x : x;  // at most a few thousand
        char ed[16];
        const int len = few_digits(static_cast<std::uint64_t>(e), ed);
        if (len < 2) *w++ = '0';
        put(ed, len);
    }
    out.append(r, static_cast<std::size_t>(w - r));
}

// Appends the text of the digits rounded to n, as %.nLg writes it.
void append_rounded_text(std::string& text, bool negative, const ExactDigits& d, int n, bool whole_out) {
    char out[most_digits + 2];
    unsigned __int128 change = 0;
    const bool up = rounds_up(d, n, change);
    std::memcpy(out, d.digit, static_cast<std::size_t>(n));
    int x = d.exponent;
    if (up) {
        int i = n - 1;
        while (i >= 0 && out[i] == '9') out[i--] = '0';
        if (i >= 0) {
            ++out[i];
        } else {
            out[0] = '1';  // 9.99... up to 10.0...
            ++x;
        }
    }
    append_g_text(text, negative, out, n, x, whole_out);
}

std::string printf_shortest(Real80 v) {
    // The first length that reads back to v; 21 digits always do.
    char buf[64];
    for (int digits = 1; digits < 21; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*Lg", digits, v);
        if (std::strtold(buf, nullptr) != v) continue;
        return written_out(buf, v < 0);
    }
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return buf;
}

}  // namespace

std::string written_out(const std::string& g_text, bool negative) {
    const std::size_t e = g_text.find('e');
    if (e == std::string::npos) return g_text;
    const int places = std::atoi(g_text.c_str() + e + 1);
    if (places < 0 || places >= 21) return g_text;
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < e; ++i)
        if (g_text[i] >= '0' && g_text[i] <= '9') out += g_text[i];
    out.resize((negative ? 1 : 0) + static_cast<std::size_t>(places) + 1, '0');
    return out;
}

void append_number_text(std::string& out, Real80 v) {
    if (std::isnan(v)) run_error(rt_fp_invalid, "number_text");
    if (std::isinf(v)) run_error(rt_fp_overflow, "number_text");
    if (v == 0) {
        out += '0';
        return;
    }
    ExactDigits d;
    if (exact_digits(v, d)) {
        append_rounded_text(out, v < 0, d, 21, false);
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    out += buf;
}

std::string number_text(Real80 v) {
    std::string r;
    append_number_text(r, v);
    return r;
}

void append_shortest_real_text(std::string& out, Real80 v) {
    if (!std::isfinite(v)) {
        append_number_text(out, v);  // its run-time error
        return;
    }
    if (v == 0) {
        out += '0';
        return;
    }
    ExactDigits d;
    if (!exact_digits(v, d)) {
        out += printf_shortest(v);
        return;
    }
    int n = 1;
    if (d.power_of_two) {
        // Below a power of two the reals lie twice as close: a rounding to
        // more digits may fall there and miss, so every length is tried.
        while (n < 21 && !reads_back(d, n)) ++n;
    } else {
        // Elsewhere the reals that read back lie evenly round v, and a
        // rounding to more digits is never farther from v: the lengths that
        // read back are all those from the first, found by halving 1..21.
        int hi = 21;  // 21 digits always stand for v
        while (n < hi) {
            const int mid = (n + hi) / 2;
            if (reads_back(d, mid))
                hi = mid;
            else
                n = mid + 1;
        }
    }
    append_rounded_text(out, v < 0, d, n, n < 21);
}

std::string shortest_real_text(Real80 v) {
    std::string r;
    append_shortest_real_text(r, v);
    return r;
}
