// The executable's front end: reads the options, runs a batch task, or
// chooses a host, builds it and runs the program on it.  The real hosts come
// from one of two front ends (hosts/front/open_hosts.h): the full one opens
// them here, the batch one hands the run to the full executable.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#include "batch/batchio.h"
#include "batch/exit_status.h"
#include "batch/options.h"
#include "batch/tasks.h"
#include "hosts/front/open_hosts.h"
#include "hosts/headless/headless.h"
#include "platform/host.h"
#include "platform/messages.h"

#ifndef OBRAVIK_VERSION
#define OBRAVIK_VERSION "0"
#endif

namespace {

int failure(const std::string& message, ExitStatus status) {
    return task_failure(message, status);
}

// --help and --version: a text that could not be written (a full disk, a
// closed standard output or pipe) is a failed run, as for every task.
int print_text(const std::string& text) {
    ::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, not a death
    const int err = write_all(1, text.data(), text.size());
    if (err != 0)
        return failure(tr("nie mozna pisac na standardowe wyjscie: %s", {system_error_text(err)}),
                       ExitStatus::output);
    return exit_code(ExitStatus::ok);
}

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine cl;
    std::string error;
    // The language first, so that even the parser's messages are in it.
    set_language(choose_language(lang_option(args), [](const char* name) { return std::getenv(name); }));
    if (!parse_command_line(args, cl, error)) return failure(error, ExitStatus::usage);
    if (cl.help) return print_text(usage_text());
    if (cl.version) return print_text("obravik " OBRAVIK_VERSION "\n");
    if (hands_over(cl, argv, error))  // returns only when the other executable cannot start
        return failure(error, ExitStatus::usage);
    if (!cl.host.empty() && !known_host(cl.host, error)) return failure(error, ExitStatus::usage);
    if (cl.batch()) {
        // A batch task has written and closed its files; what is left is
        // the process's own memory, which the system takes back whole.  A
        // closed pipe on the standard output is a failed write (status 5
        // and a message), never a death in the middle of one.
        ::signal(SIGPIPE, SIG_IGN);
        int status = run_batch_task(cl);
        std::cout.flush();
        if (!std::cout.good() || std::fflush(stdout) != 0) {
            std::cerr << "obravik: "
                      << tr("nie mozna pisac na standardowe wyjscie: %s", {system_error_text(errno)}) << "\n";
            if (status == 0) status = exit_code(ExitStatus::output);
        }
        std::cerr.flush();
        _exit(status);
    }

    std::vector<ScriptStep> steps;
    if (cl.keys_set && !parse_key_script(cl.keys, steps, error)) return failure(error, ExitStatus::usage);
    if ((cl.keys_set || cl.snapshot_set) && !runs_headless(cl))
        return failure(tr("--keys i --snapshot wymagaja hosta headless"), ExitStatus::usage);

    HeadlessHost headless(steps);
    std::unique_ptr<Host> real_host;
    Host* chosen = nullptr;
    uint8_t text_mode = cl.adapter == Adapter::herc ? 7 : 3;
    if (runs_headless(cl)) {
        headless.set_snapshot_dir(cl.snapshot_dir);
        chosen = &headless;
    } else {
        real_host = open_real_host(cl.host, text_mode, error);
        if (!real_host) return failure(error, ExitStatus::usage);
        chosen = real_host.get();
    }
    // The real terminal or window is given back on every way out.
    struct Restore {
        Host* h;
        ~Restore() {
            h->restore();
            set_host(nullptr);
        }
    } restore{chosen};
    set_host(chosen);
    int status = run_program_on_host(cl, text_mode);
    if (status == 0 && headless.snapshot_failed())
        status = exit_code(ExitStatus::output);  // the snapshots asked for are not all there
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return failure(e.what(), ExitStatus::usage);
    }
}
