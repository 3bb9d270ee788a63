// The batch tasks' own arithmetic: ranges and lists of P, the shortest text
// of a real, the stable step sizes of a set of eigenvalues, the figure's curves and ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "batch/figure.h"
#include "batch/prange.h"
#include "batch/report.h"
#include "batch/steps.h"
#include "batch/task_run.h"
#include "tests/support/language.h"

namespace {

Real80 real(const char* s) {
    return std::strtold(s, nullptr);
}

}  // namespace

TEST(PRange, RangesListsAndSingleValues) {
    struct Case {
        const char* text;
        std::vector<Real80> values;
        bool single;
    } cases[] = {
        {"0.3", {0.3L}, true},
        {" 0.3 ", {0.3L}, true},
        {"0:1:5", {0, 0.25L, 0.5L, 0.75L, 1}, false},
        {"1:-1:3", {1, 0, -1}, false},
        {"0.7:0.2:1", {0.7L}, false},
        {"0.1,-0.2,1e-3", {0.1L, -0.2L, 1e-3L}, false},
        {"0.30000000000000004", {real("0.30000000000000004")}, true},
    };
    for (const Case& c : cases) {
        PValues ps;
        std::string error;
        ASSERT_TRUE(parse_p_values(c.text, ps, error)) << c.text << ": " << error;
        EXPECT_EQ(ps.values, c.values) << c.text;
        EXPECT_EQ(ps.single, c.single) << c.text;
    }
    // Both ends of a long range are exact and the values climb evenly.
    PValues ps;
    std::string error;
    ASSERT_TRUE(parse_p_values("0.05:0.6:56", ps, error));
    ASSERT_EQ(ps.values.size(), 56u);
    EXPECT_EQ(ps.values.front(), 0.05L);
    EXPECT_EQ(ps.values.back(), 0.6L);
    for (std::size_t k = 1; k < ps.values.size(); ++k)
        EXPECT_NEAR(static_cast<double>(ps.values[k] - ps.values[k - 1]), 0.01, 1e-15) << k;
    // Each value is the one the decimal step gives when typed alone, so that
    // 0.5 stays out of the bulging case and 0.25 is the disk.
    for (int k = 0; k < 56; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "0.%02d", 5 + k);
        if (k == 55) std::snprintf(text, sizeof text, "0.60");
        EXPECT_EQ(ps.values[static_cast<std::size_t>(k)], real(text)) << text;
    }
    // Steps that are no decimal are rounded once from their exact value.
    ASSERT_TRUE(parse_p_values("0:1:4", ps, error));
    EXPECT_EQ(ps.values[1], 1.0L / 3);
    EXPECT_EQ(ps.values[2], 2.0L / 3);
    ASSERT_TRUE(parse_p_values("-1e-3:2.5E1:3", ps, error));
    EXPECT_EQ(ps.values[1], 12.4995L);
    ASSERT_TRUE(parse_p_values("1e-4000:-1e-4000:3", ps, error));
    EXPECT_EQ(ps.values[1], 0);
    EXPECT_EQ(ps.values[2], -1e-4000L);
}

