// A value of P as the command line gives it, checked as the entry field
// checks it; when accepted, the region and every numeric output of it: the
// ranges as text and as JSON, and the traced boundary as values and as CSV.
// The same text as a range FROM:TO:COUNT or a list P1,P2,...: the values,
// and the outputs over the first few of them.
// A run-time error of the region arithmetic is the program's report (the
// screen shows it); a NaN or an infinity that reaches an output is a fault.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "batch/options.h"
#include "batch/prange.h"
#include "batch/report.h"
#include "core/region.h"
#include "fuzz_support.h"
#include "platform/runtime.h"

namespace {

bool finite(Real80 v) {
    return std::isfinite(v);
}

void check_region(const RegionState& r) {
    for (int i = 1; i <= 2; ++i) {
        FUZZ_CHECK(finite(r.re_min(i)) && finite(r.re_max(i)), "finite stable intervals");
        FUZZ_CHECK(r.re_min(i) <= r.re_max(i), "an interval runs from its left end to its right end");
    }
    FUZZ_CHECK(finite(r.im_max) && r.im_max >= 0, "a finite largest ordinate");
    const RegionWindow& w = r.plot_window;
    FUZZ_CHECK(finite(w.x_min) && finite(w.x_max) && finite(w.y_min) && finite(w.y_max),
               "a finite plot window");
    FUZZ_CHECK(w.x_min < w.x_max && w.y_min < w.y_max, "a plot window of some size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    PValues ps;
    if (parse_p_values(text, ps, error)) {
        FUZZ_CHECK(!ps.values.empty() && ps.values.size() <= static_cast<std::size_t>(max_p_count),
                   "a range or a list of 1 .. max_p_count values");
        for (Real80 v : ps.values) FUZZ_CHECK(finite(v), "every value of a range or a list is finite");
        std::vector<Real80> first(ps.values.begin(),
                                  ps.values.begin() + std::min<std::size_t>(ps.values.size(), 3));
        try {
            fp_clear();
            (void)ranges_text_all(first);
            (void)ranges_json_all(first);
            (void)ranges_csv(first);
            (void)boundary_csv_all(first);
        } catch (const RunError& e) {
            FUZZ_CHECK(e.where != "number_text", "a non-finite figure reached a numeric output");
        }
    } else {
        FUZZ_CHECK(!error.empty(), "a refused range or list names its fault");
    }

    long double p = 0;
    if (!parse_p_value(text, p, error)) {
        FUZZ_CHECK(!error.empty(), "a refused value names its fault");
        return 0;
    }
    FUZZ_CHECK(finite(p), "an accepted P is finite");
    try {
        fp_clear();
        check_region(classify_region(p));
        fp_clear();
        const std::vector<BoundarySample> samples = boundary_samples(classify_region(p));
        FUZZ_CHECK(!samples.empty(), "a region has a boundary");
        for (const BoundarySample& s : samples)
            FUZZ_CHECK(finite(s.t) && finite(s.x) && finite(s.y), "finite boundary points");
        const std::string csv = boundary_csv(p);
        FUZZ_CHECK(csv.compare(0, 15, "arc,kind,t,x,y\n") == 0, "the CSV header");
        const std::string json = ranges_json(p);
        FUZZ_CHECK(json.size() > 2 && json.front() == '{' && json.compare(json.size() - 2, 2, "}\n") == 0,
                   "one JSON object");
        const std::string ranges = ranges_text(p);
        FUZZ_CHECK(!ranges.empty() && ranges.back() == '\n', "whole lines");
    } catch (const RunError& e) {
        // The outputs write a NaN or an infinity as a run-time error of their own.
        FUZZ_CHECK(e.where != "number_text", "a non-finite figure reached a numeric output");
    }
    return 0;
}
