#include "batch/options.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "batch/batchio.h"
#include "batch/task_run.h"
#include "batch/task_table.h"
#include "platform/messages.h"

namespace {

// A key script is a few hundred bytes; a file far beyond that is no script
// (a device such as /dev/zero never ends) and is refused before it can fill
// the memory.
constexpr std::size_t max_key_script_bytes = 1u << 20;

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

using Setter = bool (*)(CommandLine&, const std::string& value, std::string& error);

// One option.  A platform option goes with the program and every task; any
// other goes with the tasks whose rows allow it (and with the program when
// with_program says so).
struct OptionRow {
    std::string_view name;
    bool takes_value;
    Setter set;
    bool platform = false;
    bool with_program = false;
    std::string CommandLine::*output = nullptr;  // the value names an output file
    std::string_view needs;                      // another option it goes with
    bool takes_words = false;  // the words after its value up to the next option are values too
};

bool named_output(const std::string& v, const char* option, std::string& error) {
    if (!v.empty()) return true;
    error = std::string(option) + " needs a file name (an empty one names no file)";
    return false;
}

// A row names only the fields it needs; the rest keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
const OptionRow option_rows[] = {
    {"--host", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         // The front end knows its hosts and judges the name (hosts/front/open_hosts).
         if (v.empty()) {
             error = "--host needs a host's name (sdl, terminal or headless)";
             return false;
         }
         cl.host = v;
         return true;
     }, true},
    {"--adapter", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         static const std::pair<const char*, Adapter> names[] = {
             {"vga", Adapter::vga}, {"ega", Adapter::ega}, {"herc", Adapter::herc},
             {"cga", Adapter::cga}, {"none", Adapter::none}};
         for (const auto& [name, adapter] : names)
             if (v == name) {
                 cl.adapter = adapter;
                 return true;
             }
         error = "unknown adapter \"" + shown(v) + "\" (use vga, ega, herc, cga or none)";
         return false;
     }, true},
    {"--printer", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = "--printer needs a target";
             return false;
         }
         cl.printer_set = true;
         cl.printer = v;
         return true;
     }, true},
    {"--keys", true, [](CommandLine& cl, const std::string& v, std::string&) {
         cl.keys_set = true;
         cl.keys = v;
         return true;
     }, true},
    {"--keys-file", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         cl.keys_file = v;
         cl.keys_set = true;
         return read_file(v, cl.keys, error);
     }, true},
    {"--snapshot", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = "--snapshot needs a directory (an empty name names none)";
             return false;
         }
         cl.snapshot_dir = v;
         cl.snapshot_set = true;
         return true;
     }, true},
    {"--lang", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (language_known(v)) {
             cl.lang = v;
             return true;
         }
         std::string names;
         for (const std::string& n : language_names()) names += (names.empty() ? "" : ", ") + n;
         error = "--lang needs a language there is: " + names;
         return false;
     }, true},
    {"--mono", false, [](CommandLine& cl, const std::string&, std::string&) { return cl.mono = true; },
     false, true},
    {"--help", false, [](CommandLine& cl, const std::string&, std::string&) { return cl.help = true; }, true},
    {"-h", false, [](CommandLine& cl, const std::string&, std::string&) { return cl.help = true; }, true},
    {"--version", false, [](CommandLine& cl, const std::string&, std::string&) { return cl.version = true; },
     true},
    {"--json", false, [](CommandLine& cl, const std::string&, std::string&) { return cl.json = true; }},
    {"--csv", false, [](CommandLine& cl, const std::string&, std::string&) { return cl.csv = true; }},
    {"--digits", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         long n = 0;
         if (!whole_number(v, 1, 21, n)) {
             error = "bad --digits \"" + shown(v) + "\": significant digits from 1 to 21";
             return false;
         }
         cl.digits = static_cast<int>(n);
         return true;
     }},
    {"--jobs", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         long n = 0;
         if (!whole_number(v, 1, max_task_jobs, n)) {
             error = "bad --jobs \"" + shown(v) + "\": a number of threads from 1 to " +
                     std::to_string(max_task_jobs);
             return false;
         }
         cl.jobs = static_cast<int>(n);
         return true;
     }},
    {"--png", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         cl.png = v;
         return named_output(v, "--png", error);
     }, false, false, &CommandLine::png},
    {"--print-to", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         cl.print_to = v;
         return named_output(v, "--print-to", error);
     }, false, false, &CommandLine::print_to},
    {"--gif", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         cl.gif = v;
         return named_output(v, "--gif", error);
     }, false, false, &CommandLine::gif},
    {"--delay", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         long n = 0;
         if (!whole_number(v, 0, 655350, n)) {
             error = "bad --delay \"" + shown(v) + "\": milliseconds from 0 to 655350";
             return false;
         }
         // Browsers show a frame of less than 20 ms for 100 ms; 0 stays "as
         // fast as the viewer goes".
         if (n > 0 && n < 20) {
             error = "--delay " + v + " is shorter than the 20 ms that viewers honour (they show 100 ms): "
                     "give 20 or more, or 0";
             return false;
         }
         cl.delay_ms = static_cast<int>(n);
         return true;
     }, false, false, nullptr, "--gif"},
    {"--scale", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         long n = 1;
         if (v.compare(0, 3, "4:3") != 0 ||
             (v.size() > 3 && (v[3] != 'x' || !whole_number(std::string_view(v).substr(4), 1, 4, n)))) {
             error = "bad --scale \"" + shown(v) + "\": 4:3 (640x480) or 4:3xN, N from 1 to 4 (4:3x2 is 1280x960)";
             return false;
         }
         cl.scale = static_cast<int>(n);
         return true;
     }},
    {"--svg", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         cl.svg = v;
         return named_output(v, "--svg", error);
     }, false, false, &CommandLine::svg},
    {"--pdf", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         cl.pdf = v;
         return named_output(v, "--pdf", error);
     }, false, false, &CommandLine::pdf},
    {"--dpi", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         long n = 0;
         if (!whole_number(v, 10, 1200, n)) {
             error = "bad --dpi \"" + shown(v) + "\": a whole number from 10 to 1200";
             return false;
         }
         cl.dpi = static_cast<int>(n);
         return true;
     }, false, false, nullptr, "--png"},
    {"--eigenvalues", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = "--eigenvalues needs a file name";
             return false;
         }
         cl.eigenvalue_file = v;
         return true;
     }},
    {"--matrix", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = "--matrix needs a file name";
             return false;
         }
         cl.matrix_file = v;
         return true;
     }},
    // The eigenvalues of the markers follow up to the next option; "-2" is one.
    {"--mark", true, [](CommandLine& cl, const std::string& v, std::string&) {
         cl.marks.push_back(v);
         return true;
     }, false, false, nullptr, "", true},
    {"--h", true, [](CommandLine& cl, const std::string& v, std::string&) {
         cl.mark_h = v;
         return true;
     }},
    {"--xlim", true, [](CommandLine& cl, const std::string& v, std::string&) {
         cl.xlim = v;
         return true;
     }},
    {"--ylim", true, [](CommandLine& cl, const std::string& v, std::string&) {
         cl.ylim = v;
         return true;
     }},
    {"--reference", true, [](CommandLine& cl, const std::string& v, std::string&) {
         cl.reference = v;
         return true;
     }},
};
// clang-format on
#pragma GCC diagnostic pop

