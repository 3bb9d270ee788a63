/*
 * Reads the command line from left to right into a CommandLine and then checks the result as a
 * whole. Two tables drive it: option_rows, whose setters store one value each, and the rows of
 * batch_tasks(), which say what options a task allows. A word is tried as a task, then as an
 * option, and only then as an eigenvalue or a word for the program. The first mistake ends the
 * parse with false and a message in error. The names gathered in given tie the parse to the later
 * checks and to output_names, which ask has() what was really typed.
 */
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
    // The error_code form of is_directory gives false for a failed query instead of throwing, and
    // the read below then decides.
    if (!in || std::filesystem::is_directory(path, ec)) {
        error = tr("nie mozna odczytac pliku skryptu klawiszy %s", {path});
        return false;
    }
    text.clear();
    char buf[8192];
    // The last, short read fails but gcount still gives its length, so the second test keeps those
    // bytes: 10000 bytes arrive as 8192 and 1808. The size is tested after each piece, so text
    // never passes the limit by more than one buffer.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > max_key_script_bytes) {
            text.clear();
            error =
                tr("plik skryptu klawiszy %s jest dluzszy niz 1 MiB; skrypt klawiszy jest znacznie krotszy",
                   {path});
            return false;
        }
    }
    // The loop ends in the same way at the end of the file and on a read error; bad() tells the
    // two apart.
    if (in.bad()) {
        error = tr("nie mozna odczytac pliku skryptu klawiszy %s", {path});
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
    // Stores the value in the CommandLine, or returns false with a message. An option without a
    // value gets an empty string here.
    Setter set;
    // check_option_places skips a platform row altogether, so with_program and needs have no
    // effect on one.
    bool platform = false;
    bool with_program = false;
    // Must point to the same field that set writes, because output_names reads the file name
    // through it.
    std::string CommandLine::*output = nullptr;  // the value names an output file
    // Only its presence in given is tested, so the two options may come in either order.
    std::string_view needs;                      // another option it goes with
    bool takes_words = false;  // the words after its value up to the next option are values too
};