TEST(PRange, BadRangesAndListsAreRefusedWithTheirReason) {
    const ScopedLanguage english("en");  // its messages in English
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"0.1:0.2", "FROM:TO:COUNT"}, {"0.1:0.2:3:4", "FROM:TO:COUNT"},
        {":0.2:3", "FROM:TO:COUNT"},  {"0.1:0.2:0", "COUNT"},
        {"0.1:0.2:100001", "COUNT"},  {"0.1:0.2:x", "COUNT"},
        {"0.1:0.2:-3", "COUNT"},      {"0.1,,0.2", "empty value"},
        {"0.1,", "empty value"},      {"0.1:0.2,3", "not both"},
        {"abc:0.2:3", "abc"},         {"0.1,1e36", "magnitude"},
    };
    for (const Case& c : cases) {
        PValues ps;
        std::string error;
        EXPECT_FALSE(parse_p_values(c.text, ps, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(PRange, TheRangeOutputsHoldTheFiguresOfEachP) {
    PValues ps;
    std::string error;
    ASSERT_TRUE(parse_p_values("-0.2:0.7:10", ps, error));
    const std::string json = ranges_json_all(ps.values);
    const std::string csv = ranges_csv(ps.values);
    std::size_t at = 0;
    for (Real80 p : ps.values) {
        std::string one = ranges_json(p);
        one.pop_back();
        const std::size_t found = json.find(one, at);
        EXPECT_NE(found, std::string::npos) << one;
        at = found;
    }
    EXPECT_EQ(json.front(), '[');
    // One header and one row per P, eleven fields each; the extent and the
    // imaginary extent are the JSON object's.
    EXPECT_EQ(
        csv.substr(0, csv.find('\n')),
        "p,case,re_min1,re_max1,re_min2,re_max2,im_max,imaginary_interval,extent_min,extent_max,im_extent");
    std::size_t rows = 0;
    for (std::size_t i = csv.find('\n'); i != std::string::npos && i + 1 < csv.size();
         i = csv.find('\n', i + 1)) {
        const std::string row = csv.substr(i + 1, csv.find('\n', i + 1) - i - 1);
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 10) << row;
        std::vector<std::string> fields;
        std::istringstream in(row);
        for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
        fields.resize(11);
        const std::string one = ranges_json(ps.values[rows]);
        const std::size_t extent = one.find("\"extent\":[");
        const std::string pair =
            extent == std::string::npos ? "," : one.substr(extent + 10, one.find(']', extent) - extent - 10);
        EXPECT_EQ(fields[8] + "," + fields[9], pair) << row;
        EXPECT_NE(one.find("\"im_extent\":" + fields[10] + ","), std::string::npos) << row << "\n" << one;
        ++rows;
    }
    EXPECT_EQ(rows, ps.values.size());
}

TEST(ShortestText, ReadsBackToTheSameValueWithNoDigitToSpare) {
    std::mt19937_64 rng(7);
    std::vector<Real80> values = {0.1L,     0.3L,         1.0L / 3, 0.125L,
                                  1e-4000L, -123456.789L, 1e35L,    0.30000000000000004L};
    std::uniform_real_distribution<double> mant(-1, 1);
    std::uniform_int_distribution<int> expo(-4900, 4900);
    for (int i = 0; i < 3000; ++i)
        values.push_back(std::ldexp(static_cast<Real80>(mant(rng)) + mant(rng) * 1e-17L, expo(rng) / 3));
    for (Real80 v : values) {
        const std::string t = shortest_real_text(v);
        EXPECT_EQ(std::strtold(t.c_str(), nullptr), v) << t;
        // One digit fewer does not read back.
        // Significant digits: from the first to the last that is not 0.
        std::string mantissa;
        for (char c : t.substr(0, t.find_first_of("eE")))
            if (c >= '0' && c <= '9' && (c != '0' || !mantissa.empty())) mantissa += c;
        const int digits = static_cast<int>(mantissa.find_last_not_of('0') + 1);
        char fewer[64];
        std::snprintf(fewer, sizeof fewer, "%.*Lg", std::max(1, digits - 1), v);
        if (digits > 1) {
            EXPECT_NE(std::strtold(fewer, nullptr), v) << t << " " << fewer;
        }
    }
    EXPECT_EQ(shortest_real_text(0.0L), "0");
    EXPECT_EQ(shortest_real_text(-0.0L), "0");
    EXPECT_EQ(shortest_real_text(0.25L), "0.25");
    EXPECT_EQ(shortest_real_text(-100.0L), "-100");
    EXPECT_EQ(shortest_real_text(1e20L), "100000000000000000000");
    EXPECT_EQ(shortest_real_text(1e21L), "1e+21");
    EXPECT_EQ(shortest_real_text(real("0.30000000000000004")), "0.30000000000000004");
}

TEST(Steps, EigenvaluesAreReadInTheirUsualForms) {
    const ScopedLanguage english("en");  // its messages in English
    struct Case {
        const char* text;
        Real80 re, im;
    } good[] = {
        {"-2", -2, 0},
        {"-1+3i", -1, 3},
        {"-1-3i", -1, -3},
        {"4i", 0, 4},
        {"-i", 0, -1},
        {"i", 0, 1},
        {"2.5e-3-1e2i", 2.5e-3L, -100},
        {" +0.5 ", 0.5L, 0},
        {"-1.5e+2+.5i", -150, 0.5L},
        {"3-i", 3, -1},
    };
    for (const Case& c : good) {
        Eigenvalue e;
        std::string error;
        ASSERT_TRUE(parse_eigenvalue(c.text, e, error)) << c.text;
        EXPECT_EQ(e.re, c.re) << c.text;
        EXPECT_EQ(e.im, c.im) << c.text;
    }
    for (const char* bad :
         {"", "x", "1+", "1+2", "i3", "1e", "--2", "1+2ii", "2i+1", "1e99999", "nan", "inf", "1,2"}) {
        Eigenvalue e;
        std::string error;
        EXPECT_FALSE(parse_eigenvalue(bad, e, error)) << bad;
        EXPECT_NE(error.find("bad eigenvalue"), std::string::npos);
    }
}

// The ends of the intervals, from mpmath at 800 digits on the same 80-bit
// inputs, rounded to 80 bits (tools/steps_reference.py).  They must come
// out exactly: two parts, one part, the disk (P = 0), the bulging region.
TEST(Steps, IntervalsAgreeWithHighPrecisionToTheLastDigit) {
    struct Case {
        const char* p;
        const char* lambda;
        std::vector<std::pair<const char*, const char*>> intervals;
    } cases[] = {
        {"0.05", "-2", {{"0", "1.12701665379258311479"}, {"8.87298334620741688521", "10"}}},
        {"0.05",
         "-3.5+0.2i",
         {{"0", "0.641874901925169554016"}, {"5.28818057302489643321", "5.46131962675864027776"}}},
        {"0.25", "-2", {{"0", "2"}}},
        {"0.25", "-1+3i", {{"0", "0.400000000000000000005"}}},
        {"0.25", "-1e-5", {{"0", "400000"}}},
        {"0", "-2", {{"0", "1"}}},
        {"0", "-1+3i", {{"0", "0.200000000000000000003"}}},
        {"0", "4i", {}},
        {"0.6", "4i", {{"0", "0.186338998124982474719"}}},
        {"0.6", "0.01+1i", {{"0.102695732285309150703", "0.670560054914025270079"}}},
        {"0.6", "-1-3i", {{"0", "0.518529281670173599760"}}},
        {"0.125", "-7.25+2.5i", {{"0", "0.394720293218140539363"}}},
        {"-0.5", "2", {{"1", "1.61803398874989484821"}}},
        {"-0.5", "-1+1i", {{"0", "0.574743073887021595702"}}},
        {"1e-6", "-100", {{"0", "0.0200000400001600007994"}, {"9999.97999995999983991", "10000"}}},
        {"0.30000000000000004", "-1e6+1e6i", {{"0", "1.94553301591956853935e-6"}}},
        {"1e6", "-0.001+1i", {{"0", "0.00141421258750056930231"}}},
        // The far interval two units of the last place wide, and one whose
        // lower end lies just below a half unit.
        {"1e-19", "-1", {{"0", "2.00000000000000000043"}, {"9999999999999999998", "10000000000000000000"}}},
        {"1.08e-19", "-1", {{"0", "2.00000000000000000043"}, {"9259259259259259257", "9259259259259259259"}}},
        // The far interval of a tiny P is narrower than the reals there.
        {"1e-4923", "-1", {{"0", "2"}}},
        {"1e-4923", "-3+4i", {{"0", "0.24"}}},
        {"-1e-4923", "-1", {{"0", "2"}}},
    };
    for (const Case& c : cases) {
        Eigenvalue e;
        std::string error;
        ASSERT_TRUE(parse_eigenvalue(c.lambda, e, error));
        const std::vector<StepInterval> got = stable_steps(real(c.p), e);
        ASSERT_EQ(got.size(), c.intervals.size()) << "P = " << c.p << ", lambda = " << c.lambda;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].lo, real(c.intervals[i].first))
                << c.p << " " << c.lambda << " " << number_text(got[i].lo);
            EXPECT_EQ(got[i].hi, real(c.intervals[i].second))
                << c.p << " " << c.lambda << " " << number_text(got[i].hi);
        }
    }
}

