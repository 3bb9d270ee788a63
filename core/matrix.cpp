/*
 * Turns text into a square complex matrix and finds its eigenvalues. The parser cuts the text into
 * lines and words, reads each word as a real, an imaginary or a full complex entry, and fills the
 * matrix once all rows have passed their checks. A number's digits are scanned first and valued
 * afterwards, by a whole-number quotient where they are short enough and by strtold elsewhere. The
 * eigenvalue step takes a finished matrix, picks a real or a complex solver by its entries, and
 * sorts the result.
 */
#include "core/matrix.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/decimal_range.h"
#include "platform/messages.h"

namespace {

// An index past the end counts as no digit, so the scanners can look ahead without a bounds check
// of their own.
bool digit_at(const std::string& s, std::size_t k) {
    return k < s.size() && s[k] >= '0' && s[k] <= '9';
}

// An unsigned decimal number at i (digits, a point, an exponent): its text.
bool scan_unsigned(const std::string& s, std::size_t& i, std::string& out) {
    const std::size_t start = i;
    bool any = false;
    while (digit_at(s, i)) ++i, any = true;
    if (i < s.size() && s[i] == '.') {
        // A point is followed by digits, as in P: "3." is no number, ".5" is.
        if (!digit_at(s, i + 1)) {
            i = start;
            return false;
        }
        ++i;
        while (digit_at(s, i)) ++i, any = true;
    }
    // With i back at the start, the caller can still find the unit there: this is how "-i" gets
    // its empty digits.
    if (!any) {
        i = start;
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // i stays on the 'e' here. That is neither the end of the word nor an imaginary unit, so
        // parse_matrix_entry refuses "1e" and "1ei".
        if (!digit_at(s, j)) return false;
        while (digit_at(s, j)) ++j;
        i = j;
    }
    out = s.substr(start, i - start);
    return true;
}

// The value of a number scan_unsigned took, as strtold reads it, from its
// digits when they are at most 19 and its value lies between 10^-19 and
// 2^64 (quotient_real); false where strtold is to read it.
bool exact_decimal(const std::string& t, Real80& v) {
    std::uint64_t n = 0;
    int digits = 0;   // significant digits taken into n
    long places = 0;  // of n's last digit: the value is n 10^places
    std::size_t i = 0;
    bool fraction = false;
    for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
        if (t[i] == '.') {
            fraction = true;
            continue;
        }
        // Leading zeros use up none of the 19 digits, but those behind the point still move the
        // place: "0.0025" gives n = 25, places = -4.
        if (n == 0 && t[i] == '0') {
            if (fraction) --places;
            continue;
        }
        // Nineteen digits stay below 10^19, which fits in 64 bits, so n cannot overflow.
        if (++digits > 19) return false;
        n = n * 10 + static_cast<unsigned>(t[i] - '0');
        if (fraction) --places;
    }
    if (i < t.size()) {
        ++i;
        const bool minus = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        long e = 0;
        for (; i < t.size(); ++i) {
            e = e * 10 + (t[i] - '0');
            // Stops before e can overflow; strtold then reads the text.
            if (e > 100000) return false;
        }
        // "1.5e3" has n = 15 and places = -1 + 3 = 2, hence 1500 / 1.
        places += minus ? -e : e;
    }
    if (n == 0) {
        v = 0;
        return true;
    }
    // Within these bounds d is at most 10^19 < 2^64 and s stays below 10^38 < 2^128, so neither
    // product overflows.
    if (places < -19 || places > 19) return false;
    unsigned __int128 s = n;
    std::uint64_t d = 1;
    for (long k = 0; k < places; ++k) s *= 10;
    for (long k = 0; k < -places; ++k) d *= 10;
    Real80 r = 0;
    if (!quotient_real(s, d, r)) return false;
    v = r;
    return true;
}

// sign and digits as a finite real; no digits is 1 (the "i" of "-i").
bool real_of(char sign, const std::string& digits, Real80& v) {
    if (digits.empty())
        v = 1;
    else if (!exact_decimal(digits, v))
        v = std::strtold(digits.c_str(), nullptr);
    // strtold gives infinity for a number too large, such as 1e99999; the entry is then refused.
    if (!std::isfinite(v)) return false;
    if (sign == '-') v = -v;
    return true;
}

bool is_imaginary_unit(char c) {
    return c == 'i' || c == 'j';
}

}  // namespace

// Three shapes are told apart by what follows the first number: the end, a unit that ends the
// word, or a second sign. "-1+3i" gives '-' and "1", then '+' and "3", with the unit last. value
// is written on success only.
bool parse_matrix_entry(const std::string& s, Complex80& value) {
    std::size_t i = 0;
    char sign1 = '+', sign2 = '+';
    std::string n1, n2;
    Real80 re = 0, im = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign1 = s[i++];
    const bool has1 = scan_unsigned(s, i, n1);
    bool ok = false;
    if (i == s.size()) {
        ok = has1 && real_of(sign1, n1, re);
    } else if (is_imaginary_unit(s[i]) && i + 1 == s.size()) {
        ok = real_of(sign1, n1, im);
    } else if (has1 && (s[i] == '+' || s[i] == '-')) {
        sign2 = s[i++];
        // The result is not needed: no digits stand for 1, as in "2-i", and after a malformed
        // number i is not on a final unit, so the next test fails.
        scan_unsigned(s, i, n2);
        ok = i + 1 == s.size() && is_imaginary_unit(s[i]) && real_of(sign1, n1, re) && real_of(sign2, n2, im);
    }
    if (ok) value = Complex80(re, im);
    return ok;
}

