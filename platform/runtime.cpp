/*
 * Turns arithmetic faults into exceptions that carry a run-time code. Integer helpers take their
 * operands as long long, so a result is tested at full width before it is narrowed. Floating-point
 * code works through the sticky exception flags instead: fp_clear, then the calculation, then
 * fp_check or fp_check_value. A flag left over from earlier work would otherwise be blamed on the
 * new calculation.
 */
#include "platform/runtime.h"

#include <cfenv>
#include <cmath>

void run_error(int code, const char* where) {
    throw RunError{code, where ? where : ""};
}
void program_exit(int code) {
    throw ProgramExit{code};
}

int16_t ck16(long long v) {
    if (v < -32768 || v > 32767) run_error(rt_range_check, "ck16");
    return static_cast<int16_t>(v);
}
uint16_t cku16(long long v) {
    if (v < 0 || v > 65535) run_error(rt_range_check, "cku16");
    return static_cast<uint16_t>(v);
}
uint8_t ck8(long long v) {
    if (v < 0 || v > 255) run_error(rt_range_check, "ck8");
    return static_cast<uint8_t>(v);
}
int8_t cks8(long long v) {
    if (v < -128 || v > 127) run_error(rt_range_check, "cks8");
    return static_cast<int8_t>(v);
}

static int16_t ov16(long long v) {
    if (v < -32768 || v > 32767) run_error(rt_arith_overflow, "16-bit overflow");
    return static_cast<int16_t>(v);
}
int16_t add16(long long a, long long b) {
    return ov16(a + b);
}
int16_t sub16(long long a, long long b) {
    return ov16(a - b);
}
int16_t mul16(long long a, long long b) {
    return ov16(a * b);
}
// Zero is tested before the division, which would be undefined. The quotient is cut toward zero,
// and -32768 / -1 gives 32768, an overflow (215).
int16_t div16(long long a, long long b) {
    if (b == 0) run_error(rt_division_by_zero, "div16");
    return ov16(a / b);
}

void fp_clear() {
    std::feclearexcept(FE_ALL_EXCEPT);
}

void fp_check(const char* where) {
    int f = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    if (!f) return;
    // The flags are cleared before the throw, so the next check does not report this fault again.
    // If several are set, invalid wins over division by zero, and that over overflow.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (f & FE_INVALID) run_error(rt_fp_invalid, where);
    if (f & FE_DIVBYZERO) run_error(rt_division_by_zero, where);
    run_error(rt_fp_overflow, where);
}

Real80 fp_check_value(Real80 v, const char* where) {
    fp_check(where);
    if (std::isnan(v)) run_error(rt_fp_invalid, where);
    if (std::isinf(v)) run_error(rt_fp_overflow, where);
    return v;
}

int32_t round_real(Real80 v) {
    if (std::isnan(v)) run_error(rt_fp_invalid, "round of NaN");
    // rint rounds in the current mode exactly as nearbyint does; it only may
    // set the inexact flag, which nothing reads, and it is one instruction
    // where nearbyint saves and restores the whole floating-point state.
    Real80 r = std::rint(v);
    // The test follows the rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.5
    // becomes 2147483648 and fails.
    if (r < -2147483648.0L || r > 2147483647.0L) run_error(rt_fp_invalid, "round out of range");
    return static_cast<int32_t>(r);
}

int16_t round16(Real80 v) {
    return ck16(round_real(v));
}

std::string cut(const std::string& s, std::size_t n) {
    return s.size() > n ? s.substr(0, n) : s;
}
