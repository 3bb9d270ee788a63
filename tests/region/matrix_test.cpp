// Matrices written as text and their eigenvalues.
#include "core/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/language.h"

namespace {

// Checks matrix parsing and eigenvalue computation, from text to numbers. Text goes through
// parse_matrix into a SquareMatrix and from there to matrix_eigenvalues; the two helpers chain
// these steps and report a failure with the parser's or solver's own message. Single entries and
// refused matrices are tested on the parsing functions directly, since there a false return is the
// expected result.
SquareMatrix matrix_of(const std::string& text) {
    SquareMatrix m;
    std::string error;
    EXPECT_TRUE(parse_matrix(text, "m.txt", m, error)) << error;
    return m;
}

// A failed EXPECT_TRUE does not stop the test, so the vector may come back short; callers that
// read several values assert its size first.
std::vector<Complex80> eigenvalues_of(const std::string& text) {
    std::vector<Complex80> out;
    std::string error;
    EXPECT_TRUE(matrix_eigenvalues(matrix_of(text), out, error)) << error;
    return out;
}

}  // namespace

TEST(Matrix, EntriesAreRealOrComplexInTheirUsualForms) {
    struct Case {
        const char* text;
        Real80 re, im;
    } cases[] = {{"-2", -2, 0},    {"2.5e-3", 2.5e-3L, 0},     {"4i", 0, 4},     {"-i", 0, -1},
                 {"-1+3i", -1, 3}, {"1.5-2e-1j", 1.5L, -0.2L}, {"+.5", 0.5L, 0}, {"0", 0, 0}};
    for (const Case& c : cases) {
        Complex80 v;
        ASSERT_TRUE(parse_matrix_entry(c.text, v)) << c.text;
        // Compared exactly: "2.5e-3" must give the very Real80 that the compiler makes of 2.5e-3L.
        EXPECT_EQ(v.real(), c.re) << c.text;
        EXPECT_EQ(v.imag(), c.im) << c.text;
    }
    // A point needs digits after it, so "3." fails although "+.5" passes; "1+2" fails because its
    // second term lacks the i or j.
    for (const char* bad :
         {"", "-", "1+", "1+2", "i2", "1e", "1..2", "nan", "inf", "1e99999", "2x", "3.", "-1+3.i"}) {
        Complex80 v;
        EXPECT_FALSE(parse_matrix_entry(bad, v)) << bad;
    }
}

TEST(Matrix, EigenvaluesOfKnownMatrices) {
    // The heat equation's second difference with 3 interior points and
    // spacing 1: -2 + 2 cos(k pi / 4), k = 1..3.
    std::vector<Complex80> heat = eigenvalues_of("-2 1 0\n1 -2 1\n0 1 -2\n");
    ASSERT_EQ(heat.size(), 3u);
    const Real80 pi = 3.14159265358979323846264338327950288L;
    for (int k = 1; k <= 3; ++k) {
        const Real80 want = -2 + 2 * std::cos(k * pi / 4);
        // The values are expected in ascending order while the cosine falls with k: k = 3 gives
        // about -3.414 at index 0, k = 1 about -0.586 at index 2.
        EXPECT_NEAR(static_cast<double>(heat[static_cast<std::size_t>(3 - k)].real()),
                    static_cast<double>(want), 1e-15);
        EXPECT_EQ(heat[static_cast<std::size_t>(3 - k)].imag(), 0);
    }
    // A damped oscillator y'' + 2 y' + 10 y = 0: -1 +- 3i, a conjugate pair.
    std::vector<Complex80> osc = eigenvalues_of("# y' = A y\n0, 1\n-10, -2  # damping\n\n");
    ASSERT_EQ(osc.size(), 2u);
    EXPECT_NEAR(static_cast<double>(osc[0].real()), -1, 1e-15);
    // Of the conjugate pair, the value with the negative imaginary part is expected first.
    EXPECT_NEAR(static_cast<double>(osc[0].imag()), -3, 1e-15);
    EXPECT_EQ(osc[0], std::conj(osc[1]));
    // A complex triangular matrix: its diagonal.
    std::vector<Complex80> tri = eigenvalues_of("-1+2i 5\n0 -3i\n");
    ASSERT_EQ(tri.size(), 2u);
    EXPECT_NEAR(static_cast<double>(std::abs(tri[0] - Complex80(-1, 2))), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(std::abs(tri[1] - Complex80(0, -3))), 0, 1e-15);
    // A 1x1 matrix is its eigenvalue.
    EXPECT_EQ(eigenvalues_of("-7.25")[0], Complex80(-7.25L, 0));
}

TEST(Matrix, MalformedAndNonSquareMatricesAreRefusedWithTheirPlace) {
    const ScopedLanguage english("en");  // its messages in English
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 2\n3 4\n5 6\n", "m.txt: the matrix is not square: 3 rows of 2 entries"},
        {"1 2 3\n4 5\n", "m.txt:2: this row has 2 entries, the first row 3"},
        {"1 2\n3 x\n", "m.txt:2: bad matrix entry \"x\" in column 2"},
        {"# nothing\n\n", "m.txt: no matrix"},
        {"", "m.txt: no matrix"},
    };
    for (const Case& c : cases) {
        SquareMatrix m;
        std::string error;
        EXPECT_FALSE(parse_matrix(c.text, "m.txt", m, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string big;
    // The <= makes one row more than the limit. These one-entry rows are not square either, yet
    // the row limit must be what the message names.
    for (int r = 0; r <= matrix_size_limit; ++r) big += "1\n";
    SquareMatrix m;
    std::string error;
    EXPECT_FALSE(parse_matrix(big, "big", m, error));
    EXPECT_NE(error.find("more than 400 rows"), std::string::npos) << error;
}
