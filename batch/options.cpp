#include "batch/options.h"

#include <filesystem>
#include <fstream>

#include "program/entry/field.h"
#include "platform/runtime.h"

namespace {

bool take_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                std::string& value, std::string& error) {
    const std::string& a = args[i];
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

bool is_option(const std::string& a, const std::string& name) {
    return a == name ||
           (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// A key script is a few hundred bytes; a file far beyond that is no script
// (a device such as /dev/zero never ends) and is refused before it can fill
// the memory.
constexpr std::size_t max_key_script_bytes = 1u << 20;

bool whole_number(const std::string& text, int lo, int hi, int& value) {
    if (text.empty() || text.size() > 9) return false;
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < lo || n > hi) return false;
    value = static_cast<int>(n);
    return true;
}

const char* task_name(CommandLine::Task t) {
    switch (t) {
        case CommandLine::Task::ranges:
            return "--ranges";
        case CommandLine::Task::boundary:
            return "--boundary";
        case CommandLine::Task::plot:
            return "--plot";
        case CommandLine::Task::figure:
            return "--figure";
        case CommandLine::Task::steps:
            return "--steps";
        default:
            return "";
    }
}

// Which options go with which batch task.
bool check_batch_options(const CommandLine& cl, std::string& error) {
    using Task = CommandLine::Task;
    const Task t = cl.task;
    if (t != Task::program && !cl.program_args.empty()) {
        // The first-argument rule still reads /m beside --plot; any other
        // word after a batch task is a mistake, not something to drop.
        const std::string& w = cl.program_args[0];
        const bool mono_word = w.size() > 1 && (w[1] == 'm' || w[1] == 'M');
        if (t != Task::plot || cl.program_args.size() > 1 || !mono_word) {
            const std::string& extra = t == Task::plot && mono_word ? cl.program_args[1] : w;
            error = std::string("extra word \"") + extra + "\" after " + task_name(t) +
                    " (several P are written FROM:TO:COUNT or P1,P2,...)";
            return false;
        }
    }
    if (cl.json && t != Task::ranges && t != Task::steps) {
        error = "--json goes with --ranges or --steps";
        return false;
    }
    if (cl.csv && t != Task::ranges) {
        error = "--csv goes with --ranges";
        return false;
    }
    if (cl.csv && cl.json) {
        error = "--json and --csv cannot be given together";
        return false;
    }
    if (!cl.png.empty() && t != Task::plot && t != Task::figure) {
        error = "--png goes with --plot or --figure";
        return false;
    }
    if ((!cl.print_to.empty() || !cl.gif.empty()) && t != Task::plot) {
        error = "--print-to and --gif go with --plot";
        return false;
    }
    if (cl.delay_set && cl.gif.empty()) {
        error = "--delay goes with --gif";
        return false;
    }
    if ((!cl.svg.empty() || !cl.pdf.empty()) && t != Task::figure) {
        error = "--svg and --pdf go with --figure";
        return false;
    }
    if (cl.dpi_set && (t != Task::figure || cl.png.empty())) {
        error = "--dpi goes with --figure ... --png";
        return false;
    }
    if (!cl.eigenvalue_file.empty() && t != Task::steps) {
        error = "--eigenvalues goes with --steps";
        return false;
    }
    if (!cl.matrix_file.empty() && t != Task::steps) {
        error = "--matrix goes with --steps";
        return false;
    }
    if (t == Task::steps && cl.eigenvalues.empty() && cl.eigenvalue_file.empty() && cl.matrix_file.empty()) {
        error = "--steps needs eigenvalues after P (such as -2 -1+3i), --eigenvalues FILE or --matrix FILE";
        return false;
    }
    if ((!cl.marks.empty() || !cl.mark_h.empty() || !cl.xlim.empty() || !cl.ylim.empty() ||
         !cl.reference.empty()) &&
        t != Task::figure) {
        error = "--mark, --h, --xlim, --ylim and --reference go with --figure";
        return false;
    }
    if (cl.marks.empty() != cl.mark_h.empty()) {
        error = "--mark LAMBDA... and --h H go together (the markers are z = h lambda)";
        return false;
    }
    int to_stdout = 0;
    for (const std::string* out : {&cl.png, &cl.gif, &cl.svg, &cl.pdf, &cl.print_to})
        to_stdout += *out == "-";
    if (to_stdout > 1) {
        error = "only one output can go to the standard output (-)";
        return false;
    }
    if (t == Task::figure && cl.svg.empty() && cl.pdf.empty() && cl.png.empty()) {
        error = "--figure needs --svg FILE, --pdf FILE or --png FILE";
        return false;
    }
    return true;
}

bool read_file(const std::string& path, std::string& text, std::string& error) {
    // A directory opens as a stream that reads as empty: it is no script.
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec)) {
        error = "cannot read key script file " + path;
        return false;
    }
    text.clear();
    char buf[8192];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > max_key_script_bytes) {
            text.clear();
            error = "key script file " + path + " is longer than 1 MiB; a key script is far shorter";
            return false;
        }
    }
    if (in.bad()) {
        error = "cannot read key script file " + path;
        return false;
    }
    return true;
}

}  // namespace

