// The explorer's mathematics for the page: the region's outline, the stable
// step sizes of a spectrum, the test of one h, the eigenvalues of a matrix.
// Called from the page's explorer (hosts/web/site/explorer.js) while the
// program waits; every call leaves the program's fault flags as it found them.
//
// The reals: the page's long double is the 128-bit real, done in software
// and many times slower than a double.  The numbers the page prints must be
// those of the native program (whose real is the 80-bit one), so P, every
// eigenvalue and h are rounded to 64 significant bits as they are read, and
// the printed ends of the step intervals come from the program's own exact
// computation.  Everything else is in double: the outline for drawing, and
// a first pass over the spectrum that finds which eigenvalues make the ends
// of the stable intervals; only those (and any whose ends lie near) go
// through the exact computation.  A marker whose h lies near an end of its
// eigenvalue's intervals is decided by the exact intervals too.
#include <emscripten.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "batch/batchio.h"  // run_error_message
#include "batch/options.h"  // parse_p_value: P as the program's field takes it
#include "batch/steps.h"    // parse_eigenvalue: eigenvalues as --steps reads them
#include "core/obravik_core.h"
#include "platform/runtime.h"

namespace {

// ---------------------------------------------------------------- reals

// x rounded to the 80-bit real's 64 significant bits, to nearest, ties to even.
Real80 round64(Real80 x) {
    if (x == 0 || !std::isfinite(x)) return x;
    int e = 0;
    const Real80 f = std::frexp(x, &e);
    return std::ldexp(std::rint(std::ldexp(f, 64)), e - 64);
}

// The shortest text that reads back to v as an 80-bit real, written as the
// native program writes its numbers (a whole number below 10^21 in full).
std::string text80(Real80 v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : v < 0 ? "-inf" : "inf";
    if (v == 0) return "0";
    // More digits never read back worse: the shortest is found by halving.
    char buf[64];
    auto reads_back = [&](int digits) {
        std::snprintf(buf, sizeof buf, "%.*Lg", digits, v);
        return round64(std::strtold(buf, nullptr)) == v;
    };
    int lo = 1, hi = 21;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (reads_back(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    std::snprintf(buf, sizeof buf, "%.*Lg", lo, v);
    return written_out(buf, v < 0);
}

std::string json_number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string json_string(const std::string& s) {
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            r += '\\', r += static_cast<char>(c);
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            r += buf;
        } else
            r += static_cast<char>(c);
    }
    return r + "\"";
}

// The program's fault flags are kept over a call, and a run-time error
// inside becomes an error of the call.
struct KeepFlags {
    std::fexcept_t saved{};
    KeepFlags() { std::fegetexceptflag(&saved, FE_ALL_EXCEPT); }
    ~KeepFlags() { std::fesetexceptflag(&saved, FE_ALL_EXCEPT); }
};

std::string reply;  // the text of the last answer, read by the page at once

const char* answer(std::string text) {
    reply = std::move(text);
    return reply.c_str();
}

// ---------------------------------------------------------------- steps in double

// The stable scaled steps of a normalised eigenvalue alpha + i beta (the
// larger of |alpha|, |beta| in [1, 2)), in double: the same cubic
// c(s) = |R(h lambda)|^2 - 1 over h, its turning points and its pieces as
// the exact computation (core/steps.cpp), to about 15 digits.
struct CubicD {
    double p, alpha, m, u;
    double at(double s) const {
        const double q = p * s, ms = m * s;
        return ms * m * q * q + 2 * alpha * ms * q + ms + 2 * u * q + 2 * alpha;
    }
    int sign(double s) const {
        const double v = at(s);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    }
};

struct IntervalD {
    double lo, hi;
};

// The root of c between lo and hi (signs opposite there) to about 15
// digits, by regula falsi with the Illinois halving.
double root_between(const CubicD& c, double a, double b) {
    double fa = c.at(a), fb = c.at(b);
    int side = 0;
    for (int it = 0; it < 200 && b - a > 4e-16 * b; ++it) {
        double m = (a * fb - b * fa) / (fb - fa);
        if (!(m > a && m < b)) m = 0.5 * (a + b);
        const double fm = c.at(m);
        if (fm == 0) return m;
        if ((fm > 0) == (fb > 0)) {
            b = m, fb = fm;
            if (side == -1) fa /= 2;
            side = -1;
        } else {
            a = m, fa = fm;
            if (side == 1) fb /= 2;
            side = 1;
        }
    }
    return 0.5 * (a + b);
}

// Stable scaled steps: at most two intervals.
struct StepsD {
    IntervalD iv[4];
    int n = 0;
};

StepsD stable_scaled_d(double p, double alpha, double beta) {
    const CubicD c{p, alpha, alpha * alpha + beta * beta, alpha * alpha - beta * beta};
    const double m = c.m, u = c.u;
    double cuts[4] = {0, 0, 0, 0};
    int ncuts = 1;
    double top;
    if (p == 0) {
        top = 4 * std::fabs(alpha) / m + 1;
    } else {
        const double d = 4 * alpha * alpha - 3 * (m + 2 * p * u);
        if (d >= 0) {
            const double r = std::sqrt(d);
            for (double w : {(-2 * alpha - r) / (3 * m), (-2 * alpha + r) / (3 * m)}) {
                const double s = w / p;
                if (s > 0 && std::isfinite(s)) cuts[ncuts++] = s;
            }
        }
        const double bound = 1 + std::max({std::fabs(2 * alpha / m), std::fabs((m + 2 * p * u) / (m * m)),
                                           std::fabs(2 * alpha * p / (m * m))});
        top = 2 * bound / std::fabs(p);
        if (!std::isfinite(top)) top = std::numeric_limits<double>::max();
    }
    std::sort(cuts, cuts + ncuts);
    while (ncuts > 1 && cuts[ncuts - 1] >= top) --ncuts;
    cuts[ncuts++] = top;
    ncuts = static_cast<int>(std::unique(cuts, cuts + ncuts) - cuts);
    auto sign_near_zero = [&] {
        if (alpha != 0) return alpha > 0 ? 1 : -1;
        const double c1 = m + 2 * u * p;
        return c1 > 0 ? 1 : c1 < 0 ? -1 : 1;
    };
    int signs[4];
    for (int i = 0; i < ncuts; ++i) signs[i] = cuts[i] == 0 ? sign_near_zero() : c.sign(cuts[i]);
    // Between two cuts c is monotone: stable all through, up to a root, from
    // a root, or not at all; pieces that meet join.
    StepsD out;
    auto add = [&](double from, double to) {
        if (out.n > 0 && out.iv[out.n - 1].hi >= from)
            out.iv[out.n - 1].hi = std::max(out.iv[out.n - 1].hi, to);
        else if (out.n < 4)
            out.iv[out.n++] = {from, to};
    };
    for (int i = 0; i + 1 < ncuts; ++i) {
        const int a = signs[i], b = signs[i + 1];
        if (a <= 0 && b <= 0)
            add(cuts[i], cuts[i + 1]);
        else if (a < 0 && b > 0)
            add(cuts[i], root_between(c, cuts[i], cuts[i + 1]));
        else if (a > 0 && b < 0)
            add(root_between(c, cuts[i], cuts[i + 1]), cuts[i + 1]);
    }
    return out;
}

// ---------------------------------------------------------------- the spectrum

struct Lambda {
    Eigenvalue exact;  // rounded to 64 bits, as the native program reads it
    double re = 0, im = 0;
    bool in_double = true;         // the double pass is good for it
    std::vector<IntervalD> steps;  // its stable h, in double (or from the exact ones)
    bool have_exact = false;
    std::vector<StepInterval> exact_steps;
};

struct Spectrum {
    Real80 p = 0;
    double p_d = 0;
    bool p_in_double = true;
    std::vector<Lambda> lambdas;
    std::vector<StepInterval> all;  // exact: the stable h of every eigenvalue
    bool valid = false;
} spectrum;

constexpr double near_end = 1e-9;  // relative distance within which the double pass is not trusted

const std::vector<StepInterval>& exact_of(Lambda& l) {
    if (!l.have_exact) {
        // The page's real carries more bits than the 80-bit one: each end is
        // the root to them, and rounded to 64 bits it is the native end.
        l.exact_steps = stable_steps(spectrum.p, l.exact);
        for (StepInterval& iv : l.exact_steps) iv.lo = round64(iv.lo), iv.hi = round64(iv.hi);
        l.have_exact = true;
    }
    return l.exact_steps;
}

void steps_in_double(Lambda& l) {
    l.steps.clear();
    l.in_double = false;
    if (l.re == 0 && l.im == 0) {
        l.steps.push_back({0, std::numeric_limits<double>::infinity()});
        l.in_double = true;
        return;
    }
    const int k = std::ilogb(std::max(std::fabs(l.re), std::fabs(l.im)));
    if (!spectrum.p_in_double || !std::isfinite(l.re) || !std::isfinite(l.im) || k < -960 || k > 960) {
        for (const StepInterval& iv : exact_of(l))
            l.steps.push_back({static_cast<double>(iv.lo), static_cast<double>(iv.hi)});
        return;
    }
    const StepsD d = stable_scaled_d(spectrum.p_d, std::ldexp(l.re, -k), std::ldexp(l.im, -k));
    for (int i = 0; i < d.n; ++i) l.steps.push_back({std::ldexp(d.iv[i].lo, -k), std::ldexp(d.iv[i].hi, -k)});
    l.in_double = true;
}

bool near(double a, double b) {
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::fabs(a - b) <= near_end * std::max(std::fabs(a), std::fabs(b));
}

// The exact stable h of the whole spectrum: the double pass gives the
// intersection and its ends; the exact intersection is taken over the
// eigenvalues with an end near one of them.
void whole_spectrum() {
    std::vector<IntervalD> all{{0, std::numeric_limits<double>::infinity()}};
    for (const Lambda& l : spectrum.lambdas) all = intersect_intervals(all, l.steps);
    std::vector<double> ends;
    for (const IntervalD& iv : all) ends.push_back(iv.lo), ends.push_back(iv.hi);
    std::vector<StepInterval> exact{{0, std::numeric_limits<Real80>::infinity()}};
    for (Lambda& l : spectrum.lambdas) {
        bool decides = !l.in_double;
        for (const IntervalD& iv : l.steps)
            for (double e : ends)
                if ((iv.lo > 0 && near(iv.lo, e)) || (std::isfinite(iv.hi) && near(iv.hi, e))) decides = true;
        // An eigenvalue with no stable h at all, or whose gaps cut the
        // intersection, also shows in the ends; one whose intervals hold no
        // end of the intersection does not change it.
        if (decides) exact = intersect_steps(exact, exact_of(l));
    }
    // A piece that the eigenvalues left out above take away is not in the
    // intersection of the double pass either.
    std::vector<StepInterval> kept;
    for (const StepInterval& iv : exact)
        for (const IntervalD& d : all)
            if (static_cast<double>(iv.lo) <= d.hi * (1 + near_end) &&
                static_cast<double>(iv.hi) >= d.lo * (1 - near_end)) {
                kept.push_back(iv);
                break;
            }
    spectrum.all = kept;
}

// h in the intervals of one eigenvalue, exactly where the double pass is near an end.
bool stable_at(Lambda& l, Real80 h, double h_d) {
    bool close = !l.in_double;
    bool inside = false;
    for (const IntervalD& iv : l.steps) {
        if ((iv.lo > 0 && near(iv.lo, h_d)) || near(iv.hi, h_d)) close = true;
        if (h_d >= iv.lo && h_d <= iv.hi) inside = true;
    }
    if (!close) return inside;
    for (const StepInterval& iv : exact_of(l))
        if (h >= iv.lo && h <= iv.hi) return true;
    return false;
}

std::string intervals_json(const std::vector<StepInterval>& v) {
    std::string r = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        r += i ? "," : "";
        r += "[" + json_string(text80(v[i].lo)) + "," +
             (std::isinf(v[i].hi) ? std::string("null") : json_string(text80(v[i].hi))) + "," +
             json_number(static_cast<double>(v[i].lo)) + "," + json_number(static_cast<double>(v[i].hi)) +
             "]";
    }
    return r + "]";
}

