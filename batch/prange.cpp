/*
 * Turns the values of P of one task into range figures (text, JSON or CSV) and boundary samples
 * (CSV). ranges_text_all, ranges_json_all, ranges_csv and boundary_csv_all build the output as one
 * string. The run functions instead give stream_text a head, a function that makes the text of
 * item k, a separator and a tail, which join up to the same layout. Each item is made from its own
 * P alone, so the items share no state that is written to.
 */
#include "batch/prange.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "batch/batchio.h"
#include "batch/report.h"
#include "batch/task_run.h"
#include "core/obravik_core.h"
#include "platform/messages.h"

std::string ranges_text_all(const std::vector<Real80>& ps) {
    std::string out;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (i > 0) out += "\n";
        out += ranges_text(ps[i]);
    }
    return out;
}

std::string ranges_json_all(const std::vector<Real80>& ps) {
    std::string out = "[";
    for (std::size_t i = 0; i < ps.size(); ++i) {
        // ranges_json ends its object in a newline; left in place, it would put the comma between
        // two objects on a line of its own.
        std::string one = ranges_json(ps[i]);
        while (!one.empty() && one.back() == '\n') one.pop_back();
        out += i > 0 ? ",\n" : "\n";
        out += one;
    }
    out += "\n]\n";
    return out;
}

namespace {

// Eleven columns. append_ranges_csv_line must write the same number of cells in the same order, as
// nothing checks one against the other.
constexpr std::string_view ranges_csv_head =
    "p,case,re_min1,re_max1,re_min2,re_max2,im_max,imaginary_interval,extent_min,extent_max,im_extent\n";

// One line of the CSV: the figures of the region, as in the "intervals" of
// the JSON object.
void append_ranges_csv_line(std::string& out, Real80 p) {
    const RegionState region = classify_region(p);
    const std::span<const RealInterval> intervals = region.stable_intervals();
    append_shortest_real_text(out, p);
    out += ',';
    out += case_letter(region.region_case);
    // Both pairs of columns are written even when the region has fewer intervals, so that the
    // later cells stay under their headings. Each cell brings its own leading comma, so the two
    // commas of a missing interval are two empty cells.
    for (std::size_t i = 0; i < 2; ++i) {
        if (i < intervals.size()) {
            out += ',';
            append_number_text(out, intervals[i].re_min);
            out += ',';
            append_number_text(out, intervals[i].re_max);
        } else {
            out += ",,";
        }
    }
    out += ',';
    append_number_text(out, region.im_max);
    out += ',';
    append_number_text(out, region.imaginary_interval());
    if (region.wide_region) {
        out += ',';
        append_number_text(out, region.re_min(2));
        out += ',';
        append_number_text(out, region.re_max(2));
    } else {
        out += ",,";
    }
    out += ',';
    append_number_text(out, region_im_extent(p));
    out += '\n';
}

}  // namespace

std::string ranges_csv(const std::vector<Real80>& ps) {
    // The columns of the JSON object: extent_min and extent_max are its
    // "extent" (a wide region only), im_extent its "im_extent".
    std::string out(ranges_csv_head);
    for (Real80 p : ps) append_ranges_csv_line(out, p);
    return out;
}

std::string boundary_csv_all(const std::vector<Real80>& ps) {
    std::string out = "p,arc,kind,t,x,y\n";
    for (Real80 p : ps) {
        // P is the same for every sample of its boundary, so its text is made once.
        const std::string prefix = shortest_real_text(p) + ",";
        for (const BoundarySample& s : boundary_samples(classify_region(p))) {
            out += prefix;
            out += std::to_string(s.arc);
            out += ',';
            out += s.kind;
            out += ',' + number_text(s.t) + ',' + number_text(s.x) + ',' + number_text(s.y) + '\n';
        }
    }
    return out;
}

bool check_ranges_options(const CommandLine& cl, std::string& error) {
    // run_ranges_task looks at csv first, so without this refusal --json would be ignored in
    // silence.
    if (cl.csv && cl.json) {
        error = tr("--json i --csv nie mozna podac razem");
        return false;
    }
    return true;
}

int run_ranges_task(TaskRun& run) {
    const std::vector<Real80>& ps = run.ps.values;
    if (run.cl.csv) {
        return stream_text(
            run, "-", ranges_csv_head,
            [&](std::size_t k) {
                std::string line;
                line.reserve(256);
                append_ranges_csv_line(line, ps[k]);
                return line;
            },
            "", "");
    }
    // Only a plain P gives a bare object. A range or list gives an array even when it holds one
    // value, as 0:1:1 does.
    if (run.cl.json && run.ps.single)
        return stream_text(
            run, "-", "", [&](std::size_t) { return ranges_json(ps[0]); }, "", "");
    if (run.cl.json)
        return stream_text(
            run, "-", "[\n",
            [&](std::size_t k) {
                std::string one = ranges_json(ps[k]);
                while (!one.empty() && one.back() == '\n') one.pop_back();
                return one;
            },
            ",\n", "\n]\n");
    return stream_text(
        run, "-", "", [&](std::size_t k) { return ranges_text(ps[k]); }, "\n", "");
}

int run_boundary_task(TaskRun& run) {
    const std::vector<Real80>& ps = run.ps.values;
    if (run.ps.single)
        return stream_text(
            run, "-", "", [&](std::size_t) { return boundary_csv(ps[0]); }, "", "");
    // With no P the function returns just its header line. Each item below is made with that
    // header too and cuts it off by its length, so the header is written once, ahead of the first
    // item.
    const std::string head = boundary_csv_all({});
    return stream_text(
        run, "-", head, [&](std::size_t k) { return boundary_csv_all({ps[k]}).substr(head.size()); }, "", "");
}
