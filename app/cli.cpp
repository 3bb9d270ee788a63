/*
 * Carries a command line from argv to an exit status. cli_main answers help and version first,
 * then passes --ranges and --boundary to batch_numbers, which runs without a host, and --plot to
 * batch_plot, which draws on a BatchHost. Without a batch task it chooses a headless, window or
 * terminal host, installs it with set_host, starts the modules and runs the program. The host has
 * to be set before start_modules, and cleared again before the host objects go out of scope.
 * Run-time errors, program exits and used-up scripts arrive as exceptions and become status codes
 * here.
 */
#include "app/cli.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#include "app/driver.h"
#include "app/region.h"
#include "app/report.h"
#include "app/result.h"
#include "app/screens.h"
#include "entry/field.h"
#include "gscreen/gstart.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/hosts/headless/headless.h"
#include "platform/hosts/hosts.h"
#include "platform/png.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "twindows/exitproc.h"
#include "twindows/screen.h"
#include "twindows/twindows.h"
#include "vports/vports.h"

#ifndef OBRAVIK_VERSION
#define OBRAVIK_VERSION "0"
#endif

namespace {

// Batch tasks run on the headless machine; a wait for a key there (the
// graphics diagnostic holds its message until a key) is answered with Esc.
class BatchHost : public HeadlessHost {
public:
    // Queues one Esc for each wait that finds no key; a call with wait false, or with keys still
    // queued, changes nothing.
    void pump(Machine& m, bool wait) override {
        if (wait && m.keys.empty()) {
            // The count is never reset, so code that keeps waiting whatever Esc does cannot loop
            // for good: the 1001st empty wait throws, and cli_main ends with status 3.
            if (++waits_ > 1000) throw ScriptExhausted{};
            push_key(27);
        }
    }

private:
    int waits_ = 0;
};

// Accepts both spellings of a value. For --png=a.png the value is cut from the same argument and i
// stays put; for --png a.png i moves on to the value, so that the caller's loop does not read it
// again as an argument. The next argument is taken whatever it looks like, even if it begins with
// two dashes.
bool take_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                std::string& value, std::string& error) {
    const std::string& a = args[i];
    // An equals sign with nothing after it still counts as a value: --printer= succeeds here with
    // an empty string.
    if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
        value = a.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

// The name must be the whole argument or be followed by an equals sign, so --keys-file=x does not
// match --keys although it begins with it.
bool is_option(const std::string& a, const std::string& name) {
    return a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

// Strips spaces only; a tab stays. For two spaces, 0.25 and one space, b is 2 and e is 5, so four
// characters are kept.
std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    // substr would throw if it were given npos as its start.
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

bool read_file(const std::string& path, std::string& text, std::string& error) {
    // A directory opens as a stream that reads as empty: it is no script.
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    // Passing ec keeps is_directory from throwing when the path cannot be examined; the result is
    // then false.
    if (!in || std::filesystem::is_directory(path, ec)) {
        error = "cannot read key script file " + path;
        return false;
    }
    // An empty file gives an empty script and still succeeds, since failure is decided by the test
    // above.
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// Callers print the number beside this text, so a code that falls to the default can still be told
// apart.
const char* run_error_text(int code) {
    switch (code) {
        case 200: return "division by zero";
        case 201: return "range check error";
        case 202: return "stack overflow";
        case 203: return "out of memory";
        case 205: return "floating-point overflow";
        case 207: return "invalid floating-point operation";
        case 215: return "arithmetic overflow";
        default: return "run-time error";
    }
}

// Handles --ranges and --boundary on standard output alone. A P that is not accepted gives status
// 2, and a RunError during the calculation gives 4.
int batch_numbers(const CommandLine& cl) {
    long double p = 0;
    std::string error;
    if (!parse_p_value(cl.p_text, p, error)) {
        std::cerr << "obravik: " << error << "\n";
        return 2;
    }
    try {
        // The figures are computed before the insertion into the stream begins, so a RunError
        // raised while computing them leaves no partial output.
        fp_clear();
        if (cl.task == CommandLine::Task::ranges)
            std::cout << (cl.json ? ranges_json(p) : ranges_text(p));
        else
            std::cout << boundary_csv(p);
        std::cout.flush();
    } catch (const RunError& e) {
        std::cerr << "obravik: run-time error " << e.code << " (" << run_error_text(e.code) << ") for P = "
                  << cl.p_text << "\n";
        return 4;
    }
    return 0;
}

// Draws the result screen for P off screen and writes it as a PNG, a printout stream or both. A
// RunError is not caught here: cli_main reports it with P and gives status 4.
int batch_plot(const CommandLine& cl, BatchHost& batch_host) {
    long double p = 0;
    std::string error;
    if (!parse_p_value(cl.p_text, p, error)) {
        std::cerr << "obravik: " << error << "\n";
        return 2;
    }
    // This check and that of P come before set_host, so a faulty request ends before any module is
    // started.
    if (cl.png.empty() && cl.print_to.empty()) {
        std::cerr << "obravik: --plot needs --png FILE or --print-to FILE\n";
        return 2;
    }
    set_host(&batch_host);
    start_modules(cl, cl.adapter == Adapter::herc ? 7 : 3);
    set_result_colours();
    // classify_region takes no argument and reads the shared state, so P must be stored first; the
    // drawing in turn needs the classification and graphics mode.
    param_p = p;
    fp_clear();
    classify_region();
    start_graphics();
    draw_result_screen();
    // The image is taken from the live graphics screen, so this step has to stay ahead of
    // leave_graphics.
    if (!cl.png.empty()) {
        if (!write_png(cl.png, graphics_screen_image(), error)) {
            std::cerr << "obravik: " << error << "\n";
            return 2;
        }
    }
    if (!cl.print_to.empty()) {
        // A fresh file holds exactly the stream of one printout.
        std::FILE* f = std::fopen(cl.print_to.c_str(), "wb");
        if (!f) {
            std::cerr << "obravik: cannot write " << cl.print_to << "\n";
            return 2;
        }
        // The open has already emptied or created the file, and shown that the path can be
        // written; it is closed before the printer target takes over the same path.
        std::fclose(f);
        machine().printer = make_printer_target(cl.print_to);
        print_result_screen();
        lpt_idle();
    }
    leave_graphics();
    return 0;
}

}  // namespace

// Spaces around the number do not count towards the limit: 16 characters after trimming pass, 17
// are refused. p is written only on success.
bool parse_p_value(const std::string& text, long double& p, std::string& error) {
    Real80 v = 0;
    std::string t = trim(text);
    if (t.size() > 16) {
        error = "bad value of P \"" + text + "\": longer than the 16 characters of the entry field";
        return false;
    }
    if (!accept_real_text(t, 16, 6, v, error)) {
        // The right side is built before the assignment, so the detail that accept_real_text left
        // in error survives at the end of the new message.
        error = "bad value of P \"" + text + "\": " + error;
        return false;
    }
    p = v;
    return true;
}

// Fills cl in one pass, then checks the combinations. On failure cl may be partly filled and
// should not be used. A repeated option overwrites its earlier value, except for the three batch
// tasks, which exclude each other.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& cl, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--") {
            // Everything after a bare double dash goes to the program, even text that looks like
            // an option.
            for (++i; i < args.size(); ++i) cl.program_args.push_back(args[i]);
            break;
        } else if (is_option(a, "--host")) {
            if (!take_value(args, i, "--host", v, error)) return false;
            if (v != "sdl" && v != "terminal" && v != "headless") {
                error = "unknown host \"" + v + "\" (use sdl, terminal or headless)";
                return false;
            }
            cl.host = v;
        } else if (is_option(a, "--adapter")) {
            if (!take_value(args, i, "--adapter", v, error)) return false;
            if (v == "vga") cl.adapter = Adapter::vga;
            else if (v == "ega") cl.adapter = Adapter::ega;
            else if (v == "herc") cl.adapter = Adapter::herc;
            else if (v == "cga") cl.adapter = Adapter::cga;
            else if (v == "none") cl.adapter = Adapter::none;
            else {
                error = "unknown adapter \"" + v + "\" (use vga, ega, herc, cga or none)";
                return false;
            }
        } else if (is_option(a, "--printer")) {
            if (!take_value(args, i, "--printer", v, error)) return false;
            cl.printer_set = true;
            cl.printer = v;
        } else if (is_option(a, "--keys")) {
            if (!take_value(args, i, "--keys", v, error)) return false;
            cl.keys_set = true;
            cl.keys = v;
        } else if (is_option(a, "--keys-file")) {
            // Sets the same fields as --keys, so the later of the two options decides the script.
            // The file is read at once, and a failure stops the parsing.
            if (!take_value(args, i, "--keys-file", v, error)) return false;
            cl.keys_file = v;
            cl.keys_set = true;
            if (!read_file(v, cl.keys, error)) return false;
        } else if (is_option(a, "--snapshot")) {
            if (!take_value(args, i, "--snapshot", v, error)) return false;
            cl.snapshot_dir = v;
        } else if (is_option(a, "--ranges") || is_option(a, "--boundary") || is_option(a, "--plot")) {
            // Without an equals sign find returns npos and substr keeps the whole argument;
            // --plot=0.25 is cut to --plot.
            std::string name = a.substr(0, a.find('='));
            // Any earlier batch task is refused, even the same one given twice.
            if (cl.task != CommandLine::Task::program) {
                error = "only one of --ranges, --boundary and --plot can be given";
                return false;
            }
            if (!take_value(args, i, name, v, error)) return false;
            cl.p_text = v;
            cl.task = name == "--ranges"     ? CommandLine::Task::ranges
                      : name == "--boundary" ? CommandLine::Task::boundary
                                             : CommandLine::Task::plot;
        } else if (a == "--json") {
            cl.json = true;
        } else if (is_option(a, "--png")) {
            if (!take_value(args, i, "--png", v, error)) return false;
            cl.png = v;
        } else if (is_option(a, "--print-to")) {
            if (!take_value(args, i, "--print-to", v, error)) return false;
            cl.print_to = v;
        } else if (a == "--mono") {
            cl.mono = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            error = "unknown option " + a + " (see obravik --help)";
            return false;
        } else {
            // Arguments such as /m, and single-dash ones other than -h, are left for the program.
            cl.program_args.push_back(a);
        }
    }
    // The combinations are tested after the loop, so the order of the options does not matter:
    // --png f --plot 0.25 is as good as the reverse.
    if (cl.printer_set && cl.printer.empty()) {
        error = "--printer needs a target";
        return false;
    }
    if (cl.json && cl.task != CommandLine::Task::ranges) {
        error = "--json goes with --ranges";
        return false;
    }
    if ((!cl.png.empty() || !cl.print_to.empty()) && cl.task != CommandLine::Task::plot) {
        error = "--png and --print-to go with --plot";
        return false;
    }
    if (cl.mono && cl.task != CommandLine::Task::plot && cl.task != CommandLine::Task::program) {
        error = "--mono goes with --plot or the program";
        return false;
    }
    return true;
}