bool parse_p_value(const std::string& text, long double& p, std::string& error) {
    Real80 v = 0;
    // Any length of text: the 16 characters belong to the entry field, not
    // to a script that prints P with all its digits.
    std::string t = trim(text);
    if (!accept_real_text(t, 16, 6, v, error)) {
        error = "bad value of P \"" + text + "\": " + error;
        return false;
    }
    p = v;
    return true;
}

bool parse_command_line(const std::vector<std::string>& args, CommandLine& cl, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--") {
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
            if (v == "vga")
                cl.adapter = Adapter::vga;
            else if (v == "ega")
                cl.adapter = Adapter::ega;
            else if (v == "herc")
                cl.adapter = Adapter::herc;
            else if (v == "cga")
                cl.adapter = Adapter::cga;
            else if (v == "none")
                cl.adapter = Adapter::none;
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
            if (!take_value(args, i, "--keys-file", v, error)) return false;
            cl.keys_file = v;
            cl.keys_set = true;
            if (!read_file(v, cl.keys, error)) return false;
        } else if (is_option(a, "--snapshot")) {
            if (!take_value(args, i, "--snapshot", v, error)) return false;
            cl.snapshot_dir = v;
        } else if (is_option(a, "--ranges") || is_option(a, "--boundary") || is_option(a, "--plot") ||
                   is_option(a, "--figure") || is_option(a, "--steps")) {
            std::string name = a.substr(0, a.find('='));
            if (cl.task != CommandLine::Task::program) {
                error = "only one of --ranges, --boundary, --plot, --figure and --steps can be given";
                return false;
            }
            if (!take_value(args, i, name, v, error)) return false;
            cl.p_text = v;
            cl.task = name == "--ranges"     ? CommandLine::Task::ranges
                      : name == "--boundary" ? CommandLine::Task::boundary
                      : name == "--plot"     ? CommandLine::Task::plot
                      : name == "--figure"   ? CommandLine::Task::figure
                                             : CommandLine::Task::steps;
            // The eigenvalues follow P up to the next option; "-2" is one.
            if (cl.task == CommandLine::Task::steps)
                while (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0)
                    cl.eigenvalues.push_back(args[++i]);
        } else if (a == "--json") {
            cl.json = true;
        } else if (a == "--csv") {
            cl.csv = true;
        } else if (is_option(a, "--gif")) {
            if (!take_value(args, i, "--gif", v, error)) return false;
            cl.gif = v;
        } else if (is_option(a, "--delay")) {
            if (!take_value(args, i, "--delay", v, error)) return false;
            if (!whole_number(v, 0, 655350, cl.delay_ms)) {
                error = "bad --delay \"" + v + "\": milliseconds from 0 to 655350";
                return false;
            }
            cl.delay_set = true;
        } else if (is_option(a, "--svg")) {
            if (!take_value(args, i, "--svg", v, error)) return false;
            cl.svg = v;
        } else if (is_option(a, "--pdf")) {
            if (!take_value(args, i, "--pdf", v, error)) return false;
            cl.pdf = v;
        } else if (is_option(a, "--dpi")) {
            if (!take_value(args, i, "--dpi", v, error)) return false;
            if (!whole_number(v, 10, 1200, cl.dpi)) {
                error = "bad --dpi \"" + v + "\": a whole number from 10 to 1200";
                return false;
            }
            cl.dpi_set = true;
        } else if (is_option(a, "--eigenvalues")) {
            if (!take_value(args, i, "--eigenvalues", v, error)) return false;
            cl.eigenvalue_file = v;
        } else if (is_option(a, "--matrix")) {
            if (!take_value(args, i, "--matrix", v, error)) return false;
            cl.matrix_file = v;
        } else if (is_option(a, "--mark")) {
            // The eigenvalues follow up to the next option; "-2" is one.
            if (!take_value(args, i, "--mark", v, error)) return false;
            cl.marks.push_back(v);
            while (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0) cl.marks.push_back(args[++i]);
        } else if (is_option(a, "--h")) {
            if (!take_value(args, i, "--h", v, error)) return false;
            cl.mark_h = v;
        } else if (is_option(a, "--xlim")) {
            if (!take_value(args, i, "--xlim", v, error)) return false;
            cl.xlim = v;
        } else if (is_option(a, "--ylim")) {
            if (!take_value(args, i, "--ylim", v, error)) return false;
            cl.ylim = v;
        } else if (is_option(a, "--reference")) {
            if (!take_value(args, i, "--reference", v, error)) return false;
            cl.reference = v;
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
        } else if (cl.task == CommandLine::Task::steps && a.compare(0, 2, "--") != 0) {
            // More eigenvalues after the options of --steps.
            cl.eigenvalues.push_back(a);
        } else if (a.size() > 1 && a[0] == '-' &&
                   !(cl.program_args.empty() && (a[1] == 'm' || a[1] == 'M'))) {
            // A dash word is an option; only the program's own first
            // argument may look like one (its second character M or m).
            error = "unknown option " + a + " (see obravik --help)";
            return false;
        } else {
            cl.program_args.push_back(a);
        }
    }
    if (cl.printer_set && cl.printer.empty()) {
        error = "--printer needs a target";
        return false;
    }
    if (!check_batch_options(cl, error)) return false;
    if (cl.mono && cl.task != CommandLine::Task::plot && cl.task != CommandLine::Task::program) {
        error = "--mono goes with --plot or the program";
        return false;
    }
    return true;
}

