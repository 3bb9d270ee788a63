// obravik-psweep: the values of P that matter most, and many at random, each
// through every region computation, the stable step sizes of --steps (checked
// against their closed form for -1), the scene of --figure, the numeric
// outputs of --ranges and --boundary and the drawing of the result screen on
// the headless machine, in one process.  It reports how many values it ran, the run-time errors
// (by code, where they arose and the range of |P| they hit), the non-finite
// figures, the unexpected ends and the slowest value.
//
// The values:
//   borders      every value where the region changes its case or the plot
//                its window (0, +-0.03, 0.125, 1/6, 1/4, 1/2, the P whose
//                largest ordinate is 0.7, the largest value either way that
//                the field of 16 characters with 6 decimals can show), each
//                of both signs and N steps of one ulp to either side
//   exponents    +-2^e and the largest value below +-2^(e+1) for every
//                binary exponent e (or every K-th) from the smallest
//                subnormal up to the largest that the field shows
//   subnormals   random subnormals, the smallest and the largest
//   random       random bit patterns of sign, exponent and mantissa that
//                the field takes
//   texts        random decimal texts of at most 16 characters, read as
//                the entry field reads them, and a list of typed values
//
// Only values that the entry field takes are run; the others are counted.
// A run-time error is the program's report; it is expected where a figure
// of the screen is itself beyond the largest real (-1/P for the tiniest
// subnormals) and counted apart from the others; the overflow of --figure
// where -1/P is beyond its doubles (|P| below about 1e-307) is its right
// answer.  A wrong answer of --steps or --figure is a fault.
// Exit status: 0 when every value ended in a drawn screen or a run-time
// error, 1 when a figure was not finite, an answer wrong or a value ended otherwise (and, with
// --fail-on-run-error, when a run-time error arose for a P whose -1/P is a
// real), 2 for a bad option.
// A crash or a sanitizer report ends the process; the value is printed first.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "batch/options.h"
#include "batch/report.h"
#include "batch/startup.h"
#include "batch/steps.h"
#include "batch/task_run.h"
#include "core/figure.h"
#include "core/region.h"
#include "core/steps.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "program/driver/driver.h"
#include "program/driver/result.h"
#include "program/entry/field.h"
#include "program/graphics_screen/gstart.h"
#include "program/text_windows/exitproc.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// ---------------------------------------------------------------- values

struct Bits {  // the fields of an 80-bit real
    uint64_t mantissa;
    uint16_t sign_exponent;
};

Real80 from_bits(bool negative, unsigned exponent, uint64_t mantissa) {
    Real80 v = 0;
    Bits b{mantissa, static_cast<uint16_t>((negative ? 0x8000u : 0u) | (exponent & 0x7FFFu))};
    std::memcpy(&v, &b, sizeof b);
    return v;
}

