#include "batch/steps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "batch/batchio.h"
#include "batch/prange.h"
#include "batch/report.h"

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
        const Real80 probe = from == 0 ? to / 2 : std::sqrt(from) * std::sqrt(to);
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

// An unsigned decimal number at i: digits, a point, an exponent.
bool scan_number(const std::string& s, std::size_t& i, std::string& out) {
    const std::size_t start = i;
    auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    bool any = false;
    while (digit(i)) ++i, any = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (digit(i)) ++i, any = true;
    }
    if (!any) {
        i = start;
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (!digit(j)) return false;
        while (digit(j)) ++j;
        i = j;
    }
    out = s.substr(start, i - start);
    return true;
}

bool real_of(const std::string& sign, const std::string& digits, Real80& v) {
    v = digits.empty() ? 1 : std::strtold(digits.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    if (sign == "-") v = -v;
    return true;
}

std::string trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string pair_text(const StepInterval& iv) {
    return "[" + shortest_real_text(iv.lo) + "," +
           (std::isinf(iv.hi) ? std::string("null") : shortest_real_text(iv.hi)) + "]";
}

std::string intervals_json(const std::vector<StepInterval>& v) {
    std::string r = "[";
    for (std::size_t i = 0; i < v.size(); ++i) r += (i ? "," : "") + pair_text(v[i]);
    return r + "]";
}

std::string intervals_text(const std::vector<StepInterval>& v) {
    std::string r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) r += " and ";
        const StepInterval& iv = v[i];
        if (std::isinf(iv.hi))
            r += "every h > 0";
        else if (iv.lo == 0)
            r += "0 < h <= " + shortest_real_text(iv.hi);
        else
            r += shortest_real_text(iv.lo) + " <= h <= " + shortest_real_text(iv.hi);
    }
    return r;
}

std::string lambda_text(const Eigenvalue& e) {
    if (e.im == 0) return shortest_real_text(e.re);
    std::string im = shortest_real_text(std::fabs(e.im)) + "i";
    if (e.re == 0) return (e.im < 0 ? "-" : "") + im;
    return shortest_real_text(e.re) + (e.im < 0 ? "-" : "+") + im;
}

std::vector<StepInterval> all_steps(Real80 p, const std::vector<Eigenvalue>& lambdas,
                                    std::vector<std::vector<StepInterval>>& each) {
    std::vector<StepInterval> all{{0, std::numeric_limits<Real80>::infinity()}};
    for (const Eigenvalue& e : lambdas) {
        each.push_back(stable_steps(p, e));
        all = intersect_steps(all, each.back());
    }
    return all;
}

}  // namespace

bool parse_eigenvalue(const std::string& text, Eigenvalue& e, std::string& error) {
    const std::string s = trim(text);
    std::size_t i = 0;
    std::string sign1, n1, sign2, n2;
    bool ok = false;
    e = Eigenvalue{};
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign1 = s[i++];
    const bool has1 = scan_number(s, i, n1);
    if (i == s.size()) {
        ok = has1 && real_of(sign1, n1, e.re);
    } else if ((s[i] == 'i' || s[i] == 'j') && i + 1 == s.size()) {
        ok = real_of(sign1, n1, e.im);
    } else if (has1 && (s[i] == '+' || s[i] == '-')) {
        sign2 = s[i++];
        scan_number(s, i, n2);
        ok = i + 1 == s.size() && (s[i] == 'i' || s[i] == 'j') && real_of(sign1, n1, e.re) &&
             real_of(sign2, n2, e.im);
    }
    if (!ok) {
        error = "bad eigenvalue \"" + text + "\" (write it as -2, -1+3i, -1-3i or 4i)";
        return false;
    }
    return true;
}