std::string usage_text() {
    return "Usage: obravik [OPTIONS] [/m]\n"
           "Draws the region of absolute stability of the two-stage explicit Runge-Kutta\n"
           "methods, R(z) = 1 + z + P z^2, for a parameter P = a*v that you enter.\n"
           "\n"
           "  /m                 (first argument) the monochrome look on a colour display\n"
           "  --mono             the same as /m\n"
           "  --host HOST        sdl (a window), terminal, or headless (keys from a script)\n"
           "  --adapter A        emulated graphics adapter: vga (default), ega, herc, cga, none\n"
           "  --printer TARGET   a device path or FIFO, a file (each printout appended whole),\n"
           "                     or |command (no shell);\n"
           "                     default: the virtual printer (obravik-print-NNN.prn/.png here)\n"
           "  --keys SCRIPT      keys typed whenever the program waits (headless host)\n"
           "  --keys-file FILE   the key script from a file (at most 1 MiB)\n"
           "  --snapshot DIR     write every screen waited on as DIR/NNN.txt/.attr/.png\n"
           "  --help, --version\n"
           "\n"
           "Batch tasks (P can also be a range FROM:TO:COUNT, both ends included, or a\n"
           "list P1,P2,...; an output FILE of - is the standard output):\n"
           "  --ranges P [--json | --csv]\n"
           "                     the headlines and the ranges panel for P, the figures as\n"
           "                     JSON (an array for several P) or as a CSV table\n"
           "                       obravik --ranges 0.05:0.6:56 --csv\n"
           "  --boundary P       every traced point of the boundary as CSV (arc,kind,t,x,y)\n"
           "                       obravik --boundary 0.1 > boundary.csv\n"
           "  --plot P --png FILE [--mono] [--print-to FILE]\n"
           "                     the result screen as a PNG (FILE-001.png ... for several P),\n"
           "                     and the byte stream that \"D\" would print\n"
           "                       obravik --plot 0.3 --png result.png\n"
           "  --plot RANGE --gif FILE [--delay MS] [--mono]\n"
           "                     the result screens as an animated GIF (200 ms a frame)\n"
           "                       obravik --plot 0.05:0.6:56 --gif sweep.gif --delay 150\n"
           "  --figure P[,P...] [--svg FILE] [--pdf FILE] [--png FILE [--dpi N]]\n"
           "                     the regions drawn from the exact curve, for slides and papers\n"
           "                       obravik --figure 0.125,0.25,0.5,1 --svg regions.svg\n"
           "      [--mark LAMBDA... --h H]  the markers z = h lambda: green inside the first\n"
           "                     region, red outside (the region's exact test)\n"
           "      [--xlim A:B] [--ylim C:D]  the window (default: the whole regions)\n"
           "      [--reference euler,second-order]  the curves of Euler's method (P = 0)\n"
           "                     and of the second-order methods (P = 1/2), dashed\n"
           "                       obravik --figure 0.5 --mark -1 -10 -3+4i --h 0.2 --png m.png\n"
           "  --steps P LAMBDA... [--eigenvalues FILE] [--matrix FILE] [--json]\n"
           "                     the stable step sizes h of eigenvalues written -2 -1+3i 4i\n"
           "                     (FILE: one per line, or two columns re im; # comments), or\n"
           "                     of the eigenvalues of a square matrix (one row a line,\n"
           "                     real or complex entries separated by blanks)\n"
           "                       obravik --steps 0.5 -1+3i -1-3i -100\n"
           "\n"
           "Key script tokens: a character, \"text\", Enter Esc Space Bksp Tab Up Down Left\n"
           "Right Home End PgUp PgDn Ins Del F1..F10 Ctrl+Left Ctrl+Right Ctrl+Enter\n"
           "Ctrl+Bksp Alt+G Alt+D, { ... } for keys typed together, ~token typed while busy.\n"
           "\n"
           "Exit status: 0 normal end, 1 graphics failure, 2 bad command line or no host,\n"
           "3 key script used up, 4 run-time error in a batch task, 5 an output not written.\n";
}

bool runs_headless(const CommandLine& cl) {
    return cl.host == "headless" || (cl.host.empty() && (cl.keys_set || !cl.snapshot_dir.empty()));
}

bool task_uses_module(const CommandLine& cl) {
    return cl.task == CommandLine::Task::figure || (cl.task == CommandLine::Task::plot && !cl.gif.empty());
}