TEST(Steps, ScaledEigenvaluesScaleTheStepsExactlyAndSpecialCasesSaySo) {
    Eigenvalue base{-1, 3};
    const std::vector<StepInterval> one = stable_steps(0.3L, base);
    ASSERT_EQ(one.size(), 1u);
    for (int k : {-4000, -100, 7, 3000}) {
        const std::vector<StepInterval> scaled =
            stable_steps(0.3L, Eigenvalue{std::ldexp(-1.0L, k), std::ldexp(3.0L, k)});
        ASSERT_EQ(scaled.size(), 1u) << k;
        EXPECT_EQ(scaled[0].hi, std::ldexp(one[0].hi, -k)) << k;
    }
    // Touching parts (P = 1/8): one interval through the neck.
    const std::vector<StepInterval> neck = stable_steps(0.125L, Eigenvalue{-2, 0});
    ASSERT_EQ(neck.size(), 1u);
    EXPECT_EQ(neck[0].hi, 4);
    // The same for any eigenvalue on the axis, where z = -4 (the neck) lies
    // halfway along the interval [-8, 0]: h up to 8/|lambda|.
    for (Real80 l : {-9.86116044077753L, -155.76308606591672L, -3.0L, -1e-7L}) {
        const std::vector<StepInterval> whole = stable_steps(0.125L, Eigenvalue{l, 0});
        ASSERT_EQ(whole.size(), 1u) << number_text(l);
        EXPECT_EQ(whole[0].lo, 0);
        EXPECT_NEAR(static_cast<double>(whole[0].hi * -l), 8.0, 1e-15) << number_text(l);
    }
    // lambda = 0 is stable for every h; a growing mode says so.
    EXPECT_TRUE(std::isinf(stable_steps(0.3L, Eigenvalue{0, 0})[0].hi));
    const std::string text = steps_text(0.3L, {Eigenvalue{1, 1}, Eigenvalue{-2, 0}});
    EXPECT_NE(text.find("positive real part"), std::string::npos) << text;
    EXPECT_NE(text.find("no step size h > 0 is stable for all of them"), std::string::npos) << text;
}

