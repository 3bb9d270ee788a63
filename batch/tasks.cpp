#include "batch/tasks.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "batch/batch_host.h"
#include "batch/batchio.h"
#include "program/driver/driver.h"
#include "batch/figure.h"
#include "batch/prange.h"
#include "core/region.h"
#include "batch/report.h"
#include "program/driver/result.h"
#include "batch/startup.h"
#include "batch/steps.h"
#include "batch/sweep.h"
#include "program/graphics_screen/gstart.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "services/outfile.h"
#include "services/png.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/text_windows/exitproc.h"

namespace {

const char* run_error_text(int code) {
    switch (code) {
        case 200:
            return "division by zero";
        case 201:
            return "range check error";
        case 202:
            return "stack overflow";
        case 203:
            return "out of memory";
        case 205:
            return "floating-point overflow";
        case 207:
            return "invalid floating-point operation";
        case 215:
            return "arithmetic overflow";
        default:
            return "run-time error";
    }
}

int batch_plot(const CommandLine& cl, BatchHost& batch_host) {
    long double p = 0;
    std::string error;
    if (!parse_p_value(cl.p_text, p, error)) {
        std::cerr << "obravik: " << error << "\n";
        return 2;
    }
    if (cl.png.empty() && cl.print_to.empty()) {
        std::cerr << "obravik: --plot needs --png FILE or --print-to FILE\n";
        return 2;
    }
    if (!cl.png.empty() && cl.png == cl.print_to) {
        std::cerr << "obravik: --png and --print-to name the same file " << cl.png << "\n";
        return 2;
    }
    // Outputs that cannot be files are refused before any work is done.
    for (const std::string* out : {&cl.png, &cl.print_to}) {
        if (!out->empty() && *out != "-" && !output_path_acceptable(*out, error)) {
            std::cerr << "obravik: " << error << "\n";
            return 5;
        }
    }
    set_host(&batch_host);
    start_modules(cl, cl.adapter == Adapter::herc ? 7 : 3);
    set_result_colours();
    show_result_screen(p);
    // The picture and the printout are written together: either both names
    // get their new files or both keep what they had.
    std::vector<uint8_t> png;
    auto capture = std::make_shared<CapturePrinter>();
    if (!cl.png.empty()) {
        try {
            png = encode_graphics_screen();
        } catch (const std::runtime_error& e) {
            std::cerr << "obravik: " << cl.png << ": " << e.what() << "\n";
            return 5;
        }
        if (png.empty()) {
            std::cerr << "obravik: " << cl.png << ": no graphics screen to write\n";
            return 5;
        }
    }
    if (!cl.print_to.empty()) {
        machine().printer = capture;
        print_result_screen();
        machine().printer.reset();
    }
    std::vector<OutputFile> outputs;
    auto bytes = [](const std::vector<uint8_t>& b) {
        return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
    };
    // "-" is the standard output, written once the files are.
    const std::vector<uint8_t>* to_stdout = nullptr;
    if (cl.png == "-") to_stdout = &png;
    if (cl.print_to == "-") to_stdout = &capture->bytes;
    if (!cl.png.empty() && cl.png != "-") outputs.push_back({cl.png, bytes(png)});
    if (!cl.print_to.empty() && cl.print_to != "-") outputs.push_back({cl.print_to, bytes(capture->bytes)});
    if (!write_files_atomically(outputs, error) ||
        (to_stdout && !write_task_output("-", bytes(*to_stdout), error))) {
        std::cerr << "obravik: " << error << "\n";
        return 5;
    }
    // The screen stays as it is: the process ends with the task (clearing
    // and closing it would cost a tenth of the drawing).
    return 0;
}

}  // namespace

int run_batch_task(const CommandLine& cl) {
    if (cl.task == CommandLine::Task::ranges || cl.task == CommandLine::Task::boundary)
        return run_numbers_task(cl);
    if (cl.task == CommandLine::Task::steps) return run_steps_task(cl);
    if (cl.task == CommandLine::Task::figure) return run_figure_task(cl);
    BatchHost batch_host;
    int status = 0;
    try {
        PValues ps;
        std::string error;
        if (!cl.gif.empty() || !parse_p_values(cl.p_text, ps, error) || !ps.single) {
            set_host(&batch_host);
            status = run_plot_sweep(cl);
        } else {
            status = batch_plot(cl, batch_host);
        }
    } catch (const RunError& e) {
        std::cerr << "obravik: run-time error " << e.code << " (" << run_error_text(e.code)
                  << ") for P = " << cl.p_text << "\n";
        status = 4;
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const ScriptExhausted&) {
        std::cerr << "obravik: the batch task kept waiting for a key\n";
        status = 3;
    }
    set_host(nullptr);
    return status;
}

int run_program_on_host(const CommandLine& cl, uint8_t text_mode) {
    int status = 0;
    try {
        start_modules(cl, text_mode);
        if (cl.printer_set && (lpt_status() & (prn_io_error | prn_timeout)))
            std::cerr << "obravik: printer " << machine().printer->describe() << " is not ready\n";
        status = run_to_handler(run_program);
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const ScriptExhausted&) {
        std::cerr << "obravik: the key script is used up while the program waits for a key\n";
        status = 3;
    } catch (const RunError& e) {
        // A failure inside the termination handler itself.
        std::cerr << "obravik: run-time error " << e.code << " while ending\n";
        status = 0;
    }
    lpt_idle();
    return status;
}
