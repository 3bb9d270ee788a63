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

// Most threads one task uses (--jobs).
constexpr long max_task_jobs = 256;

// The threads for count values of a task: --jobs N, else the processors this
// process may run on, and 1 for fewer values than make threads worth their
// start (the threads never change what a task writes).
int task_jobs(const CommandLine& cl, std::size_t count, std::size_t values_for_threads = 256);

// Makes the piece of every value k = 0 .. count-1 with make and hands the
// pieces to take in the order of k, each as soon as it and those before it
// are made: the one loop over the values of a task.  With jobs > 1, make runs
// on that many threads over a bounded window of values ahead of take (make
// must then touch no shared state); take always runs on the calling thread.
// An exception of make for value k reaches the caller after the pieces
// before k were taken, as with one thread.
void for_each_value(std::size_t count, const std::function<std::string(std::size_t k)>& make,
                    const std::function<void(std::size_t k, std::string& piece)>& take);
void for_each_value(std::size_t count, int jobs, const std::function<std::string(std::size_t k)>& make,
                    const std::function<void(std::size_t k, std::string& piece)>& take);

// The same in three stages, for values whose first part must run on the
// calling thread (drawing on the one emulated machine): prepare(k) there in
// the order of k, a bounded window ahead of take; make(k, prepared) on jobs
// threads; take(k, piece) there in the order of k.
void for_each_value(std::size_t count, int jobs, const std::function<std::string(std::size_t k)>& prepare,
                    const std::function<std::string(std::size_t k, std::string& prepared)>& make,
                    const std::function<void(std::size_t k, std::string& piece)>& take);

// A text output of a task made value by value: head, the piece of each
// value with sep between them, tail, streamed into the output path (--digits
// shortens the numbers of each piece).  The exit status.
int stream_text(TaskRun& run, const std::string& path, std::string_view head,
                const std::function<std::string(std::size_t k)>& piece, std::string_view sep,
                std::string_view tail);