bool parse_matrix(const std::string& text, const std::string& source, SquareMatrix& m, std::string& error) {
    m = SquareMatrix{};
    std::vector<std::vector<Complex80>> rows;
    std::vector<int> line_of_row;
    std::size_t start = 0;
    int line_number = 0;
    // With <= a last line without a newline is read, and empty text passes through once and ends
    // at the error for no rows.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::vector<Complex80> row;
        std::size_t i = 0;
        for (;;) {
            // Any run of separators counts as one, so "1,,2" is two entries; '\r' is among them
            // for lines that end in CR LF.
            while (i < line.size() &&
                   (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == ','))
                ++i;
            if (i >= line.size()) break;
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != ',')
                ++j;
            const std::string word = line.substr(i, j - i);
            Complex80 v;
            if (!parse_matrix_entry(word, v)) {
                const std::string shown = word.size() > 40 ? word.substr(0, 40) + "..." : word;
                // The column reported is the entry's number in its row, counted from 1, not a
                // character position.
                error =
                    tr("%s:%s: zly element macierzy \"%s\" w kolumnie %s (elementy zapisuje sie jako -2, "
                       "0.5, 4i lub -1+3i, oddzielone odstepami)",
                       {source, std::to_string(line_number), shown, std::to_string(row.size() + 1)});
                return false;
            }
            row.push_back(v);
            i = j;
        }
        // Blank and comment lines add no row but have been counted, so messages name the line of
        // the source text.
        if (row.empty()) continue;
        if (!rows.empty() && row.size() != rows[0].size()) {
            error =
                tr("%s:%s: ten wiersz ma %s elementow, pierwszy wiersz %s (kazdy wiersz macierzy ma "
                   "tyle samo elementow)",
                   {source, std::to_string(line_number), std::to_string(row.size()),
                    std::to_string(rows[0].size())});
            return false;
        }
        if (rows.size() >= static_cast<std::size_t>(matrix_size_limit)) {
            error = tr("%s: macierz ma wiecej niz %s wierszy", {source, std::to_string(matrix_size_limit)});
            return false;
        }
        rows.push_back(std::move(row));
        line_of_row.push_back(line_number);
    }
    if (rows.empty()) {
        error = tr("%s: brak macierzy (jeden wiersz w linii, elementy oddzielone odstepami)", {source});
        return false;
    }
    if (rows.size() != rows[0].size()) {
        error = tr("%s: macierz nie jest kwadratowa: wierszy %s, elementow w wierszu %s",
                   {source, std::to_string(rows.size()), std::to_string(rows[0].size())});
        return false;
    }
    // Reached after every check, so a failed parse leaves m empty.
    m.n = static_cast<int>(rows.size());
    for (const auto& row : rows) m.entries.insert(m.entries.end(), row.begin(), row.end());
    return true;
}

bool matrix_eigenvalues(const SquareMatrix& m, std::vector<Complex80>& out, std::string& error) {
    out.clear();
    // SquareMatrix::at checks no bounds, so n and the number of entries must agree before the
    // copies below.
    if (m.n <= 0 || m.entries.size() != static_cast<std::size_t>(m.n) * static_cast<std::size_t>(m.n)) {
        error = tr("macierz jest pusta lub nie jest kwadratowa");
        return false;
    }
    bool real = true;
    for (const Complex80& v : m.entries) {
        if (!std::isfinite(v.real()) || !std::isfinite(v.imag())) {
            error = tr("macierz ma element, ktory nie jest skonczony");
            return false;
        }
        // A single entry with a nonzero imaginary part sends the whole matrix to the complex
        // solver.
        real = real && v.imag() == 0;
    }
    using RealMatrix = Eigen::Matrix<Real80, Eigen::Dynamic, Eigen::Dynamic>;
    using ComplexMatrix = Eigen::Matrix<Complex80, Eigen::Dynamic, Eigen::Dynamic>;
    bool converged = false;
    if (real) {
        RealMatrix a(m.n, m.n);
        for (int r = 0; r < m.n; ++r)
            for (int c = 0; c < m.n; ++c) a(r, c) = m.at(r, c).real();
        // The false asks for eigenvalues without eigenvectors.
        Eigen::EigenSolver<RealMatrix> solver(a, false);
        converged = solver.info() == Eigen::Success;
        if (converged)
            for (int k = 0; k < m.n; ++k) out.push_back(solver.eigenvalues()(k));
    } else {
        ComplexMatrix a(m.n, m.n);
        for (int r = 0; r < m.n; ++r)
            for (int c = 0; c < m.n; ++c) a(r, c) = m.at(r, c);
        Eigen::ComplexEigenSolver<ComplexMatrix> solver(a, false);
        converged = solver.info() == Eigen::Success;
        if (converged)
            for (int k = 0; k < m.n; ++k) out.push_back(solver.eigenvalues()(k));
    }
    if (!converged) {
        out.clear();
        error = tr("nie mozna znalezc wartosci wlasnych macierzy (iteracja nie jest zbiezna)");
        return false;
    }
    // In a fixed order: by real part, then by imaginary part.
    std::sort(out.begin(), out.end(), [](const Complex80& a, const Complex80& b) {
        // Conjugates with equal real parts are ordered by the second key: -1-3i comes before
        // -1+3i, and both before 2.
        return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
    });
    return true;
}
