#include "batch/tasks.h"

#include <iostream>

#include "batch/batchio.h"
#include "batch/options.h"
#include "batch/prange.h"
#include "batch/startup.h"
#include "batch/task_run.h"
#include "batch/task_table.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/driver/driver.h"
#include "program/text_windows/exitproc.h"

namespace {

// The outputs named on the command line can take a file and name
// different files; refused before any work is done.
int check_outputs(const CommandLine& cl) {
    const std::vector<NamedOutput> outputs = output_names(cl);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string& name = outputs[i].name;
        if (name == "-") continue;
        for (std::size_t j = 0; j < i; ++j)
            if (outputs[j].name == name)
                return task_failure(
                    tr("%s i %s nazywaja ten sam plik %s", {outputs[j].option, outputs[i].option, name}),
                    ExitStatus::usage);
        std::string error;
        if (!output_path_acceptable(name, error)) return task_failure(error, ExitStatus::output);
    }
    return exit_code(ExitStatus::ok);
}

}  // namespace

int run_batch_task(const CommandLine& cl) {
    PValues ps;
    std::string error;
    if (!parse_p_values(cl.p_text, ps, error)) return task_failure(error, ExitStatus::usage);
    if (const int status = check_outputs(cl)) return status;
    // The host of a task: a machine without a screen on a virtual clock;
    // a wait for a key is answered with Esc (the graphics diagnostic).
    VirtualClockHost batch_host(1000);
    ScopedHost scoped(batch_host);
    OutputSet outputs;
    TaskRun run{cl, ps, outputs};
    int status = exit_code(ExitStatus::ok);
    try {
        fp_clear();
        status = cl.task->run(run);
    } catch (const RunError& e) {
        status = task_failure(run_error_message(e.code, cl.p_text), ExitStatus::run_error);
    } catch (const OutputFailure& e) {
        status = task_failure(e.message, ExitStatus::output);
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const ScriptExhausted&) {
        status = task_failure(tr("zadanie wsadowe czekalo na klawisz"), ExitStatus::script_used_up);
    }
    if (status != exit_code(ExitStatus::ok)) return status;  // the set removes every file it prepared
    // From here the run ends as its outputs say: a terminating signal waits
    // until the process has ended.
    hold_termination_signals();
    if (!outputs.commit(error)) return task_failure(error, ExitStatus::output);
    return status;
}

int run_program_on_host(const CommandLine& cl, uint8_t text_mode) {
    int status = exit_code(ExitStatus::ok);
    try {
        start_modules(cl, text_mode);
        if (cl.printer_set && (lpt_status() & (prn_io_error | prn_timeout)))
            std::cerr << "obravik: " << tr("drukarka %s nie jest gotowa", {machine().printer->describe()})
                      << "\n";
        status = run_to_handler(run_program);
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const ScriptExhausted&) {
        std::cerr << "obravik: " << tr("skrypt klawiszy wyczerpal sie, gdy program czeka na klawisz") << "\n";
        status = exit_code(ExitStatus::script_used_up);
    } catch (const RunError& e) {
        // A failure inside the termination handler itself.
        std::cerr << "obravik: " << tr("blad wykonania %s podczas konczenia pracy", {std::to_string(e.code)})
                  << "\n";
        status = exit_code(ExitStatus::ok);
    }
    lpt_idle();
    return status;
}
