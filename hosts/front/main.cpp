// The executable's front end: reads the options, runs a batch task, or
// chooses a host, builds it and runs the program on it.  The real hosts come
// from one of two front ends (hosts/front/open_hosts.h): the full one opens
// them here, the batch one hands the run to the full executable.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#include "batch/options.h"
#include "batch/tasks.h"
#include "hosts/front/open_hosts.h"
#include "hosts/headless/headless.h"
#include "platform/host.h"

#ifndef OBRAVIK_VERSION
#define OBRAVIK_VERSION "0"
#endif

namespace {

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine cl;
    std::string error;
    if (!parse_command_line(args, cl, error)) {
        std::cerr << "obravik: " << error << "\n";
        return 2;
    }
    if (cl.help) {
        std::cout << usage_text();
        return 0;
    }
    if (cl.version) {
        std::cout << "obravik " OBRAVIK_VERSION "\n";
        return 0;
    }
    if (hands_over(cl, argv, error)) {  // returns only when the other executable cannot start
        std::cerr << "obravik: " << error << "\n";
        return 2;
    }
    if (cl.task != CommandLine::Task::program) {
        // A batch task has written and closed its files; what is left is
        // the process's own memory, which the system takes back whole.
        int status = run_batch_task(cl);
        std::cout.flush();
        if (!std::cout.good() || std::fflush(stdout) != 0) {
            std::cerr << "obravik: cannot write the standard output: " << std::strerror(errno) << "\n";
            if (status == 0) status = 5;
        }
        std::cerr.flush();
        _exit(status);
    }

    std::vector<ScriptStep> steps;
    if (cl.keys_set && !parse_key_script(cl.keys, steps, error)) {
        std::cerr << "obravik: " << error << "\n";
        return 2;
    }
    if ((cl.keys_set || !cl.snapshot_dir.empty()) && !runs_headless(cl)) {
        std::cerr << "obravik: --keys and --snapshot need the headless host\n";
        return 2;
    }

    HeadlessHost headless(steps);
    std::unique_ptr<Host> real_host;
    Host* chosen = nullptr;
    uint8_t text_mode = cl.adapter == Adapter::herc ? 7 : 3;
    if (runs_headless(cl)) {
        headless.set_snapshot_dir(cl.snapshot_dir);
        chosen = &headless;
    } else {
        real_host = open_real_host(cl.host, text_mode, error);
        if (!real_host) {
            std::cerr << "obravik: " << error << "\n";
            return 2;
        }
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
    if (status == 0 && headless.snapshot_failed()) status = 5;  // the snapshots asked for are not all there
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "obravik: " << e.what() << "\n";
        return 2;
    }
}