// "--name" or "--name=value" for the option name.
bool is_option(const std::string& a, std::string_view name) {
    return a.compare(0, name.size(), name) == 0 && (a.size() == name.size() || a[name.size()] == '=');
}

const OptionRow* find_option(const std::string& a) {
    for (const OptionRow& row : option_rows)
        if (a == row.name || (row.takes_value && is_option(a, row.name))) return &row;
    return nullptr;
}

bool take_value(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                std::string& value, std::string& error) {
    const std::string& a = args[i];
    if (a.size() > name.size()) {
        value = a.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        error = "option " + std::string(name) + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

std::string task_list(const std::vector<const BatchTask*>& tasks, bool with_program,
                      const char* last_word = " or ") {
    std::string r;
    for (std::size_t k = 0; k < tasks.size(); ++k) {
        const bool last = k + 1 == tasks.size() && !with_program;
        r += k == 0 ? "" : last ? last_word : ", ";
        r += tasks[k]->option;
    }
    if (with_program) r += " or the program";
    return r;
}

// Each option given goes with the task given (or with the program).
bool check_option_places(const CommandLine& cl, std::string& error) {
    for (std::string_view name : cl.given) {
        const OptionRow* row = find_option(std::string(name));
        if (!row || row->platform) continue;
        const bool here = cl.task ? std::find(cl.task->allowed.begin(), cl.task->allowed.end(), name) !=
                                        cl.task->allowed.end()
                                  : row->with_program;
        if (here && (row->needs.empty() || cl.has(row->needs))) continue;
        std::vector<const BatchTask*> tasks;
        for (const BatchTask& t : batch_tasks())
            if (std::find(t.allowed.begin(), t.allowed.end(), name) != t.allowed.end()) tasks.push_back(&t);
        error = std::string(name) + " goes with " + task_list(tasks, row->with_program);
        if (!row->needs.empty()) error += " ... " + std::string(row->needs);
        return false;
    }
    return true;
}

bool check_batch_options(const CommandLine& cl, std::string& error) {
    if (cl.task && !cl.program_args.empty()) {
        // The first-argument rule still reads /m beside --plot; any other
        // word after a batch task is a mistake, not something to drop.
        const std::string& w = cl.program_args[0];
        const bool mono_word = w.size() > 1 && (w[1] == 'm' || w[1] == 'M');
        const bool mono_here =
            std::find(cl.task->allowed.begin(), cl.task->allowed.end(), "--mono") != cl.task->allowed.end();
        if (!mono_here || cl.program_args.size() > 1 || !mono_word) {
            const std::string& extra = mono_here && mono_word ? cl.program_args[1] : w;
            error = "extra word \"" + shown(extra) + "\" after " + std::string(cl.task->option) +
                    " (several P are written FROM:TO:COUNT or P1,P2,...)";
            return false;
        }
    }
    if (!check_option_places(cl, error)) return false;
    int to_stdout = 0;
    for (const NamedOutput& out : output_names(cl)) to_stdout += out.name == "-";
    if (to_stdout > 1) {
        error = "only one output can go to the standard output (-)";
        return false;
    }
    return !cl.task || !cl.task->check || cl.task->check(cl, error);
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& args, CommandLine& cl, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--") {
            for (++i; i < args.size(); ++i) cl.program_args.push_back(args[i]);
            break;
        }
        if (a.compare(0, 2, "--") == 0) {
            if (const BatchTask* t = find_batch_task(a.substr(0, a.find('=')))) {
                if (cl.task) {
                    std::vector<const BatchTask*> all;
                    for (const BatchTask& row : batch_tasks()) all.push_back(&row);
                    error = "only one of " + task_list(all, false, " and ") + " can be given";
                    return false;
                }
                if (!take_value(args, i, t->option, v, error)) return false;
                cl.task = t;
                cl.p_text = v;
                // The eigenvalues follow P up to the next option; "-2" is one.
                if (t->takes_words)
                    while (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0)
                        cl.eigenvalues.push_back(args[++i]);
                continue;
            }
        }
        if (const OptionRow* row = find_option(a)) {
            if (row->takes_value && !take_value(args, i, row->name, v, error)) return false;
            if (!row->set(cl, v, error)) return false;
            if (row->takes_words)
                while (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0)
                    if (!row->set(cl, args[++i], error)) return false;
            if (!cl.has(row->name)) cl.given.push_back(row->name);
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            error = "unknown option " + shown(a) + " (see obravik --help)";
            return false;
        } else if (cl.task && cl.task->takes_words) {
            // More eigenvalues after the options of --steps.
            cl.eigenvalues.push_back(a);
        } else if (a.size() > 1 && a[0] == '-' &&
                   !(cl.program_args.empty() && (a[1] == 'm' || a[1] == 'M'))) {
            // A dash word is an option; only the program's own first
            // argument may look like one (its second character M or m).
            error = "unknown option " + shown(a) + " (see obravik --help)";
            return false;
        } else {
            cl.program_args.push_back(a);
        }
    }
    return check_batch_options(cl, error);
}