// The setters store v before they call this; the false result ends the parse, so an empty name is
// not used. "-" passes like any other name.
bool named_output(const std::string& v, const char* option, std::string& error) {
    if (!v.empty()) return true;
    error = tr("%s wymaga nazwy pliku (pusta nie nazywa zadnego pliku)", {option});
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
             error = tr("--host wymaga nazwy hosta (sdl, terminal lub headless)");
             return false;
         }
         cl.host = v;
         return true;
     }, true},
    {"--adapter", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         static const std::pair<const char*, Adapter> names[] = {
             {"vga", Adapter::vga}, {"ega", Adapter::ega}, {"herc", Adapter::herc},
             {"cga", Adapter::cga}, {"none", Adapter::none}};
         // Names must match exactly, capitals included, so "VGA" is refused.
         for (const auto& [name, adapter] : names)
             if (v == name) {
                 cl.adapter = adapter;
                 return true;
             }
         error = tr("nieznana karta graficzna \"%s\" (do wyboru: vga, ega, herc, cga lub none)", {shown(v)});
         return false;
     }, true},
    {"--printer", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = tr("--printer wymaga celu wydruku");
             return false;
         }
         cl.printer_set = true;
         cl.printer = v;
         return true;
     }, true},
    {"--keys", true, [](CommandLine& cl, const std::string& v, std::string&) {
         // keys_set, not the text, records that the option was given, so an empty script is
         // accepted and still counts in runs_headless.
         cl.keys_set = true;
         cl.keys = v;
         return true;
     }, true},
    {"--keys-file", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         // Fills the same cl.keys as --keys, so when both are given the later one on the line
         // supplies the script.
         cl.keys_file = v;
         cl.keys_set = true;
         return read_file(v, cl.keys, error);
     }, true},
    {"--snapshot", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = tr("--snapshot wymaga katalogu (pusta nazwa nie nazywa zadnego)");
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
         error = tr("--lang wymaga jednego z dostepnych jezykow: %s", {names});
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
         // The range starts at 1 because 0 in cl.digits already means that every digit is printed.
         if (!whole_number(v, 1, 21, n)) {
             error = tr("zla wartosc --digits \"%s\": liczba cyfr znaczacych od 1 do 21", {shown(v)});
             return false;
         }
         cl.digits = static_cast<int>(n);
         return true;
     }},
    {"--jobs", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         long n = 0;
         // Zero is refused here too: cl.jobs is 0 when the option is absent and then stands for
         // the processors available.
         if (!whole_number(v, 1, max_task_jobs, n)) {
             error = tr("zla wartosc --jobs \"%s\": liczba watkow od 1 do %s",
                        {shown(v), std::to_string(max_task_jobs)});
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
             error = tr("zla wartosc --delay \"%s\": milisekundy od 0 do 655350", {shown(v)});
             return false;
         }
         // Browsers show a frame of less than 20 ms for 100 ms; 0 stays "as
         // fast as the viewer goes".
         if (n > 0 && n < 20) {
             error = tr("--delay %s to mniej niz 20 ms, ktore przegladarki respektuja (pokazuja wtedy 100 ms): "
                        "podaj 20 lub wiecej albo 0",
                        {v});
             return false;
         }
         cl.delay_ms = static_cast<int>(n);
         return true;
     }, false, false, nullptr, "--gif"},
    {"--scale", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         // n starts at 1, so plain "4:3" stores 1 and differs from the 0 of an absent option;
         // "4:3x2" stores 2. "4:3x" leaves an empty text after the x, which whole_number refuses.
         long n = 1;
         if (v.compare(0, 3, "4:3") != 0 ||
             (v.size() > 3 && (v[3] != 'x' || !whole_number(std::string_view(v).substr(4), 1, 4, n)))) {
             error = tr("zla wartosc --scale \"%s\": 4:3 (640x480) lub 4:3xN, N od 1 do 4 (4:3x2 to 1280x960)",
                        {shown(v)});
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
             error = tr("zla wartosc --dpi \"%s\": liczba calkowita od 10 do 1200", {shown(v)});
             return false;
         }
         cl.dpi = static_cast<int>(n);
         return true;
     }, false, false, nullptr, "--png"},
    {"--eigenvalues", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = tr("--eigenvalues wymaga nazwy pliku");
             return false;
         }
         cl.eigenvalue_file = v;
         return true;
     }},
    {"--matrix", true, [](CommandLine& cl, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = tr("--matrix wymaga nazwy pliku");
             return false;
         }
         cl.matrix_file = v;
         return true;
     }},
    // The eigenvalues of the markers follow up to the next option; "-2" is one.
    {"--mark", true, [](CommandLine& cl, const std::string& v, std::string&) {
         // Runs once for the value and again for each word that follows, so it appends where other
         // setters overwrite.
         cl.marks.push_back(v);
         return true;
     }, false, false, nullptr, "", true},
    {"--h", true, [](CommandLine& cl, const std::string& v, std::string&) {
         // This and the next three options keep their raw text; parse_figure_options judges it
         // later and treats an empty text as not given.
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
    // The character after the name must be the end or "=", otherwise --h would also match --help.
    return a.compare(0, name.size(), name) == 0 && (a.size() == name.size() || a[name.size()] == '=');
}

// A row without a value matches only its bare name, so --json=1 finds no row and is reported as
// unknown. The pointer leads into the static table and stays valid.
const OptionRow* find_option(const std::string& a) {
    for (const OptionRow& row : option_rows)
        if (a == row.name || (row.takes_value && is_option(a, row.name))) return &row;
    return nullptr;
}

// Expects args[i] to be the name alone or name=value. It takes the text after "=", which may be
// empty, or moves i on to the next word, so that the caller's loop does not read that word again.
bool take_value(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                std::string& value, std::string& error) {
    const std::string& a = args[i];
    if (a.size() > name.size()) {
        value = a.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        error = tr("opcja %s wymaga wartosci", {name});
        return false;
    }
    // The next word is taken whatever it looks like. That lets a value begin with a dash, but
    // "--keys --json" also makes --json the script.
    value = args[++i];
    return true;
}

// The options of the tasks as a list: "--a, --b or --c" (or "... and --c"),
// and "... or the program" when the program takes it too.
std::string task_list(const std::vector<const BatchTask*>& tasks, bool with_program, bool all = false) {
    // Three tasks A, B and C grow as "A", "A, B", "A, B lub C". When the program is to follow,
    // commas join all the tasks, since the closing "lub" then belongs to the program.
    std::string r;
    for (std::size_t k = 0; k < tasks.size(); ++k) {
        const std::string option(tasks[k]->option);
        if (k == 0)
            r = option;
        else if (k + 1 < tasks.size() || with_program)
            r = tr("%s, %s", {r, option});
        else
            r = all ? tr("%s i %s", {r, option}) : tr("%s lub %s", {r, option});
    }
    if (with_program) r = tr("%s lub z samym programem", {r});
    return r;
}

// Each option given goes with the task given (or with the program).
bool check_option_places(const CommandLine& cl, std::string& error) {
    for (std::string_view name : cl.given) {
        const OptionRow* row = find_option(std::string(name));
        if (!row || row->platform) continue;
        // With a task only its allowed list counts, and with_program is ignored; without one only
        // with_program counts. So --mono may go with the program, while --json without a task is
        // refused.
        const bool here = cl.task ? std::find(cl.task->allowed.begin(), cl.task->allowed.end(), name) !=
                                        cl.task->allowed.end()
                                  : row->with_program;
        // An option in its right place still fails without its partner: --delay 50 alone stops
        // here, and --gif anywhere on the line satisfies it.
        if (here && (row->needs.empty() || cl.has(row->needs))) continue;
        std::vector<const BatchTask*> tasks;
        for (const BatchTask& t : batch_tasks())
            if (std::find(t.allowed.begin(), t.allowed.end(), name) != t.allowed.end()) tasks.push_back(&t);
        // The message serves both failures, a wrong place and a missing partner, so it names the
        // tasks that allow the option and then, after dots, the option it needs.
        std::string with = task_list(tasks, row->with_program);
        if (!row->needs.empty()) with += " ... " + std::string(row->needs);
        error = tr("%s dziala tylko z %s", {name, with});
        return false;
    }
    return true;
}

// Looks at stray words first, then at the place of each option, then at the outputs. The task's
// own check comes last, when each option given that is not a platform one is known to be allowed
// for the task.
bool check_batch_options(const CommandLine& cl, std::string& error) {
    if (cl.task && !cl.program_args.empty()) {
        // The first-argument rule still reads /m beside --plot; any other
        // word after a batch task is a mistake, not something to drop.
        const std::string& w = cl.program_args[0];
        // Only the second character counts, in either case, so /m, -M and /mono all pass.
        const bool mono_word = w.size() > 1 && (w[1] == 'm' || w[1] == 'M');
        const bool mono_here =
            std::find(cl.task->allowed.begin(), cl.task->allowed.end(), "--mono") != cl.task->allowed.end();
        if (!mono_here || cl.program_args.size() > 1 || !mono_word) {
            // When the first word is an accepted mono switch, the test above can only have failed
            // on the count, so program_args[1] exists and is the word to name.
            const std::string& extra = mono_here && mono_word ? cl.program_args[1] : w;
            error = tr("zbedne slowo \"%s\" po %s (kilka wartosci P zapisuje sie OD:DO:LICZBA lub P1,P2,...)",
                       {shown(extra), cl.task->option});
            return false;
        }
    }
    if (!check_option_places(cl, error)) return false;
    int to_stdout = 0;
    // output_names lists only options that were given; each name equal to "-" adds 1.
    for (const NamedOutput& out : output_names(cl)) to_stdout += out.name == "-";
    if (to_stdout > 1) {
        error = tr("tylko jeden plik wynikowy moze trafic na standardowe wyjscie (-)");
        return false;
    }
    // A task without a check of its own passes, and so does a start without a task.
    return !cl.task || !cl.task->check || cl.task->check(cl, error);
}

}  // namespace

