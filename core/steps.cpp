#include "core/steps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {

using Limits = std::numeric_limits<Real80>;
constexpr int digits = Limits::digits;

// ---------------------------------------------------------------------------
// A value carried as an unevaluated sum hi + lo of two reals (twice the
// precision), from the error-free sum and product.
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

// Dekker's product: each factor split into halves, whose products are exact
// (the library's fma on the 80-bit real is done in software and costs many
// times more).  Exact while the factors and the product stay well inside the
// range of normal reals.
constexpr Real80 split_factor = static_cast<Real80>((std::uint64_t{1} << ((digits + 1) / 2)) + 1);

Wide split(Real80 a) {
    const Real80 c = split_factor * a;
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

Wide operator*(Wide x, Wide y) {
    Wide p = two_prod(x.hi, y.hi);
    return quick_two_sum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

Wide wide(Real80 v) {
    return {v, 0};
}

// ---------------------------------------------------------------------------
// Exact arithmetic for the sign of the cubic where twice the precision does
// not decide it: a number is a sum of non-overlapping terms (Shewchuk's
// expansions), each term a real times a power of two whose exponent has no
// limit, so that no product or sum overflows or underflows.
struct Term {
    Real80 v = 0;  // 0 or in [0.5, 1)
    long e = 0;    // the value is v 2^e
};

Term term(Real80 x, long e = 0) {
    if (x == 0) return {};
    int k = 0;
    const Real80 f = std::frexp(x, &k);
    return {f, e + k};
}

// The rounded sum and its exact error, as the real's own two_sum at the
// exponent of the larger term.
void term_two_sum(Term a, Term b, Term& s, Term& err) {
    if (a.v == 0 || b.v == 0) {
        s = a.v == 0 ? b : a;
        err = {};
        return;
    }
    if (a.e < b.e) std::swap(a, b);
    if (a.e - b.e > digits + 3) {  // b is below half a unit of a's last place
        s = a;
        err = b;
        return;
    }
    const Real80 y = std::ldexp(b.v, static_cast<int>(b.e - a.e));
    const Wide w = two_sum(a.v, y);
    s = term(w.hi, a.e);
    err = term(w.lo, a.e);
}

void term_two_prod(Term a, Term b, Term& p, Term& err) {
    const Wide w = two_prod(a.v, b.v);
    p = term(w.hi, a.e + b.e);
    err = term(w.lo, a.e + b.e);
}

using Expansion = std::vector<Term>;  // increasing magnitude, no zero term

Expansion grow(const Expansion& e, Term b) {
    Expansion out;
    out.reserve(e.size() + 1);
    Term q = b;
    for (const Term& t : e) {
        Term s, h;
        term_two_sum(q, t, s, h);
        if (h.v != 0) out.push_back(h);
        q = s;
    }
    if (q.v != 0) out.push_back(q);
    return out;
}

Expansion operator+(Expansion e, const Expansion& f) {
    for (const Term& t : f) e = grow(e, t);
    return e;
}

Expansion scaled(const Expansion& e, Term b) {
    Expansion out;
    for (const Term& t : e) {
        Term p, err;
        term_two_prod(t, b, p, err);
        out = grow(grow(out, err), p);
    }
    return out;
}

Expansion operator*(const Expansion& e, const Expansion& f) {
    Expansion out;
    for (const Term& t : f) out = out + scaled(e, t);
    return out;
}

Expansion negated(Expansion e) {
    for (Term& t : e) t.v = -t.v;
    return e;
}

int sign_of(const Expansion& e) {
    return e.empty() ? 0 : e.back().v > 0 ? 1 : -1;
}

// ---------------------------------------------------------------------------
// Positive reals in the order of their bits: the key of 0 is 0, the keys of
// neighbouring reals are neighbours, and keys halfway between two keys lie
// halfway in the bits.
using Key = unsigned __int128;

#if defined(__x86_64__) || defined(__i386__)
static_assert(digits == 64, "the x87 real");
// The x87 real's own bits: 64 bits of mantissa with its leading bit, then 15
// of exponent; a subnormal has exponent 0 and the leading bit clear.
Key key_of(Real80 x) {
    if (x <= 0) return 0;
    std::uint64_t mant = 0;
    std::uint16_t top = 0;
    std::memcpy(&mant, &x, 8);
    std::memcpy(&top, reinterpret_cast<const char*>(&x) + 8, 2);
    return (static_cast<Key>(top & 0x7fff) << 63) | (mant & ~(std::uint64_t{1} << 63));
}

Real80 value_of(Key k) {
    if (k == 0) return 0;
    const auto exponent = static_cast<std::uint16_t>(k >> 63);
    std::uint64_t mant = static_cast<std::uint64_t>(k) & ~(std::uint64_t{1} << 63);
    if (exponent != 0) mant |= std::uint64_t{1} << 63;
    Real80 x = 0;
    std::memcpy(&x, &mant, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &exponent, 2);
    return x;
}
#else
constexpr int key_bias = 20000;

Key key_of(Real80 x) {
    if (x <= 0) return 0;
    int e = 0;
    const Real80 f = std::frexp(x, &e);  // [0.5, 1)
    const auto mant = static_cast<Key>(std::ldexp(f, digits));
    return (static_cast<Key>(e + key_bias) << (digits - 1)) + (mant - (Key{1} << (digits - 1)));
}

Real80 value_of(Key k) {
    if (k == 0) return 0;
    const int e = static_cast<int>(k >> (digits - 1)) - key_bias;
    const Key mant = (k & ((Key{1} << (digits - 1)) - 1)) + (Key{1} << (digits - 1));
    return std::ldexp(static_cast<Real80>(mant), e - digits);
}
#endif

// ---------------------------------------------------------------------------
// The cubic c(s) of a normalised eigenvalue alpha + i beta (|alpha|, |beta|
// at most 2, the larger at least 1), for the scaled step s = h r:
//   c(s) = s ((m q + alpha)^2 + beta^2) + 2 (u q + alpha),  q = P s,
// m = alpha^2 + beta^2, u = alpha^2 - beta^2.
class Cubic {
  public:
    Cubic(Real80 p, Real80 a, Real80 b) : p_(p), alpha_(a), beta_(b) {
        const Wide a2 = two_prod(a, a), b2 = two_prod(b, b);
        beta2_ = b2;
        m_ = a2 + b2;
        u_ = a2 + Wide{-b2.hi, -b2.lo};
        m0_ = m_.hi;
        u0_ = u_.hi;
        // Twice the precision is exact in its products while every factor
        // stays far inside the range of reals.
        const auto moderate = [](Real80 v) {
            return v == 0 || (std::fabs(v) > 0x1p-5000L && std::fabs(v) < 4);
        };
        wide_ok_ = moderate(a) && moderate(b) && (b == 0 || std::fabs(b) > 0x1p-2500L);
        p_moderate_ = p == 0 || (std::fabs(p) > 0x1p-8000L && std::fabs(p) < 0x1p8000L);
    }

    Real80 p() const { return p_; }
    Real80 alpha() const { return alpha_; }
    Real80 m() const { return m0_; }
    Real80 u() const { return u0_; }

    // The sign of c at s = a, or at the midpoint of a and b.
    int sign(Real80 a) const { return sign_between(a, a); }
    int sign_between(Real80 a, Real80 b) const {
        int s = 0;
        if (a == b && plain_sign(a, s)) return s;
        if (filtered_sign(a, b, s)) return s;
        return exact_sign(a, b);
    }

    // The sign of c just above 0.
    int sign_near_zero() const {
        if (alpha_ != 0) return alpha_ > 0 ? 1 : -1;
        // c(s) = s (m^2 q^2 + m + 2 u P) for alpha = 0.
        const Expansion e = Expansion{term(m0_)} + scaled(Expansion{term(u0_)}, term(p_, 1));
        const int c1 = sign_of(e);
        return c1 != 0 ? c1 : 1;
    }

    // c and its slope in the real's own precision, for the root finder's
    // estimates.
    void estimate(Real80 s, Real80& f, Real80& df) const {
        const Real80 q = p_ * s, x = m0_ * q + alpha_, b = x * x + beta_ * beta_;
        f = s * b + 2 * (u0_ * q + alpha_);
        df = b + 2 * m0_ * x * q + 2 * u0_ * p_;
    }

    // The size of the terms of c at s, for comparing estimates with it.
    Real80 size(Real80 s) const {
        const Real80 aq = std::fabs(p_ * s), ax = m0_ * aq + std::fabs(alpha_);
        return s * (ax * ax + beta_ * beta_) + 2 * (std::fabs(u0_) * aq + std::fabs(alpha_));
    }

    // c'(s) = 3 m^2 q^2 + 4 alpha m q + m + 2 u P in twice the precision
    // (rounded), and c''(s) = P (6 m^2 q + 4 alpha m).
    bool slope(Real80 s, Real80& d1, Real80& d2) const {
        if (!wide_ok_ || !p_moderate_ || !(s > 0x1p-5000L && s < 0x1p5000L)) return false;
        const Wide q = two_prod(p_, s);
        if (!(std::fabs(q.hi) < 0x1p4000L)) return false;
        const Wide mq = m_ * q;
        const Wide v = wide(3) * mq * mq + wide(4 * alpha_) * mq + m_ + wide(2 * p_) * u_;
        d1 = v.hi + v.lo;
        d2 = p_ * (6 * m0_ * m0_ * q.hi + 4 * alpha_ * m0_);
        return std::isfinite(d1) && std::isfinite(d2);
    }

  private:
    // The sign in the real's own precision, when it is larger than every
    // error that evaluation can make: c is formed by sums and products of
    // depth at most 12 (a square counting twice) from m and u (each within a
    // unit of its last place, u besides within 2^-127 m of the twice-precise
    // value), alpha, beta and s, so that the error is below 2^-60 of the
    // terms' sum of magnitudes (size, itself that close to its value) plus
    // 2^-126 m |q|.  Away from the roots this decides, next to them twice
    // the precision does.
    bool plain_sign(Real80 a, int& sign) const {
        if (!wide_ok_ || !p_moderate_ || !(a > 0x1p-4000L && a < 0x1p4000L)) return false;
        const Real80 q = p_ * a, aq = std::fabs(q);
        if (aq != 0 && !(aq > 0x1p-4000L && aq < 0x1p4000L)) return false;
        const Real80 x = m0_ * q + alpha_;
        const Real80 c = a * (x * x + beta_ * beta_) + 2 * (u0_ * q + alpha_);
        const Real80 ax = m0_ * aq + std::fabs(alpha_);
        const Real80 size = a * (ax * ax + beta_ * beta_) + 2 * (std::fabs(u0_) * aq + std::fabs(alpha_));
        if (!(std::fabs(c) > size * 0x1p-56L + m0_ * aq * 0x1p-120L)) return false;
        sign = c > 0 ? 1 : -1;
        return true;
    }

    // The sign in twice the precision, when it is larger than every error
    // the evaluation can make.
    bool filtered_sign(Real80 a, Real80 b, int& sign) const {
        if (!wide_ok_ || !p_moderate_ || !(a > 0x1p-4000L && a < 0x1p4000L)) return false;
        // s = a + (b - a) / 2 exactly: a midpoint lies between neighbours.
        const Wide s = a == b ? wide(a) : quick_two_sum(a, (b - a) / 2);
        const Wide q = two_prod(p_, s.hi) + wide(p_ * s.lo);
        const Real80 aq = std::fabs(q.hi);
        if (aq != 0 && !(aq > 0x1p-4000L && aq < 0x1p4000L)) return false;
        const Wide x = m_ * q + wide(alpha_);
        const Wide y = u_ * q + wide(alpha_);
        const Wide c = s * (x * x + beta2_) + wide(2) * y;
        const Real80 ax = m0_ * aq + std::fabs(alpha_);
        const Real80 size = s.hi * (ax * ax + beta_ * beta_) + 2 * (std::fabs(u0_) * aq + std::fabs(alpha_));
        if (!(std::fabs(c.hi) > size * 0x1p-110L)) return false;
        sign = c.hi > 0 ? 1 : -1;
        return true;
    }

    int exact_sign(Real80 a, Real80 b) const {
        Expansion s;
        if (a == b) {
            s = {term(a)};
        } else {
            Term ha = term(a), hb = term(b);
            --ha.e;
            --hb.e;
            s = grow({ha}, hb);
        }
        const Expansion q = scaled(s, term(p_));
        const Expansion a2 = Expansion{term(alpha_)} * Expansion{term(alpha_)};
        const Expansion b2 = Expansion{term(beta_)} * Expansion{term(beta_)};
        const Expansion m = a2 + b2, u = a2 + negated(b2);
        const Expansion x = grow(m * q, term(alpha_));
        const Expansion y = grow(u * q, term(alpha_));
        const Expansion c = s * (x * x + b2) + scaled(y, term(2));
        return sign_of(c);
    }

    Real80 p_, alpha_, beta_;
    Wide m_, u_, beta2_;
    Real80 m0_ = 0, u0_ = 0;
    bool wide_ok_ = false, p_moderate_ = false;
};

// The distance from x to the next real above it, value_of(key_of(x) + 1) - x.
// For a positive x whose distance is a normal double, that power of two is
// formed as a double (whose bits load at once, where a real formed from its
// bits waits for both of its stores).
Real80 unit_above(Real80 x) {
#if defined(__x86_64__) || defined(__i386__)
    if (x > 0 && x < Limits::max()) {
        std::uint16_t top = 0;
        std::memcpy(&top, reinterpret_cast<const char*>(&x) + 8, 2);
        // x in [2^(b - 16383), 2^(b - 16382)): the unit is 2^(b - 16383 - 63),
        // the double of biased exponent b - 16383 - 63 + 1023.
        const int b = top & 0x7fff;
        const int biased = b - 16383 - 63 + 1023;
        if (b != 0 && biased >= 1 && biased <= 2046) {
            const std::uint64_t bits = static_cast<std::uint64_t>(biased) << 52;
            double unit = 0;
            std::memcpy(&unit, &bits, 8);
            return unit;
        }
    }
#endif
    return value_of(key_of(x) + 1) - x;
}

Real80 key_mid(Real80 lo, Real80 hi) {
    const Key klo = key_of(lo), khi = key_of(hi);
    return value_of(klo + (khi - klo) / 2);
}

// The root of c between lo and hi, whose signs are sign_lo and -sign_lo
// (not zero), rounded to the nearest real.
//
// Newton steps on the estimates of c, kept inside the bracket and replaced by
// a halving of the bits where they do not shrink it fast enough, end a few
// units of the last place from the root; there the exact sign brackets the
// root between two neighbouring reals (steps doubling outwards until the
// sign changes, then halving), and the sign at their midpoint rounds it.
Real80 root_between(const Cubic& c, Real80 lo, Real80 hi, int sign_lo) {
    // Where the estimate's sign is that of lo, the root is above.
    Real80 xl = lo, xh = hi;
    Real80 x = key_mid(lo, hi);
    {
        // A start where the chord through the estimates at the ends cuts 0,
        // when it lies inside.
        Real80 fl = 0, fh = 0, dl = 0, dh = 0;
        c.estimate(lo, fl, dl);
        c.estimate(hi, fh, dh);
        const Real80 chord = lo - fl * ((hi - lo) / (fh - fl));
        if (chord > lo && chord < hi && std::isfinite(chord)) x = chord;
    }
    Real80 dxold = hi - lo, dx = dxold;
    Real80 f = 0, df = 0;
    c.estimate(x, f, df);
    for (int i = 0; i < 200 && std::isfinite(f) && f != 0; ++i) {
        if ((f > 0) == (sign_lo > 0))
            xl = x;
        else
            xh = x;
        // A Newton step below two units of the last place: the estimate has
        // the root (the exact signs settle the last units).
        if (df != 0 && std::fabs(f / df) <= 2 * unit_above(x)) break;
        const Real80 newton = df != 0 ? x - f / df : x;
        const bool inside = newton > xl && newton < xh && std::isfinite(newton);
        Real80 next;
        if (inside && std::fabs(2 * f) <= std::fabs(dxold * df)) {
            next = newton;
        } else {
            next = key_mid(xl, xh);
        }
        dxold = dx;
        dx = next - x;
        if (next == x || !(next > xl && next < xh)) break;
        x = next;
        if (std::fabs(dx) <= 4 * unit_above(x)) break;
        c.estimate(x, f, df);
    }
    if (!(x > lo && x < hi)) x = key_mid(lo, hi);

    // A bracket of exact signs around the estimate.
    Real80 a = lo, b = hi;  // sign(a) = sign_lo, sign(b) = -sign_lo
    const int sx = c.sign(x);
    if (sx == 0) return x;
    Key step = 1;
    if (sx == sign_lo) {
        a = x;
        const Key kx = key_of(x), kb = key_of(hi);
        for (;;) {
            const Key k = kx + step;
            if (k >= kb) break;
            const Real80 y = value_of(k);
            const int sy = c.sign(y);
            if (sy == 0) return y;
            if (sy != sign_lo) {
                b = y;
                break;
            }
            a = y;
            step *= 2;
        }
    } else {
        b = x;
        const Key kx = key_of(x), ka = key_of(lo);
        for (;;) {
            if (kx - ka <= step) break;
            const Real80 y = value_of(kx - step);
            const int sy = c.sign(y);
            if (sy == 0) return y;
            if (sy == sign_lo) {
                a = y;
                break;
            }
            b = y;
            step *= 2;
        }
    }
    for (;;) {
        const Real80 mid = key_mid(a, b);
        if (!(mid > a && mid < b)) break;
        const int s = c.sign(mid);
        if (s == 0) return mid;
        if (s == sign_lo)
            a = mid;
        else
            b = mid;
    }
    if (a <= 0) return b;
    // a and b are neighbours: the nearer to the root, the even one on a tie.
    const int sm = c.sign_between(a, b);
    if (sm == 0) return (key_of(a) & 1) == 0 ? a : b;
    return sm == sign_lo ? b : a;
}

// The stable scaled steps s > 0 of a normalised eigenvalue.
std::vector<StepInterval> stable_scaled(Real80 p, Real80 alpha, Real80 beta) {
    const Cubic c(p, alpha, beta);
    const Real80 m = c.m(), u = c.u();
    std::vector<Real80> cuts{0};
    std::vector<std::pair<Real80, int>> known;  // cuts whose sign is already known
    Real80 top;
    bool clamped = false;
    if (p == 0) {
        top = 4 * std::fabs(alpha) / m + 1;
    } else {
        // The turning points, in w = P s where c reads
        // (m^2 w^3 + 2 alpha m w^2 + (m + 2 P u) w + 2 alpha P) / P; each is
        // refined in s until its neighbours show the sign of the turn, so
        // that two roots a few units of the last place apart are found.
        const Real80 k1 = m + 2 * p * u;
        const Real80 d = 4 * alpha * alpha - 3 * k1;
        if (d >= 0 && std::isfinite(d)) {
            const Real80 r = std::sqrt(d);
            const Real80 w1 = (-2 * alpha - (alpha >= 0 ? r : -r)) / (3 * m);
            const Real80 w2 =
                w1 != 0 ? k1 / (3 * m * m * w1) : (-2 * alpha + (alpha >= 0 ? r : -r)) / (3 * m);
            for (Real80 w : {w1, w2}) {
                Real80 s = w / p;
                if (!(s > 0 && std::isfinite(s))) continue;
                // A minimum wants a real nearby where c <= 0, a maximum one
                // where c >= 0.  The estimate of the turn is tried first; it
                // is refined only where the turn's value may have that sign
                // (two roots close together), as the Taylor estimate tells.
                const bool minimum = p * (3 * m * (p * s) + 2 * alpha) > 0;
                const int wanted = minimum ? -1 : 1;
                const int s0 = c.sign(s);
                if (s0 == 0 || s0 == wanted) {
                    known.push_back({s, s0});
                    cuts.push_back(s);
                    continue;
                }
                Real80 f = 0, df = 0;
                c.estimate(s, f, df);
                const Real80 d2 = p * (6 * m * m * (p * s) + 4 * alpha * m);
                const Real80 turn = f - df * df / (2 * d2);
                if (std::isfinite(turn) && d2 != 0 && turn * wanted < 0 &&
                    std::fabs(turn) > c.size(s) * 0x1p-40L) {
                    known.push_back({s, s0});
                    cuts.push_back(s);
                    continue;
                }
                Real80 d1 = 0, dd = 0;
                for (int i = 0; i < 4 && c.slope(s, d1, dd) && dd != 0; ++i) {
                    const Real80 next = s - d1 / dd;
                    if (!(next > 0 && std::isfinite(next)) || next == s) break;
                    s = next;
                }
                const Real80 down1 = std::nextafter(s, Real80(0)),
                             up1 = std::nextafter(s, Limits::infinity());
                Real80 best = s;
                for (Real80 y : {s, down1, up1, std::nextafter(down1, Real80(0)),
                                 std::nextafter(up1, Limits::infinity())}) {
                    if (!(y > 0 && std::isfinite(y))) continue;
                    const int sy = c.sign(y);
                    if (minimum ? sy <= 0 : sy >= 0) {
                        best = y;
                        known.push_back({y, sy});
                        break;
                    }
                }
                cuts.push_back(best);
            }
        }
        const Real80 bound = 1 + std::max({std::fabs(2 * alpha / m), std::fabs(k1 / (m * m)),
                                           std::fabs(2 * alpha * p / (m * m))});
        top = 2 * bound / std::fabs(p);
        if (!std::isfinite(top) || !std::isfinite(bound)) {
            top = Limits::max();
            clamped = true;
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](Real80 s) { return s >= top; }), cuts.end());
    cuts.push_back(top);
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::vector<int> signs;
    signs.reserve(cuts.size());
    for (Real80 s : cuts) {
        int sign = 2;
        for (const auto& [at, sg] : known)
            if (at == s) sign = sg;
        signs.push_back(sign != 2 ? sign : s == 0 ? c.sign_near_zero() : c.sign(s));
    }
    if (clamped && signs.back() < 0) run_error(rt_fp_overflow, "stable_steps");

    // Between two cuts c is monotone: stable all through, up to a root,
    // from a root, or not at all; a stable piece that ends at a cut where
    // c <= 0 goes on in the next.  Every piece found holds a real (a cut),
    // so every interval of steps that holds a real is kept.
    std::vector<StepInterval> out;
    // Two roots that round to the same real from either side of it leave
    // no real between them: their intervals join there.
    auto add = [&](Real80 from, Real80 to) {
        if (!out.empty() && out.back().hi >= from)
            out.back().hi = std::max(out.back().hi, to);
        else
            out.push_back({from, to});
    };
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int a = signs[i], b = signs[i + 1];
        if (a <= 0 && b <= 0) {
            add(cuts[i], cuts[i + 1]);
        } else if (a < 0 && b > 0) {
            add(cuts[i], root_between(c, cuts[i], cuts[i + 1], a));
        } else if (a > 0 && b < 0) {
            add(root_between(c, cuts[i], cuts[i + 1], a), cuts[i + 1]);
        }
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
