// What a batch task's run function works with: its values of P, its
// outputs, and the one loop over the values.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "batch/command_line.h"
#include "batch/pvalues.h"
#include "services/outfile.h"

// What a task's run function is given: the command line, its values of P
// (read once, by the runner) and the set its outputs go into.  The runner
// commits the set when the task ends with 0 and discards it otherwise.
struct TaskRun {
    const CommandLine& cl;
    const PValues& ps;
    OutputSet& outputs;
};

// Makes the piece of every value k = 0 .. count-1 with make and hands the
// pieces to take in the order of k, each as soon as it and those before it
// are made: the one loop over the values of a task.
void for_each_value(std::size_t count, const std::function<std::string(std::size_t k)>& make,
                    const std::function<void(std::size_t k, std::string& piece)>& take);

// A text output of a task made value by value: head, the piece of each
// value with sep between them, tail, streamed into the output path (--digits
// shortens the numbers of each piece).  The exit status.
int stream_text(TaskRun& run, const std::string& path, std::string_view head,
                const std::function<std::string(std::size_t k)>& piece, std::string_view sep, std::string_view tail);