bool read_eigenvalue_file(const std::string& path, std::vector<Eigenvalue>& out, std::string& error) {
    constexpr long long size_limit = 16 << 20;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read the eigenvalue file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "the eigenvalue file " + path + " is not a regular file";
        return false;
    }
    if (st.st_size > size_limit) {
        error = "the eigenvalue file " + path + " is larger than 16 MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the eigenvalue file " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    int number = 0;
    out.clear();
    while (std::getline(in, line)) {
        ++number;
        const std::size_t hash = line.find('#');
        const std::string body = trim(hash == std::string::npos ? line : line.substr(0, hash));
        if (body.empty()) continue;
        std::istringstream words(body);
        std::vector<std::string> cols;
        for (std::string w; words >> w;) cols.push_back(w);
        Eigenvalue e;
        std::string why;
        bool ok = false;
        if (cols.size() == 1) {
            ok = parse_eigenvalue(cols[0], e, why);
        } else if (cols.size() == 2) {
            Eigenvalue re, im;
            ok = parse_eigenvalue(cols[0], re, why) && re.im == 0 && parse_eigenvalue(cols[1], im, why) &&
                 im.im == 0;
            e = Eigenvalue{re.re, im.re};
        }
        if (!ok) {
            std::string shown = body.size() > 60 ? body.substr(0, 60) + "..." : body;
            error = path + ":" + std::to_string(number) + ": bad eigenvalue \"" + shown +
                    "\" (one per line: -1+3i, or the two columns re im)";
            return false;
        }
        out.push_back(e);
    }
    if (in.bad()) {
        error = "cannot read the eigenvalue file " + path;
        return false;
    }
    if (out.empty()) {
        error = "the eigenvalue file " + path + " holds no eigenvalue";
        return false;
    }
    return true;
}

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

std::string steps_text(Real80 p, const std::vector<Eigenvalue>& lambdas) {
    std::vector<std::vector<StepInterval>> each;
    const std::vector<StepInterval> all = all_steps(p, lambdas, each);
    std::string r = "P = " + shortest_real_text(p) + "\n";
    for (std::size_t i = 0; i < lambdas.size(); ++i) {
        const Eigenvalue& e = lambdas[i];
        r += "lambda = " + lambda_text(e) + ": ";
        if (e.re > 0) r += "positive real part, the exact solution grows; ";
        if (each[i].empty())
            r += "no step size h > 0 is stable\n";
        else
            r += "stable for " + intervals_text(each[i]) + "\n";
    }
    r += "all eigenvalues: ";
    r += all.empty() ? "no step size h > 0 is stable for all of them\n"
                     : "stable for " + intervals_text(all) + "\n";
    if (!all.empty() && all[0].lo == 0 && !std::isinf(all[0].hi))
        r += "largest stable h from 0: " + shortest_real_text(all[0].hi) + "\n";
    else if (!all.empty() && all[0].lo > 0)
        r += "small steps are not stable: no interval of stable steps starts at 0\n";
    return r;
}

std::string steps_json(Real80 p, const std::vector<Eigenvalue>& lambdas) {
    std::vector<std::vector<StepInterval>> each;
    const std::vector<StepInterval> all = all_steps(p, lambdas, each);
    std::string r = "{\"p\":" + shortest_real_text(p) + ",\"eigenvalues\":[";
    for (std::size_t i = 0; i < lambdas.size(); ++i) {
        r += i ? "," : "";
        r += "{\"re\":" + shortest_real_text(lambdas[i].re) + ",\"im\":" + shortest_real_text(lambdas[i].im) +
             ",\"intervals\":" + intervals_json(each[i]) + "}";
    }
    return r + "],\"all\":" + intervals_json(all) + "}\n";
}

int run_steps_task(const CommandLine& cl) {
    PValues ps;
    std::string error;
    if (!parse_p_values(cl.p_text, ps, error)) return task_failure(error, 2);
    std::vector<Eigenvalue> lambdas;
    for (const std::string& t : cl.eigenvalues) {
        Eigenvalue e;
        if (!parse_eigenvalue(t, e, error)) return task_failure(error, 2);
        lambdas.push_back(e);
    }
    if (!cl.eigenvalue_file.empty()) {
        std::vector<Eigenvalue> more;
        if (!read_eigenvalue_file(cl.eigenvalue_file, more, error)) return task_failure(error, 2);
        lambdas.insert(lambdas.end(), more.begin(), more.end());
    }
    try {
        fp_clear();
        // Several P: the blocks one after another, or a JSON array of the objects.
        std::string out = ps.single || !cl.json ? "" : "[\n";
        for (std::size_t i = 0; i < ps.values.size(); ++i) {
            if (cl.json) {
                std::string one = steps_json(ps.values[i], lambdas);
                if (!ps.single) one.insert(one.size() - 1, i + 1 < ps.values.size() ? "," : "");
                out += one;
            } else {
                out += (i ? "\n" : "") + steps_text(ps.values[i], lambdas);
            }
        }
        if (!ps.single && cl.json) out += "]\n";
        if (!write_task_output("-", out, error)) return task_failure(error, 5);
    } catch (const RunError& e) {
        return task_failure(run_error_message(e.code, cl.p_text), 4);
    }
    return 0;
}
