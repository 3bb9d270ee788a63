#include "core/steps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A value carried as an unevaluated sum hi + lo of two 80-bit reals (about
// 128 bits), from the error-free sum and product.
struct Wide {
    Real80 hi = 0, lo = 0;
};

Wide quick_two_sum(Real80 a, Real80 b) {
    const Real80 s = a + b;
    return {s, b - (s - a)};
}

Wide two_sum(Real80 a, Real80 b) {
    const Real80 s = a + b;
    const Real80 bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's product: each factor split into halves of 32 bits, whose
// products are exact (the library's fma on the 80-bit real is done in
// software and costs many times more).
Wide split(Real80 a) {
    const Real80 c = 4294967297.0L * a;  // 2^32 + 1
    const Real80 hi = c - (c - a);
    return {hi, a - hi};
}

Wide two_prod(Real80 a, Real80 b) {
    const Real80 p = a * b;
    const Wide x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Wide operator+(Wide x, Wide y) {
    Wide s = two_sum(x.hi, y.hi);
    return quick_two_sum(s.hi, s.lo + (x.lo + y.lo));
}

Wide operator-(Wide x) {
    return {-x.hi, -x.lo};
}

Wide operator*(Wide x, Wide y) {
    Wide p = two_prod(x.hi, y.hi);
    return quick_two_sum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

Wide wide(Real80 v) {
    return {v, 0};
}

int sign_of(Wide v) {
    const Real80 t = v.hi != 0 ? v.hi : v.lo;
    return t > 0 ? 1 : t < 0 ? -1 : 0;
}

// The cubic c(s) of a normalised eigenvalue alpha + i beta (|alpha|, |beta|
// below 2, the larger at least 1), for the scaled step s = h r.
struct Cubic {
    Real80 p, alpha, beta;
    Wide m, u;  // alpha^2 + beta^2, alpha^2 - beta^2

    Cubic(Real80 p_, Real80 a, Real80 b) : p(p_), alpha(a), beta(b) {
        const Wide a2 = two_prod(a, a), b2 = two_prod(b, b);
        m = a2 + b2;
        u = a2 + -b2;
    }

    // c(s) = m^2 s (P s)^2 + 2 alpha m s (P s) + m s + 2 u (P s) + 2 alpha:
    // every product of numbers that stay in range for any P the field takes.
    Wide at(Real80 s) const {
        const Wide q = two_prod(p, s);
        const Wide ws = wide(s);
        const Wide ms = m * ws;
        return ms * m * q * q + wide(2 * alpha) * ms * q + ms + wide(2) * u * q + wide(2 * alpha);
    }
    int sign(Real80 s) const { return sign_of(at(s)); }
    // The sign of c just above 0.
    int sign_near_zero() const {
        if (alpha != 0) return alpha > 0 ? 1 : -1;
        const int c1 = sign_of(m + wide(2) * u * wide(p));
        return c1 != 0 ? c1 : 1;
    }
    Real80 magnitude(Real80 s) const {
        const Wide v = at(s);
        return std::fabs(v.hi + v.lo);
    }
};

// Positive reals in the order of their bits: the key of 0 is 0, and keys
// halfway between two keys lie halfway in the bits.
using Key = unsigned __int128;
constexpr int key_bias = 20000;

Key key_of(Real80 x) {
    if (x <= 0) return 0;
    int e = 0;
    const Real80 f = std::frexp(x, &e);  // [0.5, 1)
    const auto mant = static_cast<uint64_t>(std::ldexp(f, 64));
    return (static_cast<Key>(e + key_bias) << 63) + (mant - (uint64_t{1} << 63));
}

Real80 value_of(Key k) {
    if (k == 0) return 0;
    const int e = static_cast<int>(k >> 63) - key_bias;
    const uint64_t mant = static_cast<uint64_t>(k & ((Key{1} << 63) - 1)) + (uint64_t{1} << 63);
    return std::ldexp(static_cast<Real80>(mant), e - 64);
}

// The root of c between lo and hi (signs of c opposite and not zero there):
// the one of the two neighbouring 80-bit values around it where |c| is smaller.
Real80 bisect(const Cubic& c, Real80 lo, Real80 hi, int sign_lo) {
    for (;;) {
        const Key klo = key_of(lo), khi = key_of(hi);
        const Real80 mid = value_of(klo + (khi - klo) / 2);
        if (!(mid > lo && mid < hi)) break;
        const int s = c.sign(mid);
        if (s == 0) return mid;
        if (s == sign_lo)
            lo = mid;
        else
            hi = mid;
    }
    if (lo <= 0) return hi;
    return c.magnitude(lo) <= c.magnitude(hi) ? lo : hi;
}

// The stable scaled steps s > 0 of a normalised eigenvalue.
std::vector<StepInterval> stable_scaled(Real80 p, Real80 alpha, Real80 beta) {
    const Cubic c(p, alpha, beta);
    const Real80 m = c.m.hi, u = c.u.hi;
    std::vector<Real80> cuts{0};
    Real80 top;
    if (p == 0) {
        top = 4 * std::fabs(alpha) / m + 1;
    } else {
        // The turning points, in w = P s where the cubic reads
        // m^2 w^3 + 2 alpha m w^2 + (m + 2 P u) w + 2 alpha P.
        const Real80 d = 4 * alpha * alpha - 3 * (m + 2 * p * u);
        if (d >= 0) {
            const Real80 r = std::sqrt(d);
            for (Real80 w : {(-2 * alpha - r) / (3 * m), (-2 * alpha + r) / (3 * m)}) {
                const Real80 s = w / p;
                if (s > 0 && std::isfinite(s)) cuts.push_back(s);
            }
        }
        const Real80 bound = 1 + std::max({std::fabs(2 * alpha / m), std::fabs((m + 2 * p * u) / (m * m)),
                                           std::fabs(2 * alpha * p / (m * m))});
        top = 2 * bound / std::fabs(p);
        if (!std::isfinite(top)) top = LDBL_MAX;
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](Real80 s) { return s >= top; }), cuts.end());
    cuts.push_back(top);
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::vector<int> signs;
    for (Real80 s : cuts) signs.push_back(s == 0 ? c.sign_near_zero() : c.sign(s));
    std::vector<Real80> roots;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        if (signs[i] == 0) roots.push_back(cuts[i]);
        if (i + 1 < cuts.size() && signs[i] * signs[i + 1] < 0)
            roots.push_back(bisect(c, cuts[i], cuts[i + 1], signs[i]));
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());

    // Each gap between roots is stable or not as a whole; beyond the last
    // root c grows without end.
    std::vector<StepInterval> out;
    Real80 from = 0;
    for (Real80 to : roots) {
        // Two points inside the gap, and the sign where |c| is larger: c may
        // touch 0 inside it (the neck of P = 1/8, a double root), and there
        // its sign is rounding.
        const Real80 a = from + (to - from) / 3, b = to - (to - from) / 3;
        const Real80 probe = c.magnitude(a) >= c.magnitude(b) ? a : b;
        if (c.sign(probe) < 0) {
            if (!out.empty() && out.back().hi == from)
                out.back().hi = to;
            else
                out.push_back({from, to});
        }
        from = to;
    }
    return out;
}

}  // namespace

