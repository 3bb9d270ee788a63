// Stable step sizes of a linear problem y' = Ay: for each eigenvalue lambda
// of A the step sizes h > 0 with h lambda in the region |R(z)| <= 1,
// R(z) = 1 + z + P z^2, and their intersection over all eigenvalues.
//
// |R(h lambda)|^2 - 1 = h c(h) with the cubic
//   c(h) = P^2 m^2 h^3 + 2 P a m h^2 + (m + 2 P (a^2 - b^2)) h + 2 a,
// lambda = a + bi, m = a^2 + b^2.  Every end of an interval is the real
// nearest to the true root of c.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/runtime.h"

struct Eigenvalue {
    Real80 re = 0, im = 0;
};

// A closed interval of step sizes; hi is infinite when every larger h is
// stable too (lambda = 0).  An interval that starts at 0 stands for the small
// steps 0 < h <= hi.
struct StepInterval {
    Real80 lo = 0, hi = 0;
};

// The stable step sizes of one eigenvalue, in increasing order.  An end
// beyond the largest real is the run-time error of an overflow.
std::vector<StepInterval> stable_steps(Real80 p, Eigenvalue lambda);

// The steps in both a and b, of closed intervals in increasing order that do
// not overlap (lo and hi of any real type); a single point is kept only where
// it is a step h > 0.
template <class Interval>
std::vector<Interval> intersect_intervals(const std::vector<Interval>& a, const std::vector<Interval>& b) {
    std::vector<Interval> out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto lo = std::max(a[i].lo, b[j].lo), hi = std::min(a[i].hi, b[j].hi);
        if (lo < hi || (lo == hi && lo > 0)) out.push_back({lo, hi});
        if (a[i].hi < b[j].hi)
            ++i;
        else
            ++j;
    }
    return out;
}

// The steps stable in both a and b.
inline std::vector<StepInterval> intersect_steps(const std::vector<StepInterval>& a,
                                                 const std::vector<StepInterval>& b) {
    return intersect_intervals(a, b);
}

// The steps of every eigenvalue and those stable for all of them (every
// h > 0 when there is no eigenvalue).
struct StepsOfAll {
    std::vector<std::vector<StepInterval>> each;  // in the order of the eigenvalues
    std::vector<StepInterval> all;
};
StepsOfAll stable_steps_of_all(Real80 p, const std::vector<Eigenvalue>& lambdas);

// The largest h for which every step 0 < h' <= h is stable in steps: the end
// of an interval that starts at 0; 0 when small steps are not stable, and
// infinite when every h is.
Real80 largest_stable_step(const std::vector<StepInterval>& steps);
