// The floating-point fault flags in the WebAssembly build.  WebAssembly has
// no fault flags and its C library defines none: the flags are kept by
// platform/fpu_web.cpp, which checks the operands and results of every
// real operation, under the x87 names and bit values.  Included first in
// every file of that build (the build's compile options say so).
#pragma once

#ifdef __EMSCRIPTEN__
#include <fenv.h>

#undef FE_ALL_EXCEPT
#define FE_INVALID 0x01
#define FE_DIVBYZERO 0x04
#define FE_OVERFLOW 0x08
#define FE_UNDERFLOW 0x10
#define FE_INEXACT 0x20
#define FE_ALL_EXCEPT 0x3d
#endif
