// The values a range of P and an eigenvalue's text stand for: each the
// nearest real to the exact decimal value, whichever way the program finds
// it (from the exact bits of a quotient of whole numbers, or through a
// decimal text and strtold).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "batch/steps.h"
#include "core/decimal_range.h"
#include "core/matrix.h"

namespace {

// The digits of a whole number, most significant first.
std::string digits_of(unsigned __int128 v) {
    std::string r;
    do {
        r.insert(r.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return r;
}

// s / d written to 80 significant digits (cut) and read by strtold: the
// nearest real for every quotient that is not midway between two reals
// (their distance from a midpoint is far above the cut for d < 2^64).
Real80 reference_quotient(unsigned __int128 s, std::uint64_t d, int scale) {
    std::string text = digits_of(s / d) + ".";
    unsigned __int128 rest = s % d;
    for (int i = 0; i < 80 && rest != 0; ++i) {
        rest *= 10;
        text += static_cast<char>('0' + static_cast<int>(rest / d));
        rest %= d;
    }
    text += "e" + std::to_string(scale);
    return std::strtold(text.c_str(), nullptr);
}

bool same_bits(Real80 a, Real80 b) {
    return std::memcmp(&a, &b, 10) == 0;
}

}  // namespace

// Value k of a range is (from (n - k) + to k) / n, the ends given as
// decimal texts: a table of ends of every kind (whole, few and many
// decimals, exponents, signs apart, zero), with the reference quotient of
// the same whole numbers.
TEST(RangeValues, AreTheNearestRealsToTheExactQuotients) {
    struct Ends {
        const char* from;
        std::int64_t from_units;  // from = from_units 10^scale
        const char* to;
        std::int64_t to_units;
        int scale;
    };
    const std::vector<Ends> table = {
        {"0", 0, "1", 1, 0},
        {"0.05", 5, "0.6", 60, -2},
        {"-1", -100000, "2.00001", 200001, -5},
        {"-0.03", -3000000, "0.03", 3000000, -8},
        {"3.14159265358979", 314159265358979, "2.718281828", 271828182800000, -14},
        {"1234.56789", 1234567890000000000, "-0.000000123456789", -123456789, -15},
        {"1e-30", 1, "1e-20", 10000000000, -30},  // beyond 19 places: through the decimal text
        {"1e-5", 1, "7.5e-4", 75, -5},
        {"0.1249", 1249, "0.1251", 1251, -4},
        {"-99999999.999999", -99999999999999, "999999999", 999999999000000, -6},
    };
    std::mt19937_64 rng(2312);
    for (const Ends& e : table) {
        for (int count : {3, 56, 1000, 99991}) {
            Real80 from = std::strtold(e.from, nullptr), to = std::strtold(e.to, nullptr);
            const std::vector<Real80> values = decimal_range(e.from, from, e.to, to, count);
            ASSERT_EQ(values.size(), static_cast<std::size_t>(count));
            const auto n = static_cast<std::uint64_t>(count - 1);
            for (int i = 0; i < 200; ++i) {
                const std::uint64_t k = 1 + rng() % (n - 1 == 0 ? 1 : n - 1);
                if (k >= n) continue;
                const __int128 sum = static_cast<__int128>(e.from_units) * static_cast<__int128>(n - k) +
                                     static_cast<__int128>(e.to_units) * static_cast<__int128>(k);
                const auto magnitude = static_cast<unsigned __int128>(sum < 0 ? -sum : sum);
                Real80 want = magnitude == 0 ? 0 : reference_quotient(magnitude, n, e.scale);
                if (sum < 0) want = -want;
                EXPECT_TRUE(same_bits(values[k], want))
                    << e.from << ":" << e.to << ":" << count << " value " << k << ": "
                    << static_cast<double>(values[k]) << " for " << static_cast<double>(want);
            }
        }
    }
    // Midway between two reals: 2^63 + 1/2 goes to the even 2^63, as its
    // exact decimal text does.
    const std::vector<Real80> mid = decimal_range("0", 0, "18446744073709551617", 18446744073709551617.0L, 3);
    EXPECT_TRUE(same_bits(mid[1], 9223372036854775808.0L));
}

// The eigenvalues' numbers: what strtold reads from the same digits, for
// short and long mantissas, exponents and leading zeros.
TEST(EigenvalueNumbers, AreThoseStrtoldReads) {
    std::vector<std::string> texts = {"46.244014",
                                      "0.000001",
                                      "0.5",
                                      ".5",
                                      "1e5",
                                      "2.5E-3",
                                      "18446744073709551615",
                                      "18446744073709551616",
                                      "9223372036854775808.5",
                                      "0.1000000000000000000001",
                                      "123456789012345678901234567890",
                                      "1e-30",
                                      "7e19",
                                      "000000000000000000000012.5",
                                      "0.0000000000000000000000000001"};
    std::mt19937_64 rng(23);
    for (int i = 0; i < 20000; ++i) {
        std::string t = std::to_string(rng() >> (rng() % 64));
        t.insert(rng() % t.size(), ".");
        if (t[0] == '.') t.insert(0, "0");
        if (i % 3 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 50) - 25);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        for (const std::string sign : {"", "-"}) {
            Eigenvalue e;
            std::string error;
            ASSERT_TRUE(parse_eigenvalue(sign + t, e, error)) << t << ": " << error;
            const Real80 want = std::strtold((sign + t).c_str(), nullptr);
            EXPECT_TRUE(same_bits(e.re, want)) << sign + t;
            ASSERT_TRUE(
                parse_eigenvalue("-1" + (sign.empty() ? std::string("+") : sign) + t + "i", e, error));
            EXPECT_TRUE(same_bits(e.im, want)) << sign + t << "i";
        }
    }
}

// An eigenvalue on the command line or in a file and an entry of a matrix
// file are read by one scanner: the same texts taken, to the same values,
// and the same refused ("3." as in P).
TEST(EigenvalueNumbers, ReadAsMatrixEntriesAre) {
    for (const char* t : {"3.", "3.5", ".5", "-.5i", "1.e5", "1e5", "-1+3.i", "-1+3.0i", "2.5e-3-1e2j", "-i",
                          "i", "+", "1..2", "0.", "00012.50", "1e+", "4i", "-0", "1.5-2e-1i"}) {
        Eigenvalue e;
        Complex80 v;
        std::string error;
        const bool as_eigenvalue = parse_eigenvalue(t, e, error);
        ASSERT_EQ(as_eigenvalue, parse_matrix_entry(t, v)) << t;
        if (as_eigenvalue) {
            EXPECT_TRUE(same_bits(e.re, v.real())) << t;
            EXPECT_TRUE(same_bits(e.im, v.imag())) << t;
        }
    }
    Eigenvalue e;
    std::string error;
    EXPECT_FALSE(parse_eigenvalue("3.", e, error));
    EXPECT_NE(error.find("\"3.\""), std::string::npos) << error;
}
