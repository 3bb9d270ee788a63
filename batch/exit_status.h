// The exit statuses of the executable, in one place.
#pragma once

enum class ExitStatus : int {
    ok = 0,
    graphics = 1,        // the graphics screen could not start
    usage = 2,           // a bad command line, or no host to run on
    script_used_up = 3,  // the key script ended while the program waited for a key
    run_error = 4,       // a run-time error in a batch task
    output = 5,          // an output that could not be written
};

constexpr int exit_code(ExitStatus s) {
    return static_cast<int>(s);
}