// Every P the field takes, down to the smallest subnormal: the small steps
// of -1 end at the root of P h^2 - h + 2 next to 2 (2 itself below
// P = 2^-66), those of -1+i at 1, and nothing beyond the largest real is
// reported or raised.
TEST(Steps, TinyPKeepTheSmallSteps) {
    for (int e = -16445; e <= -20; e += 37) {
        for (Real80 sign : {1.0L, -1.0L}) {
            const Real80 p = sign * std::ldexp(1.0L, e);
            const std::vector<StepInterval> one = stable_steps(p, Eigenvalue{-1, 0});
            ASSERT_FALSE(one.empty()) << e;
            EXPECT_EQ(one[0].lo, 0) << e;
            if (e < -70) {
                EXPECT_EQ(one[0].hi, 2) << e;
            }
            EXPECT_NEAR(static_cast<double>(one[0].hi), 2, 1e-5) << e;
            for (const StepInterval& iv : one) EXPECT_TRUE(std::isfinite(iv.hi)) << e;
            const std::vector<StepInterval> two = stable_steps(p, Eigenvalue{-1, 1});
            ASSERT_FALSE(two.empty()) << e;
            if (e < -70) {
                EXPECT_EQ(two[0].hi, 1) << e;
            }
        }
    }
    // An end beyond the largest real is the run-time error of an overflow.
    EXPECT_THROW(stable_steps(1e-5L, Eigenvalue{-1e-4930L, 0}), RunError);
}