std::vector<StepInterval> stable_steps(Real80 p, Eigenvalue lambda) {
    if (lambda.re == 0 && lambda.im == 0) return {{0, std::numeric_limits<Real80>::infinity()}};
    // lambda = r (alpha + i beta) with r a power of two: exact, and the
    // scaled step s = h r keeps every term of the cubic in range.
    const int k = std::ilogb(std::max(std::fabs(lambda.re), std::fabs(lambda.im)));
    const Real80 alpha = std::ldexp(lambda.re, -k), beta = std::ldexp(lambda.im, -k);
    std::vector<StepInterval> out = stable_scaled(p, alpha, beta);
    for (StepInterval& iv : out) {
        iv.lo = std::ldexp(iv.lo, -k);
        iv.hi = std::ldexp(iv.hi, -k);
        if (!std::isfinite(iv.hi)) run_error(rt_fp_overflow, "stable_steps");
    }
    return out;
}

std::vector<StepInterval> intersect_steps(const std::vector<StepInterval>& a,
                                          const std::vector<StepInterval>& b) {
    std::vector<StepInterval> out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const Real80 lo = std::max(a[i].lo, b[j].lo), hi = std::min(a[i].hi, b[j].hi);
        if (lo < hi || (lo == hi && lo > 0)) out.push_back({lo, hi});
        if (a[i].hi < b[j].hi)
            ++i;
        else
            ++j;
    }
    return out;
}

StepsOfAll stable_steps_of_all(Real80 p, const std::vector<Eigenvalue>& lambdas) {
    StepsOfAll r;
    r.all = {{0, std::numeric_limits<Real80>::infinity()}};
    r.each.reserve(lambdas.size());
    for (const Eigenvalue& e : lambdas) {
        r.each.push_back(stable_steps(p, e));
        r.all = intersect_steps(r.all, r.each.back());
    }
    return r;
}

Real80 largest_stable_step(const std::vector<StepInterval>& steps) {
    if (steps.empty() || steps[0].lo > 0) return 0;
    return steps[0].hi;
}
