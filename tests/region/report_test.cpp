// The numeric outputs of the command line: the ranges as text and JSON, and
// the traced boundary as CSV.
#include "batch/report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/region.h"
#include "platform/machine.h"
#include "program/driver/result.h"

namespace {

// A number of the outputs read back: 21 significant digits carry every bit
// of the 80-bit real.  The web build's 128-bit real has 113 bits, of which
// the 21 digits keep all but the last few (relative 1e-20).
#ifdef __EMSCRIPTEN__
#define EXPECT_OUTPUT_NUMBER(read, value)                          \
    EXPECT_LE(std::fabs(static_cast<long double>(read) - (value)), \
              1e-20L * std::fabs(static_cast<long double>(value)))
#else
// Exact equality on this branch. The tolerance of the other branch is relative, so a value of 0
// leaves a tolerance of 0 and must be read back as exactly 0 there too.
#define EXPECT_OUTPUT_NUMBER(read, value) EXPECT_EQ(read, value)
#endif

// A small JSON reader: enough to check that the output is valid JSON and to
// look at its members.
struct Json {
    // Tells which of the fields below holds the value; the others keep their defaults. The reader
    // leaves it at null only where the text ended before a value began.
    enum Kind { null, boolean, number, string, array, object } kind = null;
    bool b = false;
    long double n = 0;
    std::string s;
    std::vector<Json> items;
    std::map<std::string, Json> members;
};

// A recursive-descent reader over one text. The position only moves forward and errors do not
// throw: they clear ok, so the result counts only after ok has been checked, as parse_json does.
struct JsonReader {
    // A reference, not a copy: the text has to outlive the reader.
    const std::string& text;
    std::size_t at = 0;
    // Once cleared, it stays false for the rest of the text.
    bool ok = true;

    // The cast keeps bytes from 0x80 up out of the negative range, for which isspace is undefined.
    void blanks() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    }
    // A false result is not an error by itself. Callers use it to test for an optional ',' or an
    // early closing bracket, and clear ok themselves where the character is required. Blanks are
    // skipped even when the character does not match.
    bool take(char c) {
        blanks();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Returns the characters between the quotes. For an escape it drops the backslash and keeps
    // the next character as it stands, so \" adds a quote without ending the string.
    std::string str() {
        std::string r;
        if (!take('"')) {
            ok = false;
            return r;
        }
        while (at < text.size() && text[at] != '"') {
            // JSON allows no raw control characters in a string. The comparison is unsigned so
            // that bytes from 0x80 up do not look smaller than 0x20.
            if (static_cast<unsigned char>(text[at]) < 0x20) ok = false;
            if (text[at] == '\\') ++at;
            r += text[at++];
        }
        if (!take('"')) ok = false;
        return r;
    }
    // Picks the kind from the first character after the blanks and calls itself for members and
    // items. Whatever fits no other kind falls to the number branch and fails there; the word null
    // does so too, so it is not accepted.
    Json value() {
        Json v;
        blanks();
        if (at >= text.size()) {
            ok = false;
            return v;
        }
        const char c = text[at];
        if (c == '{') {
            ++at;
            v.kind = Json::object;
            // The empty object has to leave here, because the loop below demands a member after
            // '{' and after each ','. That also rejects a trailing comma, since str() then finds
            // '}' instead of a quote.
            if (take('}')) return v;
            do {
                std::string key = str();
                if (!take(':')) ok = false;
                if (v.members.count(key)) ok = false;  // no duplicate keys
                v.members[key] = value();
            } while (ok && take(','));
            if (!take('}')) ok = false;
        } else if (c == '[') {
            ++at;
            v.kind = Json::array;
            // As with objects, the empty array leaves early. In "[1,]" the value after the comma
            // starts at ']', reaches the number branch without a digit and clears ok.
            if (take(']')) return v;
            do v.items.push_back(value());
            while (ok && take(','));
            if (!take(']')) ok = false;
        } else if (c == '"') {
            v.kind = Json::string;
            v.s = str();
        } else if (text.compare(at, 4, "true") == 0 || text.compare(at, 5, "false") == 0) {
            v.kind = Json::boolean;
            // One of the two words has matched in full, so the first letter is enough to tell them
            // apart and to choose the length to skip.
            v.b = text[at] == 't';
            at += v.b ? 4 : 5;
        } else {
            // The number grammar of JSON: -?(0|[1-9]d*)(.d+)?([eE][+-]?d+)?
            v.kind = Json::number;
            const std::size_t start = at;
            if (text[at] == '-') ++at;
            // Returns how many digits it passed, so that each place that needs at least one can
            // reject zero.
            auto digits = [&] {
                const std::size_t d = at;
                while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
                return at - d;
            };
            // A leading 0 stands alone: for "01" only the 0 is taken, and the 1 left behind is
            // neither a separator nor the end of the text, so the parse fails.
            if (at < text.size() && text[at] == '0')
                ++at;
            else if (digits() == 0)
                ok = false;
            if (at < text.size() && text[at] == '.') {
                ++at;
                if (digits() == 0) ok = false;
            }
            if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
                ++at;
                if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
                if (digits() == 0) ok = false;
            }
            // Only the span checked by the grammar is converted. On its own strtold would also
            // take hexadecimal numbers, "inf" and "nan", which JSON does not have.
            v.n = std::strtold(text.substr(start, at - start).c_str(), nullptr);
        }
        return v;
    }
};