// Written by hand, so a change to the options in parse_command_line or to a status code has to be
// repeated here.
std::string usage_text() {
    return "Usage: obravik [OPTIONS] [/m]\n"
           "Draws the region of absolute stability of the two-stage explicit Runge-Kutta\n"
           "methods, R(z) = 1 + z + P z^2, for a parameter P = a*v that you enter.\n"
           "\n"
           "  /m                 (first argument) the monochrome look on a colour display\n"
           "  --mono             the same as /m\n"
           "  --host HOST        sdl (a window), terminal, or headless (keys from a script)\n"
           "  --adapter A        emulated graphics adapter: vga (default), ega, herc, cga, none\n"
           "  --printer TARGET   a device path, a file (appended), or |command (no shell);\n"
           "                     default: the virtual printer (obravik-print-NNN.prn/.png here)\n"
           "  --keys SCRIPT      keys typed whenever the program waits (headless host)\n"
           "  --keys-file FILE   the key script from a file\n"
           "  --snapshot DIR     write every screen waited on as DIR/NNN.txt/.attr/.png\n"
           "  --ranges P         print the headlines and the ranges panel for P\n"
           "  --ranges P --json  the same figures as one JSON object\n"
           "  --boundary P       every traced point of the boundary as CSV (arc,kind,t,x,y)\n"
           "  --plot P --png FILE [--mono] [--print-to FILE]\n"
           "                     the result screen for P as a PNG, and/or its printout stream\n"
           "  --help, --version\n"
           "\n"
           "Key script tokens: a character, \"text\", Enter Esc Space Bksp Tab Up Down Left\n"
           "Right Home End PgUp PgDn Ins Del F1..F10 Ctrl+Left Ctrl+Right Ctrl+Enter\n"
           "Ctrl+Bksp Alt+G Alt+D, { ... } for keys typed together, ~token typed while busy.\n"
           "\n"
           "Exit status: 0 normal end, 1 graphics failure, 2 bad command line or no host,\n"
           "3 key script used up, 4 run-time error in a batch task.\n";
}