Bits bits_of(Real80 v) {
    Bits b{};
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Value {
    Real80 p;
    const char* set;
    std::string text;  // the typed text for the values of the set "texts"
};

// The entry field of P: 16 characters with 6 decimals.
constexpr uint8_t field_width = 16, field_decimals = 6;

// What the field takes: a value within the limit that its text can show.
bool field_accepts(Real80 v) {
    if (!std::isfinite(v) || std::fabs(v) > max_dane_Real) return false;
    std::string shown;
    return field_shows(field_width, field_decimals, v, shown);
}

// The last value that the field takes going from inside (taken) towards outside.
Real80 field_edge(Real80 inside, Real80 outside) {
    for (int k = 0; k < 400 && std::nextafter(inside, outside) != outside; ++k) {
        Real80 mid = inside + (outside - inside) / 2;
        (field_accepts(mid) ? inside : outside) = mid;
    }
    return inside;
}

long outside_field = 0;  // generated values that the field would not take

// A value to run if the field takes it (told by keep_taken).
void add(std::vector<Value>& out, Real80 v, const char* set) {
    out.push_back({v, set, ""});
}

// The values of candidates that the field takes, appended to out in their
// order; the others are counted.  Reading a value into the field's text
// takes as long as a value's figures for the tiniest, so they are read on
// jobs threads.
void keep_taken(std::vector<Value>& out, const std::vector<Value>& candidates, int jobs) {
    for_each_value(
        candidates.size(), jobs,
        [&](std::size_t k) { return std::string(field_accepts(candidates[k].p) ? "1" : ""); },
        [&](std::size_t k, std::string& taken) {
            if (!taken.empty())
                out.push_back(candidates[k]);
            else
                ++outside_field;
        });
}

// v and n steps of one ulp to either side.
void around(std::vector<Value>& out, Real80 v, int n, const char* set) {
    Real80 up = v, down = v;
    add(out, v, set);
    for (int i = 0; i < n; ++i) {
        up = std::nextafter(up, std::numeric_limits<Real80>::infinity());
        down = std::nextafter(down, -std::numeric_limits<Real80>::infinity());
        add(out, up, set);
        add(out, down, set);
    }
}

Real80 largest_ordinate(Real80 p) {
    fp_clear();
    return classify_region(p).im_max;
}

// The values of P where the largest ordinate crosses 0.7 (the plot's window
// changes there), found on a grid and narrowed down to one ulp.
std::vector<Real80> ordinate_window_borders() {
    std::vector<Real80> borders;
    const int n = 4000;
    Real80 prev_p = -2;
    bool prev_above = largest_ordinate(prev_p) > 0.7L;
    for (int i = 1; i <= n; ++i) {
        Real80 p = -2 + 4.0L * i / n;
        bool above = largest_ordinate(p) > 0.7L;
        if (above != prev_above) {
            Real80 lo = prev_p, hi = p;
            for (int k = 0; k < 200 && std::nextafter(lo, hi) != hi; ++k) {
                Real80 mid = lo + (hi - lo) / 2;
                if ((largest_ordinate(mid) > 0.7L) == prev_above)
                    lo = mid;
                else
                    hi = mid;
            }
            borders.push_back(hi);
        }
        prev_p = p;
        prev_above = above;
    }
    return borders;
}

struct Options {
    int ulps = 64;
    int exponent_step = 1;
    long subnormals = 1000;
    long random = 100000;
    long texts = 10000;
    uint64_t seed = 1;
    bool fail_on_run_error = false;
    int examples = 5;
    int jobs = 0;  // 0: the processors available
};

// The values in the order of their sets, each the field takes; the checks
// run on jobs threads, the random numbers are drawn as on one.
std::vector<Value> make_values(const Options& o, int jobs, long& refused_texts) {
    std::vector<Value> values, v;  // v: the candidates of a set
    std::mt19937_64 rng(o.seed);

    // The largest value either way that the field shows.
    const Real80 top = field_edge(1, max_dane_Real), bottom = field_edge(-1, -max_dane_Real);
    std::vector<Real80> borders = {0, 0.03L, 0.125L, 1.0L / 6.0L, 0.25L, 0.5L, 1, top, -bottom};
    for (Real80 b : ordinate_window_borders()) borders.push_back(b);
    for (Real80 b : borders) {
        around(v, b, o.ulps, "borders");
        if (b != 0) around(v, -b, o.ulps, "borders");
    }
    const unsigned top_exponent = bits_of(std::max(top, -bottom)).sign_exponent & 0x7FFFu;

    for (unsigned e = 0; e <= top_exponent; e += static_cast<unsigned>(o.exponent_step)) {
        for (bool neg : {false, true}) {
            if (e == 0) {  // the subnormal binade: its smallest and largest value
                add(v, from_bits(neg, 0, 1), "exponents");
                add(v, from_bits(neg, 0, (uint64_t{1} << 63) - 1), "exponents");
                continue;
            }
            add(v, from_bits(neg, e, uint64_t{1} << 63), "exponents");
            add(v, from_bits(neg, e, ~uint64_t{0}), "exponents");
        }
    }
    // The extremes themselves, whatever the step: the smallest normal, the
    // largest value of the top binade that the field shows.
    for (bool neg : {false, true}) add(v, from_bits(neg, 1, uint64_t{1} << 63), "exponents");
    add(v, top, "exponents");
    add(v, bottom, "exponents");

    for (long i = 0; i < o.subnormals; ++i) {
        uint64_t m = rng() >> 1;  // integer bit clear
        if (m == 0) m = 1;
        add(v, from_bits(rng() & 1, 0, m), "subnormals");
    }
    keep_taken(values, v, jobs);

    // Random patterns: every exponent that the field takes equally likely.
    // They are drawn a batch at a time from a copy of the generator, three
    // numbers each, and checked on the threads; the generator then skips
    // the numbers of the patterns used, as if it had drawn until enough
    // were taken.
    for (long found = 0; found < o.random;) {
        std::vector<Value> batch(static_cast<std::size_t>(std::max(o.random - found, 64L)));
        std::mt19937_64 draw = rng;
        for (Value& c : batch) {
            unsigned e = static_cast<unsigned>(draw() % (top_exponent + 1));
            uint64_t m = draw();
            m = e == 0 ? m >> 1 : m | uint64_t{1} << 63;
            c = {from_bits(draw() & 1, e, m), "random", ""};
        }
        std::size_t used = 0;
        for_each_value(
            batch.size(), jobs,
            [&](std::size_t k) { return std::string(field_accepts(batch[k].p) ? "1" : ""); },
            [&](std::size_t k, std::string& taken) {
                if (found == o.random) return;
                used = k + 1;
                if (taken.empty()) return;
                values.push_back(batch[k]);
                ++found;
            });
        rng.discard(3 * used);
    }

    // Texts as a user types them: the listed ones, then random ones.
    std::vector<std::string> texts = {"1e-4000",         "-1e-4900", "3.6e-4951",        "-3.6e-4951",
                                      "1e-2467",         "5e-2467",  "4.9e-2467",        "1e-2000",
                                      "-1e-2500",        "1e-4951",  "999999999.999999", "-99999999.999999",
                                      "0.1666666666667", "0.125",    "0.0300000000001",  "1E-35"};
    std::uniform_int_distribution<int> digit(0, 9);
    for (long i = 0; i < o.texts; ++i) {
        std::string t = rng() & 1 ? "-" : "";
        int exponent = static_cast<int>(rng() % 4962) - 4952;  // -4952 .. 9
        std::string e = "e" + std::to_string(exponent);
        int room = 16 - static_cast<int>(t.size() + e.size());
        int digits = 1 + static_cast<int>(rng() % static_cast<unsigned>(std::max(1, room - 1)));
        t += std::to_string(1 + digit(rng) % 9);
        if (digits > 1) {
            t += '.';
            for (int k = 1; k < digits && static_cast<int>(t.size()) < 16 - static_cast<int>(e.size()); ++k)
                t += static_cast<char>('0' + digit(rng));
        }
        texts.push_back(t + e);
    }
    refused_texts = 0;
    for_each_value(
        texts.size(), jobs,
        [&](std::size_t k) {
            long double p = 0;
            std::string error;
            if (!parse_p_value(texts[k], p, error)) return std::string();
            return std::string(reinterpret_cast<const char*>(&p), sizeof p);
        },
        [&](std::size_t k, std::string& read) {
            if (read.empty()) {
                ++refused_texts;
                return;
            }
            long double p = 0;
            std::memcpy(&p, read.data(), sizeof p);
            values.push_back({p, "texts", texts[k]});
        });
    return values;
}

// ---------------------------------------------------------------- one value

enum class Outcome { drawn, run_error, non_finite, unexpected, wrong };

struct Result {
    Outcome outcome = Outcome::drawn;
    int code = 0;          // the run-time error
    std::string stage;     // where the value stopped
    std::string detail;    // the run-time's place, or what was not finite
    bool restart = false;  // the modules start again before the next value
};

bool finite_region(const RegionState& region, std::string& what) {
    auto check = [&](Real80 v, const char* name) {
        if (!std::isfinite(v) && what.empty()) what = name;
    };
    for (int i = 1; i <= 2; ++i) {
        check(region.re_min(i), "re_min");
        check(region.re_max(i), "re_max");
    }
    check(region.im_max, "im_max");
    check(region.plot_window.x_min, "plot window x_min");
    check(region.plot_window.x_max, "plot window x_max");
    check(region.plot_window.y_min, "plot window y_min");
    check(region.plot_window.y_max, "plot window y_max");
    check(region.centre_re, "centre_re");
    check(region.half_width, "half_width");
    check(region.cross_height, "cross_height");
    return what.empty();
}

// --steps for eigenvalues of modulus 1 to 5: ends finite, in order, and
// the small steps of -1 ending where the closed form says (1/P from 1/8 up,
// else 4 / (1 + sqrt(1 - 8P))).  An empty detail: right.
std::string check_steps(Real80 p) {
    const Eigenvalue lambdas[] = {{-1, 0}, {-1, 1}, {-3, 4}, {0, 4}, {0.5L, 2}};
    for (const Eigenvalue& e : lambdas) {
        const std::vector<StepInterval> steps = stable_steps(p, e);
        Real80 last = -1;
        for (const StepInterval& iv : steps) {
            if (!std::isfinite(iv.lo) || !std::isfinite(iv.hi) || iv.lo > iv.hi || iv.lo <= last)
                return "intervals not finite or out of order";
            last = iv.hi;
        }
        if (e.re == -1 && e.im == 0) {
            const Real80 want = p >= 0.125L ? 1 / p : 4 / (1 + std::sqrt(1 - 8 * p));
            if (steps.empty() || steps[0].lo != 0 || !(std::fabs(steps[0].hi - want) <= want * 1e-15L))
                return "the small steps of -1 are not 0 < h <= " + number_text(want);
        }
    }
    (void)steps_text(p, {lambdas, lambdas + 5});
    (void)steps_json(p, {lambdas, lambdas + 5});
    return "";
}

// --figure: a window of finite doubles round finite outlines, or the
// overflow error where -1/P is beyond the doubles of the figure.
std::string check_figure(Real80 p, bool& beyond) {
    beyond = false;
    try {
        const FigureScene scene = figure_scene({p}, FigureOptions{});
        if (!(scene.x_max > scene.x_min) || !(scene.y_max > scene.y_min) ||
            !std::isfinite(scene.x_max - scene.x_min) || !std::isfinite(scene.y_max - scene.y_min))
            return "the window is not finite";
        for (const FigureRegion& r : scene.regions)
            for (const auto& outline : r.outlines)
                for (const FigurePoint& q : outline)
                    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return "an outline point is not finite";
    } catch (const RunError& e) {
        fp_clear();
        const bool out_of_range = std::fabs(1 / p) > 1e307L;
        fp_clear();
        if (e.code == rt_fp_overflow && out_of_range) {
            beyond = true;
            return "";
        }
        throw;
    }
    return "";
}

// Everything of one value but the screen, on any thread: --steps, --figure,
// the region, --ranges and --boundary.  An outcome other than drawn ends the
// value; restart: the value ended in a way after which the program's modules
// start again (as after a failed screen).
Result value_figures(Real80 p) {
    Result r;
    try {
        r.stage = "--steps";
        fp_clear();
        r.detail = check_steps(p);
        if (r.detail.empty()) {
            r.stage = "--figure";
            fp_clear();
            bool beyond = false;
            r.detail = check_figure(p, beyond);
        }
        if (!r.detail.empty()) {
            r.outcome = Outcome::wrong;
            return r;
        }
    } catch (const RunError& e) {
        r.outcome = Outcome::run_error;
        r.code = e.code;
        r.detail = e.where;
        return r;
    }
    r.stage = "region";
    try {
        fp_clear();
        const RegionState region = classify_region(p);
        if (!finite_region(region, r.detail)) {
            r.outcome = Outcome::non_finite;
            return r;
        }
        fp_clear();
        const std::vector<BoundarySample> samples = boundary_samples(classify_region(p));
        for (const BoundarySample& s : samples)
            if (!std::isfinite(s.t) || !std::isfinite(s.x) || !std::isfinite(s.y)) {
                r.outcome = Outcome::non_finite;
                r.detail =
                    std::string("boundary point of arc ") + std::to_string(s.arc) + " (" + s.kind + ")";
                return r;
            }
        r.stage = "--ranges";
        fp_clear();
        (void)ranges_text(p);
        (void)ranges_json(p);
        r.stage = "--boundary";
        fp_clear();
        (void)boundary_csv(p);
    } catch (const RunError& e) {
        // The numeric outputs turn a NaN or an infinity into a run-time error of their own.
        r.outcome = e.where == "number_text" ? Outcome::non_finite : Outcome::run_error;
        r.code = e.code;
        r.detail = e.where;
        r.restart = true;
    } catch (const std::exception& e) {
        r.outcome = Outcome::unexpected;
        r.detail = e.what();
        r.restart = true;
    }
    return r;
}

// The result screen of a value whose figures are right, on the headless
// machine (the calling thread's); after a value that did not end in a drawn
// screen the next starts afresh.
void value_screen(Real80 p, Result& r, VirtualClockHost& host, CommandLine& cl) {
    if (r.outcome == Outcome::drawn) try {
            r.stage = "result screen";
            show_result_screen(p);
            leave_graphics();
        } catch (const RunError& e) {
            r.outcome = e.where == "number_text" ? Outcome::non_finite : Outcome::run_error;
            r.code = e.code;
            r.detail = e.where;
            r.restart = true;
        } catch (const ProgramExit& e) {
            r.outcome = Outcome::unexpected;
            r.detail = "program end with status " + std::to_string(e.code);
            r.restart = true;
        } catch (const ScriptExhausted&) {
            r.outcome = Outcome::unexpected;
            r.detail = "kept waiting for a key";
            r.restart = true;
        } catch (const std::exception& e) {
            r.outcome = Outcome::unexpected;
            r.detail = e.what();
            r.restart = true;
        }
    if (r.restart) {
        // Whatever the screen was left in, the next value starts afresh.
        set_host(&host);
        start_modules(cl, 3);
        set_result_colours();
    }
}

// A Result handed from a worker to the calling thread as bytes: outcome,
// code, restart, the time in ms, then stage and detail.
std::string pack_result(const Result& r, double ms) {
    struct {
        int outcome, code, restart;
        double ms;
    } head{static_cast<int>(r.outcome), r.code, r.restart ? 1 : 0, ms};
    std::string b(reinterpret_cast<const char*>(&head), sizeof head);
    const std::uint32_t stage = static_cast<std::uint32_t>(r.stage.size());
    b.append(reinterpret_cast<const char*>(&stage), sizeof stage);
    b += r.stage;
    b += r.detail;
    return b;
}

Result unpack_result(const std::string& b, double& ms) {
    struct {
        int outcome, code, restart;
        double ms;
    } head{};
    std::memcpy(&head, b.data(), sizeof head);
    std::uint32_t stage = 0;
    std::memcpy(&stage, b.data() + sizeof head, sizeof stage);
    Result r;
    r.outcome = static_cast<Outcome>(head.outcome);
    r.code = head.code;
    r.restart = head.restart != 0;
    ms = head.ms;
    const std::size_t at = sizeof head + sizeof stage;
    r.stage.assign(b, at, stage);
    r.detail.assign(b, at + stage, std::string::npos);
    return r;
}

// ---------------------------------------------------------------- crashes

// The value each thread runs: a crash names the value of the thread it hit.
thread_local char current_value[128] = "(none: the values were being made)";

void say_current_value() {
    const char head[] = "obravik-psweep: ended while running P = ";
    ssize_t ignored = ::write(2, head, sizeof head - 1);
    ignored = ::write(2, current_value, std::strlen(current_value));
    ignored = ::write(2, "\n", 1);
    (void)ignored;
}

// The workers start with every signal held for the calling thread; a crash
// on one of them must still reach the handler there (a held fault signal
// ends the process at once, unnamed).
void take_fatal_signals() {
    static thread_local bool taken = false;
    if (taken) return;
    taken = true;
    sigset_t faults;
    sigemptyset(&faults);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaddset(&faults, sig);
    pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
}

void on_fatal_signal(int sig) {
    say_current_value();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

std::string show(Real80 p);

// A value as the report names it: its bits, and the text typed.
std::string shown_value(const Value& val) {
    return show(val.p) + (val.text.empty() ? "" : " typed \"" + val.text + "\"");
}

std::string show(Real80 p) {
    char buf[96];
    Bits b = bits_of(p);
    std::snprintf(buf, sizeof buf, "%.21Lg [%04x:%016llx]", p, b.sign_exponent,
                  static_cast<unsigned long long>(b.mantissa));
    return buf;
}

// ---------------------------------------------------------------- report

struct ErrorGroup {
    long count = 0;
    Real80 smallest = std::numeric_limits<Real80>::infinity(), largest = 0;
    std::vector<std::string> examples;
};

const char* usage =
    "Usage: obravik-psweep [--ulps N] [--exponent-step K] [--subnormals N] [--random N]\n"
    "                      [--texts N] [--seed S] [--examples N] [--jobs N] [--fail-on-run-error]\n"
    "Runs values of P through --steps, --figure, the region, --ranges, --boundary and the\n"
    "result screen.\n"
    "  --ulps N           steps of one ulp to either side of every border (64)\n"
    "  --exponent-step K  every K-th binary exponent (1: all of them)\n"
    "  --subnormals N     random subnormals (1000)\n"
    "  --random N         random bit patterns that the field takes (100000)\n"
    "  --texts N          random decimal texts read as the entry field reads them (10000)\n"
    "  --seed S           of the random values (1)\n"
    "  --examples N       values shown for each kind of fault (5)\n"
    "  --jobs N           threads for the values, 1 to 256 (every processor this process\n"
    "                     may use); the report is the same but for its times\n"
    "  --fail-on-run-error  a run-time error fails the sweep too, unless -1/P is beyond\n"
    "                     the largest real\n"
    "Exit status: 0 no fault, 1 a non-finite figure, a wrong answer or an unexpected end (or a run-time\n"
    "error with --fail-on-run-error), 2 a bad option.\n";

bool number_arg(int argc, char** argv, int& i, long long& v) {
    const char* a = argv[i];
    const char* text = nullptr;
    if (const char* eq = std::strchr(a, '=')) {
        text = eq + 1;
    } else if (i + 1 < argc) {
        text = argv[++i];
    } else {
        return false;
    }
    char* end = nullptr;
    v = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && v >= 0;
}

bool is(const char* a, const char* name) {
    std::size_t n = std::strlen(name);
    return std::strncmp(a, name, n) == 0 && (a[n] == '\0' || a[n] == '=');
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        long long v = 0;
        bool ok = true;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else if (std::strcmp(a, "--fail-on-run-error") == 0) {
            o.fail_on_run_error = true;
        } else if (is(a, "--ulps")) {
            if ((ok = number_arg(argc, argv, i, v))) o.ulps = static_cast<int>(std::min(v, 1LL << 20));
        } else if (is(a, "--exponent-step")) {
            if ((ok = number_arg(argc, argv, i, v) && v > 0))
                o.exponent_step = static_cast<int>(std::min(v, 1LL << 16));
        } else if (is(a, "--subnormals")) {
            if ((ok = number_arg(argc, argv, i, v))) o.subnormals = static_cast<long>(v);
        } else if (is(a, "--random")) {
            if ((ok = number_arg(argc, argv, i, v))) o.random = static_cast<long>(v);
        } else if (is(a, "--texts")) {
            if ((ok = number_arg(argc, argv, i, v))) o.texts = static_cast<long>(v);
        } else if (is(a, "--seed")) {
            if ((ok = number_arg(argc, argv, i, v))) o.seed = static_cast<uint64_t>(v);
        } else if (is(a, "--jobs")) {
            if ((ok = number_arg(argc, argv, i, v) && v >= 1 && v <= max_task_jobs))
                o.jobs = static_cast<int>(v);
        } else if (is(a, "--examples")) {
            if ((ok = number_arg(argc, argv, i, v))) o.examples = static_cast<int>(std::min(v, 1000LL));
        } else {
            std::fprintf(stderr, "obravik-psweep: unknown option %s\n%s", a, usage);
            return 2;
        }
        if (!ok && is(a, "--jobs")) {
            std::fprintf(stderr, "obravik-psweep: --jobs needs a number of threads from 1 to %ld\n",
                         max_task_jobs);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "obravik-psweep: %s needs a whole number%s\n", a,
                         is(a, "--exponent-step") ? " from 1" : "");
            return 2;
        }
    }

    // Under the sanitizers their report comes first and then the value;
    // without them a fatal signal names the value before the process ends.
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(say_current_value);
    else
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(sig, on_fatal_signal);

    machine().echo_stdout = false;
    VirtualClockHost host(1000);  // Esc for the graphics diagnostic, as the batch tasks
    set_host(&host);
    CommandLine cl;
    cl.jobs = o.jobs;
    start_modules(cl, 3);
    set_result_colours();

    long refused_texts = 0;
    const std::vector<Value> values =
        make_values(o, task_jobs(cl, std::numeric_limits<std::size_t>::max(), 8), refused_texts);

    std::map<std::string, long> per_set;
    long drawn = 0, run_errors = 0, non_finite = 0, unexpected = 0, wrong = 0;
    long beyond_range = 0;  // run-time errors of a P whose -1/P is beyond the largest real
    std::map<std::tuple<int, std::string, std::string>, ErrorGroup> errors;  // code, stage, place
    std::vector<std::string> fault_examples;
    double slowest_ms = -1, total_ms = 0;
    std::string slowest;

    // The figures of the values on the threads, a bounded window ahead;
    // each screen drawn here, on the one headless machine, in the order of
    // the values, and counted in that order.  A value's time is its figures'
    // and its screen's.
    const int jobs = task_jobs(cl, values.size(), 8);
    const auto started = std::chrono::steady_clock::now();
    for_each_value(
        values.size(), jobs,
        [&](std::size_t k) {
            take_fatal_signals();
            const Value& val = values[k];
            std::snprintf(current_value, sizeof current_value, "%s", shown_value(val).c_str());
            const auto t0 = std::chrono::steady_clock::now();
            const Result r = value_figures(val.p);
            return pack_result(
                r, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        },
        [&](std::size_t k, std::string& piece) {
            const Value& val = values[k];
            const std::string shown = shown_value(val);
            std::snprintf(current_value, sizeof current_value, "%s", shown.c_str());
            ++per_set[val.set];
            double ms = 0;
            Result r = unpack_result(piece, ms);
            const auto t0 = std::chrono::steady_clock::now();
            value_screen(val.p, r, host, cl);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            total_ms += ms;
            if (ms > slowest_ms) {
                slowest_ms = ms;
                slowest = shown;
            }
            switch (r.outcome) {
                case Outcome::drawn:
                    ++drawn;
                    break;
                case Outcome::run_error: {
                    ++run_errors;
                    fp_clear();
                    if (!std::isfinite(-1 / val.p)) ++beyond_range;
                    fp_clear();
                    ErrorGroup& g = errors[{r.code, r.stage, r.detail}];
                    ++g.count;
                    Real80 a = std::fabs(val.p);
                    g.smallest = std::min(g.smallest, a);
                    g.largest = std::max(g.largest, a);
                    if (static_cast<int>(g.examples.size()) < o.examples) g.examples.push_back(shown);
                    break;
                }
                case Outcome::non_finite:
                case Outcome::unexpected:
                case Outcome::wrong: {
                    (r.outcome == Outcome::non_finite ? non_finite
                     : r.outcome == Outcome::wrong    ? wrong
                                                      : unexpected)++;
                    if (static_cast<int>(fault_examples.size()) < o.examples * 4)
                        fault_examples.push_back(std::string(r.outcome == Outcome::non_finite ? "non-finite "
                                                             : r.outcome == Outcome::wrong
                                                                 ? "wrong answer "
                                                                 : "unexpected end ") +
                                                 "in " + r.stage + " (" + r.detail + "): P = " + shown);
                    break;
                }
            }
        });
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::snprintf(current_value, sizeof current_value, "(after the last value)");
    set_host(nullptr);

    std::printf("obravik-psweep: %zu values (seed %llu)\n", values.size(),
                static_cast<unsigned long long>(o.seed));
    for (const auto& [set, n] : per_set) std::printf("  %-11s %ld\n", set.c_str(), n);
    std::printf("  not taken by the field (not run): %ld values, %ld typed texts\n", outside_field,
                refused_texts);
    std::printf("drawn result screens: %ld\n", drawn);
    std::printf("run-time errors: %ld (%ld where -1/P is beyond the largest real, %ld others)\n", run_errors,
                beyond_range, run_errors - beyond_range);
    for (const auto& [key, g] : errors) {
        const auto& [code, stage, place] = key;
        std::printf("  %d in %s (%s): %ld values, |P| from %.4Lg to %.4Lg\n", code, stage.c_str(),
                    place.c_str(), g.count, g.smallest, g.largest);
        for (const std::string& e : g.examples) std::printf("      P = %s\n", e.c_str());
    }
    std::printf("non-finite figures: %ld\n", non_finite);
    std::printf("unexpected ends: %ld\n", unexpected);
    std::printf("wrong answers of --steps or --figure: %ld\n", wrong);
    for (const std::string& e : fault_examples) std::printf("  %s\n", e.c_str());
    std::printf("crashes: 0 (a crash ends the sweep and names its value)\n");
    std::printf("time: %.1f s on %d threads, %.1f s of work, %.3f ms per value; slowest %.3f ms at P = %s\n",
                wall_s, jobs, total_ms / 1000,
                values.empty() ? 0.0 : total_ms / static_cast<double>(values.size()), slowest_ms,
                slowest.c_str());

    bool failed =
        non_finite > 0 || unexpected > 0 || wrong > 0 || (o.fail_on_run_error && run_errors > beyond_range);
    return failed ? 1 : 0;
}