// Adds to cl without clearing it, so it expects a fresh one; after false, cl holds whatever was
// read before the mistake. Empty args are valid and lead straight to the final check.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& cl, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // The words after "--" go to the program unread, even those that begin with dashes. The
        // final check still sees them, so beside a task they are refused unless they amount to one
        // permitted mono word.
        if (a == "--") {
            for (++i; i < args.size(); ++i) cl.program_args.push_back(args[i]);
            break;
        }
        if (a.compare(0, 2, "--") == 0) {
            // Cutting at "=" lets "--plot=0.5" and "--plot 0.5" find the same task; without "="
            // find gives npos and substr keeps the whole word.
            if (const BatchTask* t = find_batch_task(a.substr(0, a.find('=')))) {
                // A second task is refused even when it repeats the first.
                if (cl.task) {
                    std::vector<const BatchTask*> all;
                    for (const BatchTask& row : batch_tasks()) all.push_back(&row);
                    error = tr("mozna podac tylko jedno z: %s", {task_list(all, false, true)});
                    return false;
                }
                if (!take_value(args, i, t->option, v, error)) return false;
                cl.task = t;
                // P stays text here and is not checked. For a task that takes words, "0.5 -1 -2
                // --json" leaves 0.5 as P, stores -1 and -2 as eigenvalues and stops at --json.
                cl.p_text = v;
                // The eigenvalues follow P up to the next option; "-2" is one.
                if (t->takes_words)
                    while (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0)
                        cl.eigenvalues.push_back(args[++i]);
                continue;
            }
        }
        // Words with a single dash are looked up too, because of -h.
        if (const OptionRow* row = find_option(a)) {
            if (row->takes_value && !take_value(args, i, row->name, v, error)) return false;
            if (!row->set(cl, v, error)) return false;
            if (row->takes_words)
                while (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0)
                    if (!row->set(cl, args[++i], error)) return false;
            // Stores the row's name, not the word as typed, so "--png=a.png --png b.png" leaves
            // one entry and the later file wins. The name views the table's own text and so
            // outlives args.
            if (!cl.has(row->name)) cl.given.push_back(row->name);
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            error = tr("nieznana opcja %s (zobacz obravik --help)", {shown(a)});
            return false;
        } else if (cl.task && cl.task->takes_words) {
            // More eigenvalues after the options of --steps.
            cl.eigenvalues.push_back(a);
        } else if (a.size() > 1 && a[0] == '-' &&
                   !(cl.program_args.empty() && (a[1] == 'm' || a[1] == 'M'))) {
            // A dash word is an option; only the program's own first
            // argument may look like one (its second character M or m).
            error = tr("nieznana opcja %s (zobacz obravik --help)", {shown(a)});
            return false;
        } else {
            // Plain words, a lone "-" and a first word such as -m end here. A second -m does not:
            // once program_args holds a word, it is reported as an unknown option.
            cl.program_args.push_back(a);
        }
    }
    return check_batch_options(cl, error);
}

