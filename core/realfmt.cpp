#include "core/realfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/decimal.h"

namespace {

void check_finite(Real80 x) {
    if (std::isnan(x)) run_error(rt_fp_invalid, "format_real");
    if (std::isinf(x)) run_error(rt_fp_overflow, "format_real");
}

}  // namespace

std::string real_fixed_text(Real80 x) {
    check_finite(x);
    return decimal_fixed_text(x, 7);
}

std::string real_exponent_text(Real80 x) {
    check_finite(x);
    return decimal_exponent_text(x, 4);
}

std::string format_real(Real80 x, int16_t width, bool& exponent_form) {
    check_finite(x);
    std::string r;
    if (exponent_form) {
        r = real_exponent_text(x);
    } else if (x > 9999.99999L || x < -999.99999L || (std::fabs(x) < 0.0001L && x != 0)) {
        r = real_exponent_text(x);
        exponent_form = true;
    } else {
        r = real_fixed_text(x);
        exponent_form = false;
        if (static_cast<int>(r.size()) < width) r.insert(0, static_cast<std::size_t>(width) - r.size(), ' ');
    }
    return cut(r, 80);
}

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
