#include "batch/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/realfmt.h"
#include "core/region.h"

namespace {

constexpr int16_t trace_steps = 100;

// Samples one arc as the curve tracer does: t = k h + t_start, k = 0..steps,
// with at_end for the first and the last sample.
void sample_arc(std::vector<BoundarySample>& out, const RegionState& region, int number,
                const BoundaryArc& arc) {
    const Real80 h = (arc.t_end - arc.t_start) / trace_steps;
    fp_clear();
    for (int k = 0; k <= trace_steps; ++k) {
        const Real80 t = static_cast<Real80>(k) * h + arc.t_start;
        Real80 x = 0, y = 0;
        boundary_point(region, arc.selectors, t, x, y, k == 0 || k == trace_steps);
        out.push_back(BoundarySample{number, arc_kind_name(arc.kind), t, x, y});
    }
    fp_check("boundary samples");
}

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

std::string number_text(Real80 v) {
    if (std::isnan(v)) run_error(rt_fp_invalid, "number_text");
    if (std::isinf(v)) run_error(rt_fp_overflow, "number_text");
    if (v == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return buf;
}

std::string shortest_real_text(Real80 v) {
    if (!std::isfinite(v)) return number_text(v);  // its run-time error
    if (v == 0) return "0";
    // The first length that reads back to v; 21 digits always do.
    char buf[64];
    for (int digits = 1; digits < 21; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*Lg", digits, v);
        if (std::strtold(buf, nullptr) != v) continue;
        // A whole number below 10^21 is written out: 100, not 1e+02 (the
        // same digits, then zeros).
        std::string text = buf;
        const std::size_t e = text.find('e');
        if (e == std::string::npos) return text;
        const int places = std::atoi(text.c_str() + e + 1);
        if (places < 0 || places >= 21) return text;
        std::string out = v < 0 ? "-" : "";
        for (std::size_t i = 0; i < e; ++i)
            if (text[i] >= '0' && text[i] <= '9') out += text[i];
        out.resize((v < 0 ? 1 : 0) + static_cast<std::size_t>(places) + 1, '0');
        return out;
    }
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return buf;
}

std::string ranges_text(Real80 p) {
    const RegionState region = classify_region(p);
    bool flag = false;
    std::string r = region_titles[1] + cut(format_real(region.param_p, 0, flag), 20) + "\n";
    r += region_titles[region.case_title] + "\n";
    int k = region.first_label;
    for (int i = 1; i <= region.interval_count; ++i) {
        const int j = region.wide_region ? 2 : i;
        bool min_exp = false, max_exp = false;
        const std::size_t w = std::max(format_real(region.re_min[j], 0, min_exp).size(),
                                       format_real(region.re_max[j], 0, max_exp).size());
        bool e = min_exp || max_exp;
        r += range_labels[k] + format_real(region.re_min[j], static_cast<int16_t>(w), e) + "\n";
        ++k;
        bool reset = false;
        r += range_labels[k] + format_real(region.re_max[j], static_cast<int16_t>(w), reset) + "\n";
        ++k;
    }
    bool im_flag = false;
    r += range_labels[7] + format_real(region.im_max, 0, im_flag) + "\n";
    return r;
}

std::string ranges_json(Real80 p) {
    const RegionState region = classify_region(p);
    const char* case_name = p > 0.125L ? "A" : p > 0 ? "B" : p == 0 ? "C" : "D";
    std::string r = "{";
    r += "\"p\":" + shortest_real_text(p);
    r += ",\"case\":\"" + std::string(case_name) + "\"";
    r += std::string(",\"wide\":") + (region.wide_region ? "true" : "false");
    r += ",\"parts\":" + std::to_string(region.part_count);
    r += ",\"title\":" + json_string(region_titles[region.case_title]);
    r += ",\"intervals\":[";
    if (region.wide_region) {
        r += json_pair(region.re_min[1], region.re_max[1]);
    } else {
        for (int i = 1; i <= region.interval_count; ++i) {
            if (i > 1) r += ",";
            r += json_pair(region.re_min[i], region.re_max[i]);
        }
    }
    r += "]";
    if (region.wide_region) r += ",\"extent\":" + json_pair(region.re_min[2], region.re_max[2]);
    r += ",\"im_max\":" + number_text(region.im_max);
    const RegionWindow& wd = region.plot_window;
    r += ",\"window\":[" + number_text(wd.x_min) + "," + number_text(wd.x_max) + "," + number_text(wd.y_min) +
         "," + number_text(wd.y_max) + "]";
    r += ",\"im_extent\":" + number_text(region_im_extent(p));
    r += ",\"imaginary_interval\":" + number_text(region_imaginary_interval(p));
    r += "}\n";
    return r;
}

std::vector<BoundarySample> boundary_samples(Real80 p) {
    const RegionState region = classify_region(p);
    const BoundaryArcs arcs = boundary_arcs(region);
    std::vector<BoundarySample> out;
    out.reserve(static_cast<std::size_t>(arcs.count) * (trace_steps + 1));
    // The band over a stable interval is drawn thick and then thin along the
    // same points; it is listed once.
    int number = 0;
    for (const BoundaryArc& arc : arcs) sample_arc(out, region, ++number, arc);
    return out;
}

std::string boundary_csv(Real80 p) {
    const std::vector<BoundarySample> samples = boundary_samples(p);
    std::string r = "arc,kind,t,x,y\n";
    r.reserve(samples.size() * 90 + r.size());
    for (const BoundarySample& s : samples) {
        r += std::to_string(s.arc);
        r += ',';
        r += s.kind;
        r += ',' + number_text(s.t) + ',' + number_text(s.x) + ',' + number_text(s.y) + '\n';
    }
    return r;
}
