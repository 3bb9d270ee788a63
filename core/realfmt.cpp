#include "core/realfmt.h"

#include <cmath>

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