// Splits a list at commas, semicolons, blanks and line ends (a sign after a
// number stays with it: -1+3i is one eigenvalue).
std::vector<std::string> list_items(const std::string& text) {
    std::vector<std::string> items;
    std::string cur;
    for (char c : text) {
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!cur.empty()) items.push_back(cur), cur.clear();
        } else
            cur += c;
    }
    if (!cur.empty()) items.push_back(cur);
    return items;
}

bool read_real(const std::string& text, Real80& v) {
    Eigenvalue e;
    std::string error;
    if (!parse_eigenvalue(text, e, error) || e.im != 0) return false;
    v = round64(e.re);
    return true;
}

constexpr std::size_t most_eigenvalues = 20000;
constexpr int largest_matrix = 64;

}  // namespace

extern "C" {

// P as the program's field takes it: {"ok":true,"p":P,"text":T} or {"ok":false,"error":E}.
EMSCRIPTEN_KEEPALIVE const char* explorer_parse_p(const char* text) {
    KeepFlags keep;
    Real80 p = 0;
    std::string error;
    if (!parse_p_value(text, p, error)) return answer("{\"ok\":false,\"error\":" + json_string(error) + "}");
    p = round64(p);
    return answer("{\"ok\":true,\"p\":" + json_number(static_cast<double>(p)) +
                  ",\"text\":" + json_string(text80(p)) + "}");
}

// The closed curves |R(z)| = 1 of P (n points a turn, refined where they
// bend), as doubles in the program's memory: the number of curves, then for
// each its number of points and the points x0, y0, x1, y1, ...
EMSCRIPTEN_KEEPALIVE const double* explorer_outlines(const char* p_text, int n) {
    static std::vector<double> out;
    KeepFlags keep;
    out.assign(1, 0);
    Real80 p = 0;
    std::string error;
    if (!parse_p_value(p_text, p, error)) return out.data();
    try {
        fp_clear();
        const auto curves = region_outlines(round64(p), std::clamp(n, 16, 8192));
        out[0] = static_cast<double>(curves.size());
        for (const auto& c : curves) {
            out.push_back(static_cast<double>(c.size()));
            for (const FigurePoint& q : c) out.push_back(q.x), out.push_back(q.y);
        }
    } catch (const RunError&) {
        out.assign(1, 0);
    }
    return out.data();
}

// The spectrum of P: eigenvalues as a list (-1, -10, -1+3i, 4i, ...).
// {"ok":true,"n":N,"p":P,"all":[[lo,hi,lo_d,hi_d],...] (the eigenvalues
// from explorer_lambdas),
//  "largest":T or null,"small":"from0"|"every"|"none"|"notzero"}, or
// {"ok":false,"error":"p"|"empty"|"many"|"item","item":K,"text":S}.
EMSCRIPTEN_KEEPALIVE const char* explorer_spectrum(const char* p_text, const char* list) {
    KeepFlags keep;
    Real80 p = 0;
    std::string error;
    if (!parse_p_value(p_text, p, error))
        return answer("{\"ok\":false,\"error\":\"p\",\"text\":" + json_string(error) + "}");
    const std::vector<std::string> items = list_items(list);
    if (items.empty()) return answer("{\"ok\":false,\"error\":\"empty\"}");
    if (items.size() > most_eigenvalues)
        return answer("{\"ok\":false,\"error\":\"many\",\"item\":" + std::to_string(most_eigenvalues) + "}");
    std::vector<Lambda> lambdas(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        Eigenvalue e;
        if (!parse_eigenvalue(items[i], e, error) || !std::isfinite(e.re) || !std::isfinite(e.im)) {
            const std::string shown = items[i].size() > 40 ? items[i].substr(0, 40) + "..." : items[i];
            return answer("{\"ok\":false,\"error\":\"item\",\"item\":" + std::to_string(i) +
                          ",\"text\":" + json_string(shown) + "}");
        }
        lambdas[i].exact = {round64(e.re), round64(e.im)};
        lambdas[i].re = static_cast<double>(lambdas[i].exact.re);
        lambdas[i].im = static_cast<double>(lambdas[i].exact.im);
    }
    Spectrum next;
    next.p = round64(p);
    next.p_d = static_cast<double>(next.p);
    next.p_in_double = std::isfinite(next.p_d) && (next.p == 0 || std::fabs(next.p_d) > 1e-290) &&
                       std::fabs(next.p_d) < 1e290;
    next.lambdas = std::move(lambdas);
    const Spectrum before = std::move(spectrum);
    spectrum = std::move(next);
    try {
        fp_clear();
        for (Lambda& l : spectrum.lambdas) steps_in_double(l);
        whole_spectrum();
        spectrum.valid = true;
    } catch (const RunError& e) {
        spectrum = before;
        return answer("{\"ok\":false,\"error\":\"range\",\"text\":" +
                      json_string(run_error_message(e.code, p_text)) + "}");
    }
    const std::vector<StepInterval>& all = spectrum.all;
    std::string small = all.empty()             ? "none"
                        : std::isinf(all[0].hi) ? "every"
                        : all[0].lo == 0        ? "from0"
                                                : "notzero";
    std::string r = "{\"ok\":true,\"n\":" + std::to_string(spectrum.lambdas.size()) +
                    ",\"p\":" + json_string(text80(spectrum.p));
    r += ",\"all\":" + intervals_json(all) + ",\"small\":\"" + small +
         "\",\"largest\":" + (small == "from0" ? json_string(text80(all[0].hi)) : std::string("null")) + "}";
    return answer(r);
}

// The eigenvalues of the spectrum in double: their count, then re0, im0, re1, ...
EMSCRIPTEN_KEEPALIVE const double* explorer_lambdas() {
    static std::vector<double> out;
    out.assign(1, static_cast<double>(spectrum.lambdas.size()));
    for (const Lambda& l : spectrum.lambdas) out.push_back(l.re), out.push_back(l.im);
    return out.data();
}

// The stable step sizes of the whole spectrum in double, for the slider's
// track: lo0, hi0, lo1, hi1, ... after their count (hi is infinite when
// every larger h is stable).
EMSCRIPTEN_KEEPALIVE const double* explorer_stable_track() {
    static std::vector<double> out;
    out.assign(1, static_cast<double>(spectrum.all.size()));
    for (const StepInterval& iv : spectrum.all)
        out.push_back(static_cast<double>(iv.lo)), out.push_back(static_cast<double>(iv.hi));
    return out.data();
}

// One h over the spectrum: {"ok":true,"h_d":H,"stable":B,"inside":"1101..."}
// (a character for each eigenvalue), or {"ok":false} for an h that is not a
// number above 0.
EMSCRIPTEN_KEEPALIVE const char* explorer_test_h(const char* h_text) {
    KeepFlags keep;
    Real80 h = 0;
    if (!spectrum.valid || !read_real(h_text, h) || !(h > 0) || !std::isfinite(h))
        return answer("{\"ok\":false}");
    const double h_d = static_cast<double>(h);
    std::string inside;
    inside.reserve(spectrum.lambdas.size());
    try {
        fp_clear();
        for (Lambda& l : spectrum.lambdas) inside += stable_at(l, h, h_d) ? '1' : '0';
    } catch (const RunError&) {
        return answer("{\"ok\":false}");
    }
    bool stable = false;
    for (const StepInterval& iv : spectrum.all)
        if (h >= iv.lo && h <= iv.hi) stable = true;
    return answer("{\"ok\":true,\"h_d\":" + json_number(h_d) + ",\"stable\":" + (stable ? "true" : "false") +
                  ",\"inside\":\"" + inside + "\"}");
}

// The eigenvalues of a square matrix (rows on lines or after ";", entries
// after blanks or commas, each real or complex as an eigenvalue is written):
// {"ok":true,"lambdas":"l1, l2, ..."} with 17 digits, or
// {"ok":false,"error":"empty"|"square"|"entry"|"large","row":R,"text":S}.
EMSCRIPTEN_KEEPALIVE const char* explorer_matrix(const char* text) {
    KeepFlags keep;
    std::vector<std::vector<std::complex<double>>> rows;
    std::string line;
    const std::string t = text;
    std::vector<std::string> lines;
    for (char c : t) {
        if (c == '\n' || c == ';')
            lines.push_back(line), line.clear();
        else
            line += c;
    }
    lines.push_back(line);
    bool complex_entries = false;
    for (const std::string& l : lines) {
        const std::vector<std::string> items = list_items(l);
        if (items.empty()) continue;
        std::vector<std::complex<double>> row;
        for (const std::string& item : items) {
            Eigenvalue e;
            std::string error;
            if (!parse_eigenvalue(item, e, error) || !std::isfinite(e.re) || !std::isfinite(e.im) ||
                !std::isfinite(static_cast<double>(e.re)) || !std::isfinite(static_cast<double>(e.im))) {
                const std::string shown = item.size() > 40 ? item.substr(0, 40) + "..." : item;
                return answer("{\"ok\":false,\"error\":\"entry\",\"row\":" + std::to_string(rows.size() + 1) +
                              ",\"text\":" + json_string(shown) + "}");
            }
            if (e.im != 0) complex_entries = true;
            row.emplace_back(static_cast<double>(e.re), static_cast<double>(e.im));
        }
        rows.push_back(row);
        if (rows.size() > static_cast<std::size_t>(largest_matrix))
            return answer("{\"ok\":false,\"error\":\"large\",\"row\":" + std::to_string(largest_matrix) +
                          "}");
    }
    if (rows.empty()) return answer("{\"ok\":false,\"error\":\"empty\"}");
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i)
        if (static_cast<int>(rows[i].size()) != n)
            return answer("{\"ok\":false,\"error\":\"square\",\"row\":" + std::to_string(i + 1) +
                          ",\"n\":" + std::to_string(n) + ",\"m\":" + std::to_string(rows[i].size()) + "}");
    std::vector<std::complex<double>> values;
    if (complex_entries) {
        Eigen::MatrixXcd a(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) a(i, j) = rows[i][j];
        Eigen::ComplexEigenSolver<Eigen::MatrixXcd> solver(a, false);
        if (solver.info() != Eigen::Success) return answer("{\"ok\":false,\"error\":\"converge\"}");
        for (int i = 0; i < n; ++i) values.push_back(solver.eigenvalues()[i]);
    } else {
        Eigen::MatrixXd a(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) a(i, j) = rows[i][j].real();
        Eigen::EigenSolver<Eigen::MatrixXd> solver(a, false);
        if (solver.info() != Eigen::Success) return answer("{\"ok\":false,\"error\":\"converge\"}");
        for (int i = 0; i < n; ++i) values.push_back(solver.eigenvalues()[i]);
    }
    std::string list;
    for (const auto& v : values) {
        if (!list.empty()) list += ", ";
        char buf[80];
        const double re = v.real(), im = v.imag();
        if (im == 0)
            std::snprintf(buf, sizeof buf, "%.17g", re);
        else
            std::snprintf(buf, sizeof buf, "%.17g%+.17gi", re, im);
        list += buf;
    }
    return answer("{\"ok\":true,\"n\":" + std::to_string(n) + ",\"lambdas\":" + json_string(list) + "}");
}

}  // extern "C"
