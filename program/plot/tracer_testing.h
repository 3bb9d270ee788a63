// Hooks for the tests of the curve tracer and the screens drawn with it;
// the program never includes this header.
#pragma once

// Number of trace_curve calls since the program started.
extern int trace_calls;