// Reads one value and accepts the text only if nothing but blanks follows it. The value is
// returned even on failure, so callers test ok first.
Json parse_json(const std::string& text, bool& ok) {
    JsonReader r{text};
    Json v = r.value();
    r.blanks();
    ok = r.ok && r.at == text.size();
    return v;
}

// Starts each test from a reset machine and a known global region for P = 0.3, a value that lets a
// test notice when an output function has overwritten it.
class Report : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_machine();
        current_region = classify_region(0.3L);
    }
};

TEST_F(Report, RangesTextOfTheWideCase) {
    EXPECT_EQ(ranges_text(0.6L),
              "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v = 0.6000000\n"
              "OBSZAR SPOJNY\n"
              "Re_min  = -1.6784876\n"
              "Re_max  =  0.0118209\n"
              "Im_max  = 1.6244657\n");
    // The program's region is not touched.
    EXPECT_EQ(current_region.param_p, 0.3L);
}

TEST_F(Report, RangesTextWithTwoIntervals) {
    // re_min[2] is -100 with seven decimals (12 characters) and re_max[2] is
    // right-aligned to the same 12 characters.
    EXPECT_EQ(ranges_text(0.01L),
              "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v = 0.0100000\n"
              "CZESC OBSZARU BLIZSZA  (0,0)\n"
              "Re_min1 = -2.0416848\n"
              "Re_max1 =  0.0000000\n"
              "Re_min2 = -100.0000000\n"
              "Re_max2 =  -97.9583152\n"
              "Im_max  = 1.0206207\n");
    // For a negative P the far interval lies to the right of the axis and starts at -1/P = 10.
    // Both of its ends take 10 characters, so the maximum needs no padding.
    EXPECT_EQ(ranges_text(-0.1L),
              "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v = -0.1000000\n"
              "OBIE CZESCI OBSZARU\n"
              "Re_min1 = -1.7082039\n"
              "Re_max1 =  0.0000000\n"
              "Re_min2 = 10.0000000\n"
              "Re_max2 = 11.7082039\n"
              "Im_max  = 0.8451533\n");
}

TEST_F(Report, RangesTextSharesTheExponentFormOfAnInterval) {
    // Both ends need the exponent form: the headline P too.
    const std::string t = ranges_text(1e-6L);
    EXPECT_NE(t.find("P = a*v =  1.000E-0006\n"), std::string::npos) << t;
    // The ends are about 2 apart near -1000000, a difference that three decimals of the mantissa
    // cannot show, so both lines read the same.
    EXPECT_NE(t.find("Re_min2 = -1.000E+0006\nRe_max2 = -1.000E+0006\n"), std::string::npos) << t;
    // Only the minimum needs it: the maximum keeps its fixed form,
    // right-aligned to the shared width of 12.
    const std::string near = ranges_text(0.001L);
    // The minimum is -1000, which would take 13 characters with seven decimals; the exponent form
    // takes 12. The maximum, -997.9959839, fits in 12 as it is.
    EXPECT_NE(near.find("Re_min2 = -1.000E+0003\nRe_max2 = -997.9959839\n"), std::string::npos) << near;
    // Only the maximum needs it: the minimum takes it as well.
    const std::string wide = ranges_text(2.5e7L);
    EXPECT_NE(wide.find("Re_min  = -1.000E-0004\nRe_max  =  9.998E-0005\n"), std::string::npos) << wide;
    // Im_max chooses its form by itself: it stays fixed here although both ends of the interval
    // above use the exponent.
    EXPECT_NE(wide.find("Im_max  = 0.0002828\n"), std::string::npos) << wide;
}