// --steps P -1 on the command line for a tiny P: the small steps, exit 0.
TEST(Steps, TheTaskGivesTheSmallStepsOfATinyP) {
    for (const char* p : {"1e-4923", "-1e-4923", "3.6e-4951", "1e-4940"}) {
        EXPECT_EQ(steps_text(real(p), {Eigenvalue{-1, 0}}).find("lambda = -1: stable for 0 < h <= 2\n"),
                  std::string("P = ").size() + shortest_real_text(real(p)).size() + 1)
            << p;
    }
}

TEST(Steps, TheIntersectionKeepsWhatEveryEigenvalueAllows) {
    // P = 0.05: -2 allows [0, 1.127] and [8.873, 10]; -3.5+0.2i allows
    // [0, 0.6419] and [5.288, 5.461]: together only [0, 0.6419].
    const std::vector<Eigenvalue> lambdas = {{-2, 0}, {-3.5L, 0.2L}};
    const std::string json = steps_json(0.05L, lambdas);
    EXPECT_NE(json.find("\"all\":[[0,0.641874901925169554]]"), std::string::npos) << json;
    EXPECT_EQ(json.find("{\"p\":0.05,\"eigenvalues\":[{\"re\":-2,\"im\":0,\"intervals\":[[0,"), 0u) << json;
    const std::string text = steps_text(0.05L, lambdas);
    EXPECT_NE(text.find("largest stable h from 0: 0.641874901925169554"), std::string::npos) << text;
    struct Case {
        std::vector<StepInterval> a, b, both;
    } cases[] = {
        {{{0, 1}, {3, 5}}, {{0.5L, 4}}, {{0.5L, 1}, {3, 4}}},
        {{{0, 1}}, {{2, 3}}, {}},
        {{{0, 2}}, {{0, 1}, {1.5L, 3}}, {{0, 1}, {1.5L, 2}}},
    };
    for (const Case& c : cases) {
        const std::vector<StepInterval> got = intersect_steps(c.a, c.b);
        ASSERT_EQ(got.size(), c.both.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].lo, c.both[i].lo);
            EXPECT_EQ(got[i].hi, c.both[i].hi);
        }
    }
}