// Follows the order of the table, not of the command line. An option that was not given is left
// out, so its empty default never appears as a file name.
std::vector<NamedOutput> output_names(const CommandLine& cl) {
    std::vector<NamedOutput> names;
    for (const OptionRow& row : option_rows)
        if (row.output && cl.has(row.name)) names.push_back({row.name, cl.*row.output});
    return names;
}

std::string usage_text() {
    std::string text =
        tr("Uzycie: obravik [OPCJE] [/m]\n"
           "Kresli obszar stabilnosci absolutnej dwuetapowych jawnych metod Rungego-Kutty,\n"
           "R(z) = 1 + z + P z^2, dla podanej wartosci parametru P = a*v.\n"
           "\n"
           "  /m                 (pierwszy argument) wyglad mono na ekranie kolorowym\n"
           "  --mono             to samo co /m\n"
           "  --host HOST        sdl (okno), terminal albo headless (klawisze ze skryptu)\n"
           "  --adapter A        emulowana karta: vga (domyslna), ega, herc, cga, none\n"
           "  --printer CEL      urzadzenie lub FIFO, plik (kazdy wydruk dopisany w calosci)\n"
           "                     albo |polecenie (bez powloki);\n"
           "                     domyslnie: drukarka wirtualna (obravik-print-NNN.prn/.png\n"
           "                     w biezacym katalogu)\n"
           "  --keys SKRYPT      klawisze naciskane, gdy program czeka (host headless)\n"
           "  --keys-file PLIK   skrypt klawiszy z pliku (najwyzej 1 MiB)\n"
           "  --snapshot KATALOG kazdy ekran, na ktorym program czeka, jako\n"
           "                     KATALOG/NNN.txt/.attr/.png\n"
           "  --lang JEZYK       jezyk programu: pl (jego wlasny) lub en; domyslnie\n"
           "                     OBRAVIK_LANG, potem jezyk systemu (LANGUAGE, LC_ALL,\n"
           "                     LC_MESSAGES, LANG); C, POSIX i inne jezyki daja pl\n"
           "  --help, --version\n"
           "\n"
           "Zadania wsadowe (P moze byc tez zakresem OD:DO:LICZBA, z obu koncami, lub lista\n"
           "P1,P2,...; PLIK - to standardowe wyjscie; pliki zadania zastepuje sie razem\n"
           "i tylko wtedy, gdy cale zadanie sie udalo):\n");
    // The usage lines of the tasks come from their rows, so a new task appears here by itself. The
    // options above are written by hand and must be kept in step with option_rows.
    for (const BatchTask& t : batch_tasks()) text += tr(std::string(t.usage));
    return text + tr("\n"
                     "Skrypt klawiszy: znak, \"tekst\", Enter Esc Space Bksp Tab Up Down Left\n"
                     "Right Home End PgUp PgDn Ins Del F1..F10 Ctrl+Left Ctrl+Right Ctrl+Enter\n"
                     "Ctrl+Bksp Alt+G Alt+D, { ... } dla klawiszy naciskanych razem, ~klawisz\n"
                     "naciskany, gdy program jest zajety.\n"
                     "\n"
                     "Kod wyjscia: 0 zwykle zakonczenie, 1 blad grafiki, 2 zly wiersz polecen\n"
                     "lub brak hosta, 3 skrypt klawiszy wyczerpany, 4 blad wykonania w zadaniu\n"
                     "wsadowym, 5 nie zapisano pliku wynikowego.\n");
}

// Finds the language without a full parse and without any message. The last known name wins and
// unknown ones are passed over, so "--lang=en --lang=xx" gives en when xx is not known; an empty
// result means that none was found.
std::string lang_option(const std::vector<std::string>& args) {
    std::string lang;
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        std::string v;
        // A final --lang with no word after it fails both tests and is passed over.
        if (args[i] == "--lang" && i + 1 < args.size())
            v = args[++i];
        else if (args[i].starts_with("--lang="))
            v = args[i].substr(7);
        else
            continue;
        if (language_known(v)) lang = v;
    }
    return lang;
}

bool runs_headless(const CommandLine& cl) {
    // A named host decides alone, so --host terminal with --keys is not headless. Only without a
    // name does a key script or a snapshot directory imply it.
    return cl.host == "headless" || (cl.host.empty() && (cl.keys_set || cl.snapshot_set));
}

bool task_uses_module(const CommandLine& cl) {
    // False without a task or when its row has no needs_module. The function gets the whole cl, so
    // the answer may depend on the options as well as on the task.
    return cl.task && cl.task->needs_module && cl.task->needs_module(cl);
}
