#include "batch/prange.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "batch/batchio.h"
#include "core/region.h"
#include "batch/report.h"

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

// A decimal number of the command line, exactly: (-1)^neg digits 10^exp.
struct Decimal {
    bool neg = false;
    std::string digits;  // most significant first, no leading zeros; empty for zero
    long exp = 0;
};

// The text as the entry field reads it (already checked by parse_p_value).
Decimal decimal_of(const std::string& text) {
    Decimal d;
    std::size_t i = text.find_first_not_of(' ');
    const std::size_t end = text.find_last_not_of(' ') + 1;
    if (i == std::string::npos) return d;
    if (text[i] == '+' || text[i] == '-') d.neg = text[i++] == '-';
    for (; i < end && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') continue;
        const bool fraction = text.find('.') < i;
        d.digits += text[i];
        if (fraction) --d.exp;
    }
    if (i < end) d.exp += std::strtol(text.c_str() + i + 1, nullptr, 10);
    const std::size_t first = d.digits.find_first_not_of('0');
    d.digits = first == std::string::npos ? "" : d.digits.substr(first);
    return d;
}

int compare_digits(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

std::string times_small(const std::string& a, long m) {
    std::string r(a.size() + 7, '0');
    long carry = 0;
    std::size_t k = r.size();
    for (std::size_t i = a.size(); i-- > 0;) {
        const long v = (a[i] - '0') * m + carry;
        r[--k] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    while (carry > 0) {
        r[--k] = static_cast<char>('0' + carry % 10);
        carry /= 10;
    }
    const std::size_t first = r.find_first_not_of('0');
    return first == std::string::npos ? "" : r.substr(first);
}

// a + b, or a - b for a >= b.
std::string add_digits(const std::string& a, const std::string& b, bool subtract) {
    std::string r(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (std::size_t k = 0; k < r.size(); ++k) {
        const int x = k < a.size() ? a[a.size() - 1 - k] - '0' : 0;
        const int y = k < b.size() ? b[b.size() - 1 - k] - '0' : 0;
        int v = subtract ? x - y - carry : x + y + carry;
        carry = subtract ? (v < 0 ? 1 : 0) : v / 10;
        if (v < 0) v += 10;
        r[r.size() - 1 - k] = static_cast<char>('0' + v % 10);
    }
    const std::size_t first = r.find_first_not_of('0');
    return first == std::string::npos ? "" : r.substr(first);
}

// (from (n - k) + to k) / n, computed exactly from the decimal texts and
// rounded once to the nearest 80-bit real: a range of decimal steps holds
// the same values as the P typed one at a time (0.5 in 0.05:0.6:56 is 0.5).
Real80 range_value(const Decimal& from, const Decimal& to, long k, long n) {
    const long e = std::min(from.exp, to.exp);
    const std::string a =
        times_small(from.digits + std::string(static_cast<std::size_t>(from.exp - e), '0'), n - k);
    const std::string b = times_small(to.digits + std::string(static_cast<std::size_t>(to.exp - e), '0'), k);
    bool neg = from.neg;
    std::string sum;
    if (from.neg == to.neg) {
        sum = add_digits(a, b, false);
    } else if (compare_digits(a, b) >= 0) {
        sum = add_digits(a, b, true);
    } else {
        sum = add_digits(b, a, true);
        neg = to.neg;
    }
    if (sum.empty()) return 0;
    // Long division by n: the digits of the sum, then as many more as 45
    // significant digits need (or until it comes out even).
    std::string q;
    long rem = 0, extra = 0;
    std::size_t significant = 0;
    for (std::size_t i = 0; i < sum.size() || (rem != 0 && significant < 45); ++i) {
        rem = rem * 10 + (i < sum.size() ? sum[i] - '0' : 0);
        if (i >= sum.size()) ++extra;
        const long digit = rem / n;
        rem %= n;
        if (digit != 0 || !q.empty()) {
            q += static_cast<char>('0' + digit);
            ++significant;
        }
    }
    const std::string text = (neg ? "-" : "") + q + "e" + std::to_string(e - extra);
    return std::strtold(text.c_str(), nullptr);
}

bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

const char* case_name(Real80 p) {
    return p > 0.125L ? "A" : p > 0 ? "B" : p == 0 ? "C" : "D";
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
        ps.values.reserve(static_cast<std::size_t>(count));
        if (count == 1) {
            ps.values.push_back(from);
            return true;
        }
        // Each value from the two ends alone, so that both ends are exact
        // and no error accumulates along the range.
        const Decimal a = decimal_of(parts[0]), b = decimal_of(parts[1]);
        for (int k = 0; k < count; ++k)
            ps.values.push_back(k == 0 ? from : k == count - 1 ? to : range_value(a, b, k, count - 1));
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
        // The figures of the region module after classifying P, as in the
        // "intervals" of the JSON object.
        const RegionState region = classify_region(p);
        const int intervals = region.wide_region ? 1 : region.interval_count;
        out += shortest_real_text(p);
        out += ',';
        out += case_name(p);
        for (int i = 1; i <= 2; ++i) {
            if (i <= intervals)
                out += ',' + number_text(region.re_min[i]) + ',' + number_text(region.re_max[i]);
            else
                out += ",,";
        }
        out += ',' + number_text(region.im_max) + ',' + number_text(region_imaginary_interval(p)) + '\n';
    }
    return out;
}

std::string boundary_csv_all(const std::vector<Real80>& ps) {
    std::string out = "p,arc,kind,t,x,y\n";
    for (Real80 p : ps) {
        const std::string prefix = shortest_real_text(p) + ",";
        for (const BoundarySample& s : boundary_samples(p)) {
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
