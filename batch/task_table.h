// The batch tasks as a table: one row per task.  A task is one file (its
// run function and its own checks) and one row in task_table.cpp; the
// command line's parser, the usage text, the "only one of ..." message and
// the runner (batch/tasks.cpp) read the rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CommandLine;
struct TaskRun;

struct BatchTask {
    std::string_view option;                // "--ranges": the task and its P
    std::vector<std::string_view> allowed;  // the options that go with it
    bool takes_words = false;               // the words after P up to the next option are its own (--steps)
    // The task writes through a loadable module; nullptr: never.
    bool (*needs_module)(const CommandLine&) = nullptr;
    // The task's own rules for its options; nullptr: none.  false with a message.
    bool (*check)(const CommandLine&, std::string& error) = nullptr;
    // Runs the task on its values of P (read once by the runner) into its
    // outputs; the exit status.
    int (*run)(TaskRun&) = nullptr;
    std::string_view usage;  // its lines of --help, each ending in a newline (in Polish: a msgid)
};

// Every task, in the order --help shows them.
const std::vector<BatchTask>& batch_tasks();
// The row of a task option, or nullptr.
const BatchTask* find_batch_task(std::string_view option);
