// Run-time of the emulated PC: the 80-bit real, checked integer arithmetic,
// run-time errors and the deliberate end of the program.
//
// The program was written for a run-time that checks ranges, integer overflow
// and floating-point faults and then ends through one termination handler.
// Here a run-time error is an exception carrying the run-time's code; main()
// catches it and runs the termination handler.  A deliberate end of the
// program with an exit code is another exception.  Nothing else unwinds.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

using Real80 = long double;
#ifdef __EMSCRIPTEN__
// WebAssembly has no 80-bit real: the 128-bit IEEE real (113-bit mantissa,
// the same exponent range) stands in for it, with its faults checked in
// software (platform/fpu_web.cpp).
static_assert(std::numeric_limits<Real80>::digits == 113, "Real80 is the 128-bit real in WebAssembly");
#else
static_assert(std::numeric_limits<Real80>::digits == 64, "Real80 must be the x87 80-bit extended real");
#endif

// Codes of the run-time.
enum RunErrorCode : int {
    rt_file_not_found = 2,
    rt_disk_read = 100,
    rt_disk_write = 101,
    rt_file_not_open = 103,
    rt_drive_not_ready = 152,
    rt_device_write_fault = 160,
    rt_division_by_zero = 200,
    rt_range_check = 201,
    rt_stack_overflow = 202,
    rt_heap_overflow = 203,
    rt_invalid_pointer = 204,
    rt_fp_overflow = 205,
    rt_fp_underflow = 206,
    rt_fp_invalid = 207,
    rt_arith_overflow = 215,
    rt_user_break = 255,
};

// A run-time failure: ends in the termination handler.
struct RunError {
    int code;
    std::string where;  // for diagnostics only; never shown on the PC screen
};

// A deliberate end of the program with this exit code (no message box).
struct ProgramExit {
    int code;
};

[[noreturn]] void run_error(int code, const char* where = "");
[[noreturn]] void program_exit(int code);

// Checked narrowing: a value outside the destination range is a range error (201).
int16_t ck16(long long v);
uint16_t cku16(long long v);
uint8_t ck8(long long v);
int8_t cks8(long long v);

// Checked 16-bit arithmetic: a result outside -32768..32767 is an overflow (215).
int16_t add16(long long a, long long b);
int16_t sub16(long long a, long long b);
int16_t mul16(long long a, long long b);
int16_t div16(long long a, long long b);  // b = 0 is a division by zero (200)

// Floating-point faults.  The x87 of the original machine traps on overflow,
// division by zero and invalid operations.  fp_clear() resets the sticky
// flags; fp_check() raises 200 (divide by zero), 205 (overflow) or 207
// (invalid operation) if one of them was set since.  fp_check_value() also
// rejects a NaN or an infinity handed in explicitly.
void fp_clear();
void fp_check(const char* where = "");
Real80 fp_check_value(Real80 v, const char* where = "");

// Real to integer, rounding to nearest with ties to even (the x87 default).
// A NaN or a value beyond the 32-bit range is an invalid operation (207).
int32_t round_real(Real80 v);
// round_real and then a checked conversion to 16 bits (201).
int16_t round16(Real80 v);

// A counted string of capacity n: a longer text is cut.
std::string cut(const std::string& s, std::size_t n);
