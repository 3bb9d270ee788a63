/*
 * Formats the classified region of one P as panel text or as a JSON object, and its boundary
 * samples as CSV. Each function that takes P calls classify_region itself and builds its string
 * from that local result, so calls do not depend on each other or on their order.
 */
#include "batch/report.h"

#include <cstdio>

namespace {

std::string json_string(const std::string& s) {
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            r += buf;
        } else {
            r += static_cast<char>(c);
        }
    }
    return r + "\"";
}

std::string json_pair(Real80 a, Real80 b) {
    return "[" + number_text(a) + "," + number_text(b) + "]";
}

}  // namespace

std::string ranges_text(const RegionState& region) {
    return result_panel(region).text();
}

std::string ranges_text(Real80 p) {
    return ranges_text(classify_region(p));
}

std::string ranges_json(Real80 p) {
    const RegionState region = classify_region(p);
    std::string r = "{";
    r += "\"p\":" + shortest_real_text(p);
    r += ",\"case\":\"" + std::string(1, case_letter(region.region_case)) + "\"";
    r += std::string(",\"wide\":") + (region.wide_region ? "true" : "false");
    r += ",\"parts\":" + std::to_string(region.part_count);
    r += ",\"title\":" + json_string(case_headline(region.case_title));
    r += ",\"intervals\":[";
    // No comma goes before the first interval, and a region without intervals gives an empty
    // array.
    bool first = true;
    for (const RealInterval& interval : region.stable_intervals()) {
        if (!first) r += ",";
        first = false;
        r += json_pair(interval.re_min, interval.re_max);
    }
    r += "]";
    // The key is left out altogether when the region is not wide, so a reader must not count on
    // it.
    if (region.wide_region) r += ",\"extent\":" + json_pair(region.extent().re_min, region.extent().re_max);
    r += ",\"im_max\":" + number_text(region.im_max);
    const RegionWindow& wd = region.plot_window;
    r += ",\"window\":[" + number_text(wd.x_min) + "," + number_text(wd.x_max) + "," + number_text(wd.y_min) +
         "," + number_text(wd.y_max) + "]";
    r += ",\"im_extent\":" + number_text(region_im_extent(p));
    r += ",\"imaginary_interval\":" + number_text(region.imaginary_interval());
    r += "}\n";
    return r;
}

std::string boundary_csv(Real80 p) {
    const std::vector<BoundarySample> samples = boundary_samples(classify_region(p));
    std::string r = "arc,kind,t,x,y\n";
    // 90 bytes a sample is only an estimate to save regrowth; longer lines still fit.
    r.reserve(samples.size() * 90 + r.size());
    for (const BoundarySample& s : samples) {
        r += std::to_string(s.arc);
        r += ',';
        r += s.kind;
        r += ',' + number_text(s.t) + ',' + number_text(s.x) + ',' + number_text(s.y) + '\n';
    }
    return r;
}
