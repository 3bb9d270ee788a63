// Stable step sizes of a linear problem y' = Ay: for each eigenvalue lambda
// of A the step sizes h > 0 with h lambda in the region |R(z)| <= 1,
// R(z) = 1 + z + P z^2, and their intersection over all eigenvalues.
//
// |R(h lambda)|^2 - 1 = h c(h) with the cubic
//   c(h) = P^2 m^2 h^3 + 2 P a m h^2 + (m + 2 P (a^2 - b^2)) h + 2 a,
// lambda = a + bi, m = a^2 + b^2.  Its roots are found by bisection on the
// sign of c, which is evaluated in twice the 80-bit precision from the
// exact inputs, so that every end of an interval is the 80-bit value next
// to the true root.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "batch/options.h"
#include "platform/runtime.h"

struct Eigenvalue {
    Real80 re = 0, im = 0;
};

// Reads an eigenvalue written -2, -1+3i, -1-3i, 4i, -i, 2.5e-3-1e2i.
bool parse_eigenvalue(const std::string& text, Eigenvalue& e, std::string& error);

// Reads an eigenvalue file: one eigenvalue per line, as above or as two
// columns re and im; "#" starts a comment; blank lines are skipped.  The
// message of a bad line names the file and the line number.
bool read_eigenvalue_file(const std::string& path, std::vector<Eigenvalue>& out, std::string& error);

// A closed interval of step sizes; hi is infinite when every larger h is
// stable too (lambda = 0).
struct StepInterval {
    Real80 lo = 0, hi = 0;
};

// The stable step sizes of one eigenvalue, in increasing order.  An interval
// that starts at 0 stands for the small steps 0 < h <= hi.
std::vector<StepInterval> stable_steps(Real80 p, Eigenvalue lambda);

// The steps stable in both a and b.
std::vector<StepInterval> intersect_steps(const std::vector<StepInterval>& a,
                                          const std::vector<StepInterval>& b);

// The outputs of --steps: lines of text, or one JSON object
// {"p":...,"eigenvalues":[{"re":...,"im":...,"intervals":[[lo,hi],...]},...],"all":[[lo,hi],...]}.
std::string steps_text(Real80 p, const std::vector<Eigenvalue>& lambdas);
std::string steps_json(Real80 p, const std::vector<Eigenvalue>& lambdas);

// --steps; the exit status.
int run_steps_task(const CommandLine& cl);