TEST_F(Report, RangesTextOfATinyP) {
    // The square of 0.5/P is out of range for these; the figures are not.
    struct Case {
        Real80 p;
        const char* text;
    };
    // For P = 1e-2500, 0.5/P is 5e2499 and its square about 2.5e4999, beyond the 80-bit limit near
    // 1.19e4932, while -1/P = -1e2500 is well within it.
    const Case cases[] = {
        {1e-2500L,
         "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v =  1.000E-2500\n"
         "CZESC OBSZARU BLIZSZA  (0,0)\n"
         "Re_min1 = -2.0000000\n"
         "Re_max1 =  0.0000000\n"
         "Re_min2 = -1.000E+2500\n"
         "Re_max2 = -1.000E+2500\n"
         "Im_max  = 1.0000000\n"},
        {1e-4000L,
         "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v =  1.000E-4000\n"
         "CZESC OBSZARU BLIZSZA  (0,0)\n"
         "Re_min1 = -2.0000000\n"
         "Re_max1 =  0.0000000\n"
         "Re_min2 = -1.000E+4000\n"
         "Re_max2 = -1.000E+4000\n"
         "Im_max  = 1.0000000\n"},
        {-1e-4900L,
         "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v = -1.000E-4900\n"
         "CZESC OBSZARU BLIZSZA  (0,0)\n"
         "Re_min1 = -2.0000000\n"
         "Re_max1 =  0.0000000\n"
         "Re_min2 =  1.000E+4900\n"
         "Re_max2 =  1.000E+4900\n"
         "Im_max  = 1.0000000\n"},
        // A subnormal P.
        {3e-4932L,
         "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v =  3.000E-4932\n"
         "CZESC OBSZARU BLIZSZA  (0,0)\n"
         "Re_min1 = -2.0000000\n"
         "Re_max1 =  0.0000000\n"
         "Re_min2 = -3.333E+4931\n"
         "Re_max2 = -3.333E+4931\n"
         "Im_max  = 1.0000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text;
        // An error is recorded as a failure of this case and the loop goes on to the next P; the
        // text stays empty, so the comparison below fails as well.
        try {
            text = ranges_text(c.p);
        } catch (const RunError& e) {
            ADD_FAILURE() << "run-time error " << e.code;
        }
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(Report, RangesJsonIsValidAndComplete) {
    struct Expect {
        Real80 p;
        const char* case_name;
        bool wide;
        // The parts count what is drawn, the intervals what exists on the real axis. They can
        // differ: P = 0.01 has two intervals but one part, the one near the origin.
        int parts;
        std::size_t intervals;
    };
    const Expect expects[] = {
        {0.6L, "A", true, 1, 1},       {0.3L, "A", false, 1, 1},     {0.125L, "B", false, 2, 2},
        {0.01L, "B", false, 1, 2},     {0.0L, "C", false, 1, 1},     {-0.1L, "D", false, 2, 2},
        {-1e-12L, "D", false, 1, 2},   {1e9L, "A", true, 1, 1},      {1e-2500L, "B", false, 1, 2},
        {-1e-4900L, "D", false, 1, 2}, {3e-4932L, "B", false, 1, 2},
    };
    for (const Expect& e : expects) {
        // The trace shows P as a double, so the tiniest values, such as 1e-2500, appear as 0 in a
        // failure message.
        SCOPED_TRACE(static_cast<double>(e.p));
        const std::string text = ranges_json(e.p);
        const RegionState region = classify_region(e.p);
        ASSERT_EQ(text.back(), '\n');
        bool ok = false;
        const Json j = parse_json(text.substr(0, text.size() - 1), ok);
        ASSERT_TRUE(ok) << text;
        ASSERT_EQ(j.kind, Json::object);
        EXPECT_EQ(j.members.at("p").n, e.p);
        EXPECT_EQ(j.members.at("case").s, e.case_name);
        EXPECT_EQ(j.members.at("wide").b, e.wide);
        EXPECT_EQ(j.members.at("parts").n, e.parts);
        EXPECT_EQ(j.members.at("title").s, case_headline(region.case_title));
        const Json& intervals = j.members.at("intervals");
        // Stops the test on a wrong count, because the items are indexed without a bounds check
        // below.
        ASSERT_EQ(intervals.items.size(), e.intervals);
        EXPECT_OUTPUT_NUMBER(intervals.items[0].items.at(0).n, region.re_min(1));
        EXPECT_OUTPUT_NUMBER(intervals.items[0].items.at(1).n, region.re_max(1));
        if (e.intervals == 2) {
            EXPECT_OUTPUT_NUMBER(intervals.items[1].items.at(0).n, region.re_min(2));
            EXPECT_OUTPUT_NUMBER(intervals.items[1].items.at(1).n, region.re_max(2));
        }
        EXPECT_EQ(j.members.count("extent"), e.wide ? 1u : 0u);
        // Index 2 of the region has two uses: the second interval when there are two, and the
        // overall extent when the region is wide. The wide cases here have one interval, so the
        // two never meet.
        if (e.wide) {
            EXPECT_OUTPUT_NUMBER(j.members.at("extent").items.at(0).n, region.re_min(2));
            EXPECT_OUTPUT_NUMBER(j.members.at("extent").items.at(1).n, region.re_max(2));
        }
        // 21 significant digits carry every bit of the 80-bit value.
        EXPECT_OUTPUT_NUMBER(j.members.at("im_max").n, region.im_max);
        const Json& window = j.members.at("window");
        ASSERT_EQ(window.items.size(), 4u);
        EXPECT_OUTPUT_NUMBER(window.items[0].n, region.plot_window.x_min);
        EXPECT_OUTPUT_NUMBER(window.items[1].n, region.plot_window.x_max);
        EXPECT_OUTPUT_NUMBER(window.items[2].n, region.plot_window.y_min);
        EXPECT_OUTPUT_NUMBER(window.items[3].n, region.plot_window.y_max);
        EXPECT_OUTPUT_NUMBER(j.members.at("im_extent").n, region_im_extent(e.p));
        EXPECT_OUTPUT_NUMBER(j.members.at("imaginary_interval").n, region_imaginary_interval(e.p));
        // A negative zero would appear as "-0" followed by a comma or a bracket. Searching with
        // the delimiter leaves numbers such as -0.5 alone.
        EXPECT_EQ(text.find("-0,"), std::string::npos);
        EXPECT_EQ(text.find("-0]"), std::string::npos);
    }
}

TEST_F(Report, NumbersOfTheOutputs) {
    EXPECT_EQ(number_text(0.0L), "0");
    EXPECT_EQ(number_text(-0.0L), "0");
    // Exact in binary, so the remaining digits of the 21 are zeros and are not printed.
    EXPECT_EQ(number_text(-2.125L), "-2.125");
#ifdef __EMSCRIPTEN__
    EXPECT_EQ(number_text(1e-30L), "1e-30");  // the 128-bit real of 1e-30 is nearer
#else
    // 21 significant digits, one before the point and 20 after it: the last one shows how far the
    // nearest 80-bit real is from 1e-30.
    EXPECT_EQ(number_text(1e-30L), "1.00000000000000000003e-30");
#endif
    try {
        number_text(std::nanl(""));
        // Reached only if no error was thrown for the NaN.
        ADD_FAILURE();
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, rt_fp_invalid);
    }
}

TEST_F(Report, BoundaryCsvListsEveryTracedArcInDrawingOrder) {
    struct Expect {
        Real80 p;
        // One entry for each arc, in the order of the file. Two separate parts repeat band, upper,
        // lower; the wide region has one such group followed by four bulges.
        std::vector<std::string> kinds;
    };
    const Expect expects[] = {
        {0.6L, {"band", "upper", "lower", "bulge", "bulge", "bulge", "bulge"}},
        {0.3L, {"band", "upper", "lower"}},
        {0.1L, {"band", "upper", "lower", "band", "upper", "lower"}},
        {0.01L, {"band", "upper", "lower"}},
        {0.0L, {"band", "upper", "lower"}},
        {-0.1L, {"band", "upper", "lower", "band", "upper", "lower"}},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(static_cast<double>(e.p));
        const std::string csv = boundary_csv(e.p);
        const std::vector<BoundarySample> samples = boundary_samples(classify_region(e.p));
        const RegionState region = classify_region(e.p);
        std::istringstream in(csv);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "arc,kind,t,x,y");
        std::size_t n = 0;
        while (std::getline(in, line)) {
            // Guards the index below against extra lines; missing lines show in the counts after
            // the loop.
            ASSERT_LT(n, samples.size());
            const BoundarySample& s = samples[n];
            // Each arc has 101 samples, k = 0 to 100. Line n = 100 is the last of arc 1, and n =
            // 101 is the first of arc 2 with k = 0.
            const int arc = static_cast<int>(n / 101) + 1;
            const int k = static_cast<int>(n % 101);
            std::istringstream fields(line);
            std::string f[5];
            for (auto& field : f) std::getline(fields, field, ',');
            EXPECT_EQ(f[0], std::to_string(arc));
            EXPECT_EQ(f[1], e.kinds.at(static_cast<std::size_t>(arc - 1)));
            EXPECT_OUTPUT_NUMBER(std::strtold(f[2].c_str(), nullptr), s.t);
            EXPECT_OUTPUT_NUMBER(std::strtold(f[3].c_str(), nullptr), s.x);
            EXPECT_OUTPUT_NUMBER(std::strtold(f[4].c_str(), nullptr), s.y);
            EXPECT_EQ(s.arc, arc);
            const std::string kind = s.kind;
            if (kind == "band") {
                // The band runs along the real axis with x itself as its parameter.
                EXPECT_EQ(s.y, 0);
                EXPECT_EQ(s.x, s.t);
            } else if (kind == "upper") {
                EXPECT_GE(s.y, 0);
            } else if (kind == "lower") {
                EXPECT_LE(s.y, 0);
            }
            if (k == 0) {
                // Three arcs to a part: arcs 1 to 3 give part 1 and arcs 4 to 6 give part 2. For
                // the bulges the number has no meaning (arc 7 would give 3), and the conditional
                // below does not use it then.
                const int part = (arc - 1) / 3 + 1;
                EXPECT_EQ(s.t, kind == "bulge" ? 0 : region.re_min(part));
            }
            ++n;
        }
        EXPECT_EQ(n, 101 * e.kinds.size());
        EXPECT_EQ(samples.size(), n);
    }
}

TEST_F(Report, BulgesFollowTheBranchOrderOfTheScreen) {
    const std::vector<BoundarySample> s = boundary_samples(classify_region(0.6L));
    const RegionState region = classify_region(0.6L);
    // Seven arcs of 101 samples. The largest index used below is 6 * 101 + 100 = 706.
    ASSERT_EQ(s.size(), 707u);
    // (right, upper), (left, upper), (left, lower), (right, lower), each from
    // the axis at t = 0 to the cross height.
    const bool right[4] = {true, false, false, true};
    const bool upper[4] = {true, true, false, false};
    for (int b = 0; b < 4; ++b) {
        // The middle sample, k = 50, is used because the first one lies on the axis, where the
        // sign of y could not tell the upper half from the lower.
        const BoundarySample& mid = s[static_cast<std::size_t>((3 + b) * 101 + 50)];
        EXPECT_EQ(mid.x > region.centre_re, right[b]);
        EXPECT_EQ(mid.y > 0, upper[b]);
        const BoundarySample& last = s[static_cast<std::size_t>((3 + b) * 101 + 100)];
        EXPECT_NEAR(static_cast<double>(last.t), static_cast<double>(region.cross_height), 1e-18);
    }
    // The bulges are traced in mode 3 with the branch and half of each.
    const BoundaryArcs arcs = boundary_arcs(region);
    // The bulges are arcs 3 to 6 counted from 0, so a smaller count must stop the test before they
    // are read.
    ASSERT_EQ(arcs.count, 7);
    for (int b = 0; b < 4; ++b) {
        const BoundaryArc& a = arcs.arc[3 + b];
        EXPECT_EQ(a.kind, ArcKind::bulge);
        EXPECT_EQ(a.selectors.boundary_mode, BoundaryMode::abscissa);
        // Ties the selector to the picture: upper_branch set means the side to the right of the
        // centre, as the samples above showed.
        EXPECT_EQ(a.selectors.upper_branch, right[b]);
        EXPECT_EQ(a.selectors.upper_half, upper[b]);
    }
}

TEST_F(Report, ARunTimeErrorReachesTheCaller) {
    try {
        // -1/P is out of range: the panel cannot show it.
        ranges_json(std::numeric_limits<Real80>::denorm_min());
        ADD_FAILURE();
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, rt_fp_overflow);
    }
}

}  // namespace
