/*
 * Turns the argument list into a CommandLine and holds the help text. parse_command_line walks the
 * arguments once, using is_option to recognise a name and take_value to fetch its value, and loads
 * a key script file on the spot through read_file. Combinations of options are judged only after
 * the walk. The P of a batch task is kept as text; parse_p_value converts it in a separate call.
 * Failures are returned as false with a message in error, and nothing is printed here.
 */
#include "app/options.h"

#include <filesystem>
#include <fstream>

#include "entry/field.h"
#include "platform/runtime.h"

namespace {

// i is the caller's loop index. The form --host=sdl leaves it alone, while --host sdl advances it
// by one so that sdl is not parsed as an argument of its own. If the option comes last without a
// value, the call fails.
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

// Testing for the equals sign keeps names with a common beginning apart: --keys-file is not taken
// for --keys.
bool is_option(const std::string& a, const std::string& name) {
    return a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

// Only spaces are removed, and a string of nothing but spaces becomes empty.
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

// Reads at most a little over the limit into text. If the file cannot be opened, text keeps its
// earlier contents.
bool read_file(const std::string& path, std::string& text, std::string& error) {
    // A directory opens as a stream that reads as empty: it is no script.
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec)) {
        error = "cannot read key script file " + path;
        return false;
    }
    // The caller passes cl.keys, which may hold the script of an earlier --keys; it is replaced,
    // not extended.
    text.clear();
    char buf[8192];
    // The last block is usually short: read then reports failure, but gcount still tells how many
    // bytes arrived. A file of 10000 bytes gives 8192, then 1808, then 0, which ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so an endless source is dropped at most one block past the
        // limit. Exactly 1048576 bytes still pass.
        if (text.size() > max_key_script_bytes) {
            text.clear();
            error = "key script file " + path + " is longer than 1 MiB; a key script is far shorter";
            return false;
        }
    }
    // The loop ends in the same way at the end of the file and on a read error; only bad tells the
    // error apart.
    if (in.bad()) {
        error = "cannot read key script file " + path;
        return false;
    }
    return true;
}

}  // namespace

// The length is measured after trimming, while the messages quote the text as it was typed. p
// stays unchanged on failure.
bool parse_p_value(const std::string& text, long double& p, std::string& error) {
    Real80 v = 0;
    std::string t = trim(text);
    if (t.size() > 16) {
        error = "bad value of P \"" + text + "\": longer than the 16 characters of the entry field";
        return false;
    }
    if (!accept_real_text(t, 16, 6, v, error)) {
        error = "bad value of P \"" + text + "\": " + error;
        return false;
    }
    p = v;
    return true;
}

// cl is filled as the walk goes on, so after a failure it can hold some of the options. A later
// value replaces an earlier one, but a second batch task is an error.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& cl, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--") {
            // This inner loop runs i to the end, so no later argument is looked at as an option.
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
            if (!take_value(args, i, "--keys-file", v, error)) return false;
            // keys_set is raised here too, so that later code sees one kind of script wherever it
            // came from.
            cl.keys_file = v;
            cl.keys_set = true;
            if (!read_file(v, cl.keys, error)) return false;
        } else if (is_option(a, "--snapshot")) {
            if (!take_value(args, i, "--snapshot", v, error)) return false;
            cl.snapshot_dir = v;
        } else if (is_option(a, "--ranges") || is_option(a, "--boundary") || is_option(a, "--plot")) {
            // take_value needs the bare name, so --ranges=0.5 is cut at the equals sign; without
            // one the whole argument is the name.
            std::string name = a.substr(0, a.find('='));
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
            // Flags take no value, so --json=1 ends here as unknown.
            error = "unknown option " + a + " (see obravik --help)";
            return false;
        } else {
            cl.program_args.push_back(a);
        }
    }
    // printer_set tells an empty target, as in --printer=, from an option that was not given.
    if (cl.printer_set && cl.printer.empty()) {
        error = "--printer needs a target";
        return false;
    }
    if (cl.json && cl.task != CommandLine::Task::ranges) {
        error = "--json goes with --ranges";
        return false;
    }
    // The test looks at the values, so an empty --png= counts as not given.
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

// The limits and statuses named in this text are typed in, not derived: the 1 MiB has to follow
// max_key_script_bytes.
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
           "3 key script used up, 4 run-time error in a batch task, 5 an output not written.\n";
}

