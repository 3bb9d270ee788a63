// The PC's checked 16-bit integer.
//
// The program's 16-bit variables are checked as the run-time of the original
// machine checks them: a sum, difference, product or quotient outside
// -32768..32767 is an arithmetic overflow (215), a division by zero is 200,
// and a wider value stored into a 16-bit variable is a range error (201).
// `Int16` carries that check in its operators, so that the arithmetic reads
// as arithmetic:
//
//     Int16 gap = y2 - (ay + 3) - (hx + 4);   // 215 where a step overflows
//
// Every operator with an Int16 operand computes in the full integer range and
// checks its result once, exactly as add16/sub16/mul16/div16 do; the other
// operand may be any integer (an `int` from the graphics library, a loop
// counter), which is taken as it is, not narrowed first.  A real operand
// takes the real arithmetic: `1.5L * h` is a Real80.
//
// An Int16 reads as an int16_t wherever one is wanted (a call of the graphics
// library, a comparison, a state field of the plain type).  Made from a wider
// integer, it needs the explicit range check `Int16::checked(v)` (or ck16);
// an integer literal is checked when the program is compiled.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "platform/runtime.h"

class Int16;
namespace int16_detail {
template <class T>
concept operand = std::same_as<T, Int16> || std::integral<T>;
// An operation of Int16: an Int16 with an Int16 or with any integer.
// clang-format off
template <class A, class B>
concept operands = operand<A> && operand<B> && (std::same_as<A, Int16> || std::same_as<B, Int16>);
// clang-format on
// A number that becomes an Int16 only through the range check.
template <class T>
concept wider = std::is_arithmetic_v<T> && !std::same_as<T, int16_t> && !std::same_as<T, int8_t> &&
                !std::same_as<T, uint8_t> && !std::same_as<T, int>;
}  // namespace int16_detail

class Int16 {
  public:
    constexpr Int16() = default;
    constexpr Int16(int16_t v) : v_(v) {}
    constexpr Int16(int8_t v) : v_(v) {}
    constexpr Int16(uint8_t v) : v_(v) {}
    // A literal: outside the range it does not compile.
    consteval Int16(int v) : v_(static_cast<int16_t>(v)) {
        if (v < -32768 || v > 32767) not_a_16_bit_literal();
    }
    // Any other number converts only through the range check.
    template <int16_detail::wider T>
    Int16(T) = delete;

    // A value outside -32768..32767 is a range error (201).
    static Int16 checked(long long v) {
        if (v < -32768 || v > 32767) run_error(rt_range_check, "Int16");
        return Int16(static_cast<int16_t>(v));
    }
    // A result outside -32768..32767 is an arithmetic overflow (215).
    static Int16 result(long long v) {
        if (v < -32768 || v > 32767) run_error(rt_arith_overflow, "16-bit overflow");
        return Int16(static_cast<int16_t>(v));
    }

    constexpr operator int16_t() const { return v_; }
    constexpr int16_t value() const { return v_; }

    // The operators take an Int16 and an Int16 or any integer (no conversion
    // is deduced, so a real operand keeps the real arithmetic).
    // clang-format off
    template <class A, class B> requires int16_detail::operands<A, B>
    friend Int16 operator+(A a, B b) { return result(wide(a) + wide(b)); }
    template <class A, class B> requires int16_detail::operands<A, B>
    friend Int16 operator-(A a, B b) { return result(wide(a) - wide(b)); }
    template <class A, class B> requires int16_detail::operands<A, B>
    friend Int16 operator*(A a, B b) { return result(wide(a) * wide(b)); }
    template <class A, class B> requires int16_detail::operands<A, B>
    friend Int16 operator/(A a, B b) {
        if (wide(b) == 0) run_error(rt_division_by_zero, "Int16 division");
        return result(wide(a) / wide(b));
    }
    // clang-format on

    friend Int16 operator-(Int16 a) { return result(-wide(a)); }

    template <class T>
    Int16& operator+=(T b) {
        return *this = *this + b;
    }
    template <class T>
    Int16& operator-=(T b) {
        return *this = *this - b;
    }
    template <class T>
    Int16& operator*=(T b) {
        return *this = *this * b;
    }
    template <class T>
    Int16& operator/=(T b) {
        return *this = *this / b;
    }
    Int16& operator++() { return *this = *this + Int16(int16_t{1}); }
    Int16& operator--() { return *this = *this - Int16(int16_t{1}); }
    Int16 operator++(int) {
        Int16 before = *this;
        ++*this;
        return before;
    }
    Int16 operator--(int) {
        Int16 before = *this;
        --*this;
        return before;
    }

  private:
    static void not_a_16_bit_literal();  // never defined: only reached in a constant evaluation
    static constexpr long long wide(Int16 v) { return v.v_; }
    template <std::integral T>
    static constexpr long long wide(T v) {
        return static_cast<long long>(v);
    }

    int16_t v_ = 0;
};

static_assert(sizeof(Int16) == 2 && std::is_trivially_copyable_v<Int16> && std::is_standard_layout_v<Int16>);