TEST(Steps, AnEigenvalueFileNamesTheLineOfAFault) {
    const ScopedLanguage english("en");  // its messages in English
    const std::string dir = OBRAVIK_TEST_TMP;
    std::filesystem::create_directories(dir);
    const std::string good = dir + "/eigenvalues.txt", bad = dir + "/bad-eigenvalues.txt";
    std::ofstream(good) << "# the eigenvalues\n-2\n\n-1 3   # re im\n-1-3i\n  4i  \n";
    std::ofstream(bad) << "-2\n-1 3 4\n";
    std::vector<Eigenvalue> e;
    std::string error;
    ASSERT_TRUE(read_eigenvalue_file(good, e, error)) << error;
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[1].re, -1);
    EXPECT_EQ(e[1].im, 3);
    EXPECT_EQ(e[3].im, 4);
    EXPECT_FALSE(read_eigenvalue_file(bad, e, error));
    EXPECT_NE(error.find(bad + ":2: bad eigenvalue \"-1 3 4\""), std::string::npos) << error;
    EXPECT_FALSE(read_eigenvalue_file(dir + "/missing.txt", e, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    EXPECT_FALSE(read_eigenvalue_file(dir, e, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos);
    std::ofstream(bad) << "# nothing\n\n";
    EXPECT_FALSE(read_eigenvalue_file(bad, e, error));
    EXPECT_NE(error.find("holds no eigenvalue"), std::string::npos);
}

TEST(Figure, OutlinesLieOnTheCurveAndCountTheParts) {
    struct Case {
        Real80 p;
        std::size_t curves;
    } cases[] = {{0, 1},     {0.05L, 2}, {0.1L, 2}, {0.125L, 2}, {0.13L, 1},
                 {0.25L, 1}, {0.6L, 1},  {3, 1},    {-0.2L, 2},  {1e-6L, 2}};
    for (const Case& c : cases) {
        const auto outlines = region_outlines(c.p, 256);
        ASSERT_EQ(outlines.size(), c.curves) << static_cast<double>(c.p);
        for (const auto& curve : outlines) {
            for (const FigurePoint& q : curve) {
                const std::complex<long double> z(q.x, q.y);
                const long double r = std::abs(1.0L + z + static_cast<long double>(c.p) * z * z);
                ASSERT_NEAR(static_cast<double>(r), 1.0, 1e-9)
                    << static_cast<double>(c.p) << " at " << q.x << "," << q.y;
            }
            // Consecutive points are near each other: one continuous curve.
            double largest = 0, size = 0;
            for (std::size_t k = 1; k < curve.size(); ++k) {
                largest =
                    std::max(largest, std::hypot(curve[k].x - curve[k - 1].x, curve[k].y - curve[k - 1].y));
                size = std::max(size, std::hypot(curve[k].x - curve[0].x, curve[k].y - curve[0].y));
            }
            EXPECT_LT(largest, size / 10) << static_cast<double>(c.p);
        }
    }
}

TEST(Figure, TicksAreRoundNumbersAndTheWindowHoldsEveryRegion) {
    struct Case {
        double lo, hi;
        std::vector<std::string> labels;
    } cases[] = {
        {-8.7, 1.2, {"\u22128", "\u22126", "\u22124", "\u22122", "0"}},
        {-0.3, 0.35, {"\u22120.3", "\u22120.2", "\u22120.1", "0", "0.1", "0.2", "0.3"}},
        {-2.2, 2.2, {"\u22122", "\u22121", "0", "1", "2"}},
        {0.5, 2.5, {"0.5", "1.0", "1.5", "2.0", "2.5"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const FigureTick& t : nice_ticks(c.lo, c.hi)) got.push_back(t.label);
        EXPECT_EQ(got, c.labels) << c.lo << " " << c.hi;
    }
    const FigureScene s = figure_scene({0.125L, 0.25L, 0.5L, 1});
    ASSERT_EQ(s.regions.size(), 4u);
    EXPECT_EQ(s.regions[1].label, "P = 0.25");
    EXPECT_EQ(s.regions[1].id, "P_0.25");
    EXPECT_LT(s.x_min, -8);
    EXPECT_GT(s.x_max, 0.1);
    EXPECT_LT(s.y_min, -2);
    EXPECT_GT(s.y_max, 2);
    ASSERT_EQ(s.regions[0].intervals.size(), 2u);  // P = 1/8: the two touching parts
    EXPECT_EQ(s.regions[3].intervals.size(), 1u);
}

// The markers z = h lambda take their colour from the stable steps of
// lambda, at the step's own ends too; the window, the reference curves and
// the options' faults.
TEST(Figure, MarkersWindowAndReferenceCurves) {
    const ScopedLanguage english("en");  // its messages in English
    CommandLine cl;
    cl.marks = {"-1,-10", "-3+4i", "4i"};
    cl.mark_h = "0.2";
    cl.reference = "euler,second-order";
    FigureOptions o;
    std::string error;
    ASSERT_TRUE(parse_figure_options(cl, o, error)) << error;
    ASSERT_EQ(o.marks.size(), 4u);
    EXPECT_EQ(o.h, real("0.2"));
    const FigureScene s = figure_scene({0.5L}, o);
    ASSERT_EQ(s.marks.size(), 4u);
    // P = 1/2: z = -2 ends the real interval (stable); -0.6+0.8i lies inside;
    // 0.8i lies on the imaginary axis within sqrt(2P - 1)/P = 0: outside.
    EXPECT_TRUE(s.marks[0].inside);
    EXPECT_TRUE(s.marks[1].inside);
    EXPECT_TRUE(s.marks[2].inside);
    EXPECT_FALSE(s.marks[3].inside);
    EXPECT_DOUBLE_EQ(s.marks[1].z.x, -2);
    EXPECT_EQ(s.marks_label, "z = h\u03bb, h = 0.2");
    ASSERT_EQ(s.references.size(), 2u);
    EXPECT_EQ(s.references[0].label, "Euler (P = 0)");
    // Every marker is in the default window.
    for (const FigureMark& m : s.marks) {
        EXPECT_GE(m.z.x, s.x_min);
        EXPECT_LE(m.z.y, s.y_max);
    }
    // Exactly at the largest stable h of lambda = -10 (h = 0.2) and one ulp beyond.
    const std::vector<StepInterval> steps = stable_steps(0.5L, {-10, 0});
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(mark_inside(0.5L, {-10, 0}, steps.back().hi));
    EXPECT_FALSE(mark_inside(0.5L, {-10, 0}, std::nextafter(steps.back().hi, Real80(1))));

    CommandLine window;
    window.xlim = "-3:0.5";
    ASSERT_TRUE(parse_figure_options(window, o, error)) << error;
    const FigureScene w = figure_scene({0.3L}, o);
    EXPECT_EQ(w.x_min, -3);
    EXPECT_EQ(w.x_max, 0.5);
    EXPECT_LT(w.y_min, -1.9);  // the whole height of the region
    window.ylim = "-1:1";
    ASSERT_TRUE(parse_figure_options(window, o, error)) << error;
    const FigureScene both = figure_scene({0.3L}, o);
    EXPECT_EQ(both.y_min, -1);
    EXPECT_EQ(both.y_max, 1);

    struct Bad {
        const char* field;
        const char* value;
        const char* message;
    } bad[] = {
        {"xlim", "1:-1", "bad --xlim \"1:-1\""},
        {"ylim", "abc", "bad --ylim \"abc\""},
        {"xlim", "-1:", "bad --xlim"},
        {"h", "0", "bad --h \"0\""},
        {"h", "-1", "bad --h"},
        {"mark", "-1+", "--mark: bad eigenvalue \"-1+\""},
        {"reference", "euler,rk4", "bad --reference \"rk4\""},
    };
    for (const Bad& b : bad) {
        CommandLine c;
        c.mark_h = "1";
        c.marks = {"-1"};
        const std::string f = b.field;
        if (f == "xlim") c.xlim = b.value;
        if (f == "ylim") c.ylim = b.value;
        if (f == "h") c.mark_h = b.value;
        if (f == "mark") c.marks = {b.value};
        if (f == "reference") c.reference = b.value;
        EXPECT_FALSE(parse_figure_options(c, o, error)) << b.value;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

// The values of a task on several threads: taken in order, in both forms,
// and a failure of value k reaches the caller after the pieces before it.
TEST(TaskRun, ThreadsTakeTheValuesInOrderAndFailWhereOneThreadFails) {
    for (int jobs : {1, 3, 8}) {
        std::string got, want;
        for (std::size_t k = 0; k < 3000; ++k) want += std::to_string(k * 7) + ",";
        for_each_value(
            3000, jobs, [](std::size_t k) { return std::to_string(k * 7) + ","; },
            [&](std::size_t, std::string& piece) { got += piece; });
        EXPECT_EQ(got, want) << jobs;
        got.clear();
        for_each_value(
            40, jobs, [](std::size_t k) { return std::to_string(k); },
            [](std::size_t, std::string& prepared) { return prepared + ","; },
            [&](std::size_t, std::string& piece) { got += piece; });
        EXPECT_EQ(got.substr(0, 9), "0,1,2,3,4") << jobs;
        EXPECT_EQ(got.size(), std::string("0,1,2,3,4,5,6,7,8,9,").size() + 30 * 3u) << jobs;
        std::size_t taken = 0;
        EXPECT_THROW(for_each_value(
                         2000, jobs,
                         [](std::size_t k) {
                             if (k == 1234) run_error(rt_fp_overflow, "test");
                             return std::string("x");
                         },
                         [&](std::size_t k, std::string&) { taken = k + 1; }),
                     RunError);
        EXPECT_EQ(taken, 1234u) << jobs;
    }
}
