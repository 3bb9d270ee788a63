// The fault flags of the real arithmetic in the WebAssembly build.
//
// There the long double is the 128-bit IEEE real, computed in software, and
// nothing raises a fault flag.  The link wraps the software operations and
// the few library functions the program uses (--wrap=NAME sends the calls to
// __wrap_NAME, which calls __real_NAME), so every operation is checked here
// as the x87 checks it:
//   invalid operation  a NaN result from operands that are not NaN
//                      (0/0, inf - inf, 0 * inf, sqrt of a negative, ...)
//   division by zero   a finite non-zero value divided by zero, the
//                      logarithm of zero
//   overflow           an infinite result from finite operands
// The flags are sticky until cleared, and the fenv functions the program
// calls (also wrapped) read and write them.  Underflow and inexact results
// are masked on the original machine and are not kept.
#ifdef __EMSCRIPTEN__

#include <cstdint>
#include <cstring>

namespace {

int sticky = 0;

using Real = long double;
static_assert(sizeof(Real) == 16, "the 128-bit real");

// Read from the bits: arithmetic on reals here would call the wrapped
// operations again.
struct Bits {
    uint64_t lo, hi;
};
Bits bits(Real v) {
    Bits b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
bool all_ones_exponent(Bits b) {
    return ((b.hi >> 48) & 0x7fff) == 0x7fff;
}
bool nan(Real v) {
    Bits b = bits(v);
    return all_ones_exponent(b) && ((b.hi & 0xffffffffffffULL) | b.lo) != 0;
}
bool inf(Real v) {
    Bits b = bits(v);
    return all_ones_exponent(b) && ((b.hi & 0xffffffffffffULL) | b.lo) == 0;
}
bool zero(Real v) {
    Bits b = bits(v);
    return ((b.hi & 0x7fffffffffffffffULL) | b.lo) == 0;
}
bool negative(Real v) {
    return bits(v).hi >> 63;
}

// A binary operation: the fault its result shows.
Real judge(Real a, Real b, Real r) {
    if (nan(r)) {
        if (!nan(a) && !nan(b)) sticky |= FE_INVALID;
    } else if (inf(r) && !inf(a) && !inf(b)) {
        sticky |= FE_OVERFLOW;
    }
    return r;
}

Real judge1(Real a, Real r) {
    if (nan(r)) {
        if (!nan(a)) sticky |= FE_INVALID;
    } else if (inf(r) && !inf(a)) {
        sticky |= FE_OVERFLOW;
    }
    return r;
}

}  // namespace

extern "C" {

Real __real___addtf3(Real, Real);
Real __real___subtf3(Real, Real);
Real __real___multf3(Real, Real);
Real __real___divtf3(Real, Real);
double __real___trunctfdf2(Real);
Real __real_sqrtl(Real);
Real __real_expl(Real);
Real __real_logl(Real);
Real __real_powl(Real, Real);
Real __real_fmal(Real, Real, Real);

Real __wrap___addtf3(Real a, Real b) {
    return judge(a, b, __real___addtf3(a, b));
}
Real __wrap___subtf3(Real a, Real b) {
    return judge(a, b, __real___subtf3(a, b));
}
Real __wrap___multf3(Real a, Real b) {
    return judge(a, b, __real___multf3(a, b));
}

Real __wrap___divtf3(Real a, Real b) {
    Real r = __real___divtf3(a, b);
    if (zero(b) && !nan(a) && !zero(a) && !inf(a)) {
        sticky |= FE_DIVBYZERO;
        return r;
    }
    return judge(a, b, r);
}

double __wrap___trunctfdf2(Real a) {
    double r = __real___trunctfdf2(a);
    if (__builtin_isinf(r) && !inf(a)) sticky |= FE_OVERFLOW;
    return r;
}

Real __wrap_sqrtl(Real a) {
    return judge1(a, __real_sqrtl(a));
}
Real __wrap_expl(Real a) {
    return judge1(a, __real_expl(a));
}

Real __wrap_logl(Real a) {
    Real r = __real_logl(a);
    if (zero(a)) {
        sticky |= FE_DIVBYZERO;
        return r;
    }
    return judge1(a, r);
}

Real __wrap_powl(Real a, Real b) {
    Real r = __real_powl(a, b);
    if (zero(a) && negative(b) && !nan(b)) {
        sticky |= FE_DIVBYZERO;
        return r;
    }
    return judge(a, b, r);
}

Real __wrap_fmal(Real a, Real b, Real c) {
    Real r = __real_fmal(a, b, c);
    if (nan(r)) {
        if (!nan(a) && !nan(b) && !nan(c)) sticky |= FE_INVALID;
    } else if (inf(r) && !inf(a) && !inf(b) && !inf(c)) {
        sticky |= FE_OVERFLOW;
    }
    return r;
}

int __wrap_feclearexcept(int mask) {
    sticky &= ~mask;
    return 0;
}
int __wrap_feraiseexcept(int mask) {
    sticky |= mask & FE_ALL_EXCEPT;
    return 0;
}
int __wrap_fetestexcept(int mask) {
    return sticky & mask;
}
int __wrap_fegetexceptflag(fexcept_t* flags, int mask) {
    *flags = static_cast<fexcept_t>(sticky & mask);
    return 0;
}
int __wrap_fesetexceptflag(const fexcept_t* flags, int mask) {
    sticky = (sticky & ~mask) | (*flags & mask);
    return 0;
}

}  // extern "C"

#endif
