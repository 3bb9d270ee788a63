#include "batch/prange.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "batch/batchio.h"
#include "batch/report.h"
#include "core/obravik_core.h"

namespace {

bool parse_count(const std::string& text, int& count) {
    if (text.empty() || text.size() > 9) return false;
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > max_p_count) return false;
    count = static_cast<int>(n);
    return true;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

bool parse_p_values(const std::string& text, PValues& ps, std::string& error) {
    ps = PValues{};
    const bool is_range = text.find(':') != std::string::npos;
    const bool is_list = text.find(',') != std::string::npos;
    if (is_range && is_list) {
        error = "bad P \"" + text + "\": a range FROM:TO:COUNT or a list P1,P2,..., not both";
        return false;
    }
    if (is_range) {
        const std::vector<std::string> parts = split(text, ':');
        int count = 0;
        if (parts.size() != 3 || blank(parts[0]) || blank(parts[1])) {
            error = "bad range of P \"" + text + "\": write FROM:TO:COUNT";
            return false;
        }
        if (!parse_count(parts[2], count)) {
            error = "bad range of P \"" + text + "\": COUNT must be a whole number from 1 to " +
                    std::to_string(max_p_count);
            return false;
        }
        long double from = 0, to = 0;
        if (!parse_p_value(parts[0], from, error) || !parse_p_value(parts[1], to, error)) return false;
        ps.single = false;
        ps.values = decimal_range(parts[0], from, parts[1], to, count);
        return true;
    }
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() > static_cast<std::size_t>(max_p_count)) {
        error = "bad list of P: more than " + std::to_string(max_p_count) + " values";
        return false;
    }
    for (const std::string& part : parts) {
        long double v = 0;
        if (is_list && blank(part)) {
            error = "bad list of P \"" + text + "\": an empty value";
            return false;
        }
        if (!parse_p_value(part, v, error)) return false;
        ps.values.push_back(v);
    }
    ps.single = !is_list;
    return true;
}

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
        std::string one = ranges_json(ps[i]);
        while (!one.empty() && one.back() == '\n') one.pop_back();
        out += i > 0 ? ",\n" : "\n";
        out += one;
    }
    out += "\n]\n";
    return out;
}

std::string ranges_csv(const std::vector<Real80>& ps) {
    std::string out = "p,case,re_min1,re_max1,re_min2,re_max2,im_max,imaginary_interval\n";
    for (Real80 p : ps) {
        // The figures of the region, as in the "intervals" of the JSON object.
        const RegionState region = classify_region(p);
        const std::span<const RealInterval> intervals = region.stable_intervals();
        out += shortest_real_text(p);
        out += ',';
        out += case_letter(region.region_case);
        for (std::size_t i = 0; i < 2; ++i) {
            if (i < intervals.size())
                out += ',' + number_text(intervals[i].re_min) + ',' + number_text(intervals[i].re_max);
            else
                out += ",,";
        }
        out += ',' + number_text(region.im_max) + ',' + number_text(region.imaginary_interval()) + '\n';
    }
    return out;
}

std::string boundary_csv_all(const std::vector<Real80>& ps) {
    std::string out = "p,arc,kind,t,x,y\n";
    for (Real80 p : ps) {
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

int run_numbers_task(const CommandLine& cl) {
    PValues ps;
    std::string error;
    if (!parse_p_values(cl.p_text, ps, error)) return task_failure(error, 2);
    try {
        std::string out;
        fp_clear();
        if (cl.task == CommandLine::Task::ranges) {
            if (cl.csv)
                out = ranges_csv(ps.values);
            else if (cl.json)
                out = ps.single ? ranges_json(ps.values[0]) : ranges_json_all(ps.values);
            else
                out = ranges_text_all(ps.values);
        } else {
            out = ps.single ? boundary_csv(ps.values[0]) : boundary_csv_all(ps.values);
        }
        if (!write_task_output("-", out, error)) return task_failure(error, 5);
    } catch (const RunError& e) {
        return task_failure(run_error_message(e.code, cl.p_text), 4);
    }
    return 0;
}