std::vector<NamedOutput> output_names(const CommandLine& cl) {
    std::vector<NamedOutput> names;
    for (const OptionRow& row : option_rows)
        if (row.output && cl.has(row.name)) names.push_back({row.name, cl.*row.output});
    return names;
}

std::string usage_text() {
    std::string tasks;
    for (const BatchTask& t : batch_tasks()) tasks += t.usage;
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
           "  --lang LANG        the language of the screens: pl (the program's own) or en;\n"
           "                     default: OBRAVIK_LANG, else the locale (LANGUAGE, LC_ALL,\n"
           "                     LC_MESSAGES, LANG); C, POSIX and other languages give pl\n"
           "  --help, --version\n"
           "\n"
           "Batch tasks (P can also be a range FROM:TO:COUNT, both ends included, or a\n"
           "list P1,P2,...; an output FILE of - is the standard output; a task's files\n"
           "are replaced together, and only when the whole task succeeded):\n" +
           tasks +
           "\n"
           "Key script tokens: a character, \"text\", Enter Esc Space Bksp Tab Up Down Left\n"
           "Right Home End PgUp PgDn Ins Del F1..F10 Ctrl+Left Ctrl+Right Ctrl+Enter\n"
           "Ctrl+Bksp Alt+G Alt+D, { ... } for keys typed together, ~token typed while busy.\n"
           "\n"
           "Exit status: 0 normal end, 1 graphics failure, 2 bad command line or no host,\n"
           "3 key script used up, 4 run-time error in a batch task, 5 an output not written.\n";
}

bool runs_headless(const CommandLine& cl) {
    return cl.host == "headless" || (cl.host.empty() && (cl.keys_set || cl.snapshot_set));
}

bool task_uses_module(const CommandLine& cl) {
    return cl.task && cl.task->needs_module && cl.task->needs_module(cl);
}
