// Square matrices of a linear problem y' = Ay, written as text, and their
// eigenvalues (Eigen, in the 80-bit real): what the step sizes are computed
// from when the user has the matrix and not its spectrum.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "platform/runtime.h"

using Complex80 = std::complex<Real80>;

// A square matrix, row by row: n rows of n entries.
struct SquareMatrix {
    int n = 0;
    std::vector<Complex80> entries;  // n * n, row after row
    const Complex80& at(int row, int col) const { return entries[static_cast<std::size_t>(row * n + col)]; }
};

// The largest matrix taken (its eigenvalues take about a second).
constexpr int matrix_size_limit = 400;

// Reads one entry: -2, 2.5e-3, 4i, -i, -1+3i, 1.5-2e-1i (j for i too); a
// point is followed by digits as in P (.5, not 3.).  The eigenvalues of
// --steps are read the same way.
bool parse_matrix_entry(const std::string& text, Complex80& value);

// Reads a matrix: one row a line, entries separated by blanks or commas;
// "#" starts a comment; blank lines are skipped.  false with a message for
// a bad entry (its row and column), rows of different lengths or a matrix
// that is not square; source names the text in the message (a file name).
bool parse_matrix(const std::string& text, const std::string& source, SquareMatrix& m, std::string& error);

// The eigenvalues of m, each as often as its multiplicity: for a real matrix
// from the real Schur form (complex ones in conjugate pairs), otherwise from
// the complex Schur form.  false with a message when an entry is not finite
// or the iteration does not converge.
bool matrix_eigenvalues(const SquareMatrix& m, std::vector<Complex80>& out, std::string& error);