int cli_main(int argc, char** argv) {
    // With an argc of 0 there is no program name to skip, and the range is empty.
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
    // These tasks return before the key script is parsed, so a faulty script does not stop them.
    if (cl.task == CommandLine::Task::ranges || cl.task == CommandLine::Task::boundary) return batch_numbers(cl);

    std::vector<ScriptStep> steps;
    if (cl.keys_set && !parse_key_script(cl.keys, steps, error)) {
        std::cerr << "obravik: " << error << "\n";
        return 2;
    }

    // The hosts are declared outside the try block because the handlers and the closing steps
    // below still use the chosen one.
    BatchHost batch_host;
    HeadlessHost headless(steps);
    std::unique_ptr<Host> real_host;
    Host* chosen = nullptr;
    uint8_t text_mode = cl.adapter == Adapter::herc ? 7 : 3;
    int status = 0;
    try {
        if (cl.task == CommandLine::Task::plot) {
            // A RunError from the plot is caught here, ahead of the outer handlers, so that the
            // message can name P.
            try {
                status = batch_plot(cl, batch_host);
            } catch (const RunError& e) {
                std::cerr << "obravik: run-time error " << e.code << " (" << run_error_text(e.code)
                          << ") for P = " << cl.p_text << "\n";
                status = 4;
            }
            set_host(nullptr);
            return status;
        }
        std::string host_name = cl.host;
        // A script or a snapshot directory implies the headless host when none is named; together
        // with an explicit sdl or terminal they are refused below.
        if (host_name.empty() && (cl.keys_set || !cl.snapshot_dir.empty())) host_name = "headless";
        if ((cl.keys_set || !cl.snapshot_dir.empty()) && host_name != "headless") {
            std::cerr << "obravik: --keys and --snapshot need the headless host\n";
            return 2;
        }
        if (host_name == "headless") {
            headless.set_snapshot_dir(cl.snapshot_dir);
            chosen = &headless;
        } else {
            std::string why_sdl, why_term;
            // With no host named, a window is tried first and its failure is only remembered in
            // why_sdl; with --host sdl the failure is final.
            if (host_name.empty() || host_name == "sdl") {
                real_host = make_sdl_host(why_sdl);
                if (!real_host && host_name == "sdl") {
                    std::cerr << "obravik: cannot open a window: " << why_sdl << "\n";
                    return 2;
                }
            }
            // As a fallback the terminal is used only if standard input and output are both
            // terminals. An explicit --host terminal skips that test.
            if (!real_host && (host_name == "terminal" || (host_name.empty() && isatty(0) && isatty(1)))) {
                bool colour = true;
                real_host = make_terminal_host(colour, why_term);
                if (!real_host) {
                    std::cerr << "obravik: cannot use the terminal: " << why_term << "\n";
                    return 2;
                }
                // colour is read after the call: a terminal host without colour starts in text
                // mode 7, whatever the adapter.
                if (!colour) text_mode = 7;
            }
            if (!real_host) {
                std::cerr << "obravik: no window (" << why_sdl
                          << ") and no terminal; run it in a terminal, or use --host headless with --keys,"
                             " or a batch option (see obravik --help)\n";
                return 2;
            }
            chosen = real_host.get();
        }
        // The earlier returns all happen before this point, so they have no installed host to
        // clear.
        set_host(chosen);
        start_modules(cl, text_mode);
        // A printer that is not ready only brings a warning, and only if --printer was given; the
        // program runs all the same.
        if (cl.printer_set && (lpt_status() & (prn_io_error | prn_timeout)))
            std::cerr << "obravik: printer " << machine().printer->describe() << " is not ready\n";
        // Errors of the running program pass through exit_handler, which supplies the status. An
        // exception thrown by exit_handler itself goes on to the outer handlers.
        try {
            run_program();
            status = 0;
        } catch (const RunError& e) {
            status = exit_handler(e.code);
        } catch (const std::bad_alloc&) {
            status = exit_handler(rt_heap_overflow);
        }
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
    // Reached after a normal end and after each handled exception. restore must come while the
    // host object still exists, and set_host(nullptr) then drops the pointer before the locals are
    // destroyed. chosen is null if a plot ended by an exception.
    lpt_idle();
    if (chosen) chosen->restore();
    set_host(nullptr);
    return status;
}
