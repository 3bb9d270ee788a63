// The command line read in the process: the forms of an option, the words
// that belong to the program or to a task, the fields a task gets, and the
// tables the parser, --help and the messages read; the runner of the tasks.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batchio.h"
#include "batch/digits.h"
#include "batch/options.h"
#include "batch/sweep.h"
#include "batch/task_run.h"
#include "batch/task_table.h"
#include "batch/tasks.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "platform/runtime.h"
#include "tests/support/language.h"

namespace {

CommandLine parsed(const std::vector<std::string>& args) {
    CommandLine cl;
    std::string error;
    EXPECT_TRUE(parse_command_line(args, cl, error)) << error;
    return cl;
}

std::string refusal(const std::vector<std::string>& args) {
    CommandLine cl;
    std::string error;
    EXPECT_FALSE(parse_command_line(args, cl, error)) << args[0];
    return error;
}

}  // namespace

TEST(CommandLineParse, OptionsTakeTheirValueEitherWayAndFillTheirFields) {
    const CommandLine a =
        parsed({"--plot=0.3", "--png=out.png", "--print-to", "out.prn", "--adapter=herc", "--mono"});
    ASSERT_TRUE(a.batch());
    EXPECT_EQ(a.task->option, "--plot");
    EXPECT_EQ(a.p_text, "0.3");
    EXPECT_EQ(a.png, "out.png");
    EXPECT_EQ(a.print_to, "out.prn");
    EXPECT_EQ(a.adapter, Adapter::herc);
    EXPECT_TRUE(a.mono);
    EXPECT_TRUE(task_uses_module(parsed({"--plot", "0.3", "--gif", "s.gif"})));
    EXPECT_FALSE(task_uses_module(a));

    const CommandLine f = parsed({"--figure", "0.1,0.2", "--png", "f.png", "--dpi=300", "--svg", "-"});
    EXPECT_EQ(f.dpi, 300);
    EXPECT_TRUE(task_uses_module(f));
    const std::vector<NamedOutput> outs = output_names(f);
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0].option, "--png");
    EXPECT_EQ(outs[0].name, "f.png");
    EXPECT_EQ(outs[1].name, "-");

    const CommandLine g = parsed({"--plot", "0:1:3", "--gif", "s.gif", "--delay", "20", "--scale", "4:3x2"});
    EXPECT_EQ(g.delay_ms, 20);
    EXPECT_EQ(g.scale, 2);
    EXPECT_EQ(parsed({"--plot", "0.3", "--png", "x", "--scale=4:3"}).scale, 1);
    EXPECT_EQ(parsed({"--ranges", "0.3", "--digits", "5"}).digits, 5);
}

// The eigenvalues of --steps follow P and may follow its options too; a
// word that starts with one dash is an eigenvalue there ("-2").
TEST(CommandLineParse, EigenvaluesFollowPAndTheOptions) {
    const CommandLine s =
        parsed({"--steps", "0.5", "-2", "-1+3i", "--json", "4i", "--eigenvalues", "e.txt", "-i"});
    EXPECT_EQ(s.eigenvalues, (std::vector<std::string>{"-2", "-1+3i", "4i", "-i"}));
    EXPECT_TRUE(s.json);
    EXPECT_EQ(s.eigenvalue_file, "e.txt");
    const CommandLine m =
        parsed({"--figure", "0.5", "--mark", "-1", "-3+4i", "--h", "0.2", "--png", "m.png"});
    EXPECT_EQ(m.marks, (std::vector<std::string>{"-1", "-3+4i"}));
    EXPECT_EQ(m.mark_h, "0.2");
}

// The program's own words: /m first, everything after "--" as it is.
TEST(CommandLineParse, TheProgramsWordsAreSetAside) {
    const ScopedLanguage english("en");  // its messages in English
    const CommandLine m = parsed({"/m", "--host", "headless", "--keys", "Esc"});
    EXPECT_FALSE(m.batch());
    EXPECT_EQ(m.program_args, (std::vector<std::string>{"/m"}));
    EXPECT_EQ(m.host, "headless");
    EXPECT_TRUE(runs_headless(m));
    const CommandLine rest = parsed({"--adapter", "ega", "--", "--ranges", "-x"});
    EXPECT_FALSE(rest.batch());
    EXPECT_EQ(rest.program_args, (std::vector<std::string>{"--ranges", "-x"}));
    EXPECT_EQ(rest.adapter, Adapter::ega);
    // /m beside --plot is the monochrome look; any other word is refused.
    EXPECT_EQ(parsed({"--plot", "0.3", "--png", "x.png", "/m"}).program_args,
              (std::vector<std::string>{"/m"}));
    EXPECT_NE(refusal({"--ranges", "0.3", "/m"}).find("extra word \"/m\" after --ranges"), std::string::npos);
}

TEST(CommandLineParse, RefusalsNameTheOptionAndWhatGoesWithIt) {
    const ScopedLanguage english("en");  // its messages in English
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--ranges", "1", "--plot", "2"}, "only one of --ranges, --boundary, --plot, --figure and --steps"},
        {{"--json"}, "--json goes with --ranges or --steps"},
        {{"--ranges", "0.3", "--png", "x.png"}, "--png goes with --plot or --figure"},
        {{"--ranges", "0.3", "--mono"}, "--mono goes with --plot or the program"},
        {{"--plot", "0.3", "--png", "x.png", "--delay", "50"}, "--delay goes with --plot ... --gif"},
        {{"--figure", "0.3", "--svg", "x.svg", "--dpi", "90"}, "--dpi goes with --figure ... --png"},
        {{"--plot", "0.3", "--png", "-", "--print-to", "-"}, "only one output can go to the standard output"},
        {{"--plot", "0.3"}, "--plot needs --png FILE, --gif FILE or --print-to FILE"},
        {{"--steps", "0.3"}, "--steps needs eigenvalues"},
        {{"--figure", "0.3", "--png", "f.png", "--mark", "-1"}, "--mark LAMBDA... and --h H go together"},
        {{"--ranges", "0.3", "--csv", "--json"}, "--json and --csv cannot be given together"},
        // An empty name names no file; the shell gives one for an unset variable.
        {{"--figure", "0.3", "--pdf", ""}, "--pdf needs a file name"},
        {{"--plot", "0.3", "--print-to="}, "--print-to needs a file name"},
        {{"--snapshot", ""}, "--snapshot needs a directory"},
        {{"--printer", ""}, "--printer needs a target"},
        // A delay that browsers show as 100 ms.
        {{"--plot", "0:1:3", "--gif", "s.gif", "--delay", "4"}, "shorter than the 20 ms"},
        {{"--plot", "0:1:3", "--gif", "s.gif", "--delay", "19"}, "shorter than the 20 ms"},
        {{"--plot", "0.3", "--png", "x", "--scale", "16:9"}, "bad --scale \"16:9\""},
        {{"--plot", "0.3", "--png", "x", "--scale", "4:3x9"}, "bad --scale"},
        {{"--ranges", "0.3", "--digits", "0"}, "bad --digits \"0\""},
        {{"--ranges"}, "option --ranges needs a value"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const Case& c : cases) {
        const std::string error = refusal(c.args);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << ": " << error;
    }
    EXPECT_EQ(parsed({"--plot", "0:1:3", "--gif", "s.gif", "--delay", "0"}).delay_ms, 0);
    EXPECT_EQ(parsed({"--plot", "0:1:3", "--gif", "s.gif", "--delay", "20"}).delay_ms, 20);
}

// Every option a task row allows is an option the parser knows, every task
// has its lines in --help, and the usage lists the options of each row.
TEST(CommandLineParse, TheTablesAgreeWithEachOtherAndWithTheUsage) {
    const std::string usage = usage_text();
    for (const BatchTask& t : batch_tasks()) {
        EXPECT_EQ(find_batch_task(t.option), &t);
        EXPECT_NE(usage.find("  " + std::string(t.option) + " "), std::string::npos) << t.option;
        EXPECT_NE(t.run, nullptr) << t.option;
        for (std::string_view o : t.allowed) {
            CommandLine cl;
            std::string error;
            const std::string word(o);
            parse_command_line({word}, cl, error);
            EXPECT_EQ(error.find("unknown option"), std::string::npos)
                << t.option << " allows " << o << ": " << error;
            EXPECT_NE(usage.find(word), std::string::npos) << o << " is not in --help";
        }
    }
}

TEST(CommandLineParse, NumberedNamesKeepTheExtensionAndWidenForManyPictures) {
    struct Case {
        const char* path;
        int k, n;
        const char* name;
    } cases[] = {
        {"out.png", 1, 2, "out-001.png"},     {"out.png", 12, 999, "out-012.png"},
        {"out.png", 7, 1000, "out-0007.png"}, {"out.png", 100000, 100000, "out-100000.png"},
        {"dir.d/out", 3, 5, "dir.d/out-003"}, {".png", 1, 2, ".png-001"},
        {"a/.png", 2, 3, "a/.png-002"},       {"x.tar.png", 1, 3, "x.tar-001.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(numbered_name(c.path, c.k, c.n), c.name) << c.path << " " << c.k;
}

// Values from outside in a message: printable, one line, short.
TEST(Messages, BytesFromOutsideAreEscapedAndLongValuesCut) {
    EXPECT_EQ(shown("0.3"), "0.3");
    EXPECT_EQ(shown(std::string("a\x1b[31m\n\0b", 9)), "a\\x1B[31m\\x0A\\x00b");
    const std::string digits(100000, '7');
    EXPECT_EQ(shown(digits), std::string(60, '7') + "...");
    // A whole message keeps UTF-8 (a Polish file name) and escapes the rest.
    // clang-format off
    EXPECT_EQ(printable_message("wykres-\xC5\xBC\xC3\xB3\xC5\x82w.png: b\x1b" "c"), "wykres-\xC5\xBC\xC3\xB3\xC5\x82w.png: b\\x1Bc");
    EXPECT_EQ(printable_message("\xC2\x9B" "1m \xFF \xC3"), "\\xC2\\x9B1m \\xFF \\xC3");
    // clang-format on
    std::string error;
    long double p = 0;
    ASSERT_FALSE(parse_p_value(digits + "x", p, error));
    EXPECT_LT(error.size(), 200u) << error;
    EXPECT_NE(error.find(std::string(60, '7') + "..."), std::string::npos) << error;
}

// The kind of a refused P, which the page says in its own words: an empty
// text too, which the command line refuses and the field reads as 0.
TEST(Messages, ARefusedPTellsItsKind) {
    const std::pair<const char*, TextFault> cases[] = {
        {"0.3", TextFault::none},         {"  ", TextFault::empty},
        {"abc", TextFault::not_a_number}, {"1e40", TextFault::magnitude},
        {"1e5000", TextFault::exponent},  {"1e9", TextFault::width},
    };
    for (const auto& [text, kind] : cases) {
        long double p = 0;
        std::string error;
        TextFault fault = TextFault::none;
        EXPECT_EQ(parse_p_value(text, p, error, &fault), kind == TextFault::none) << text;
        EXPECT_EQ(fault, kind) << text;
    }
}

TEST(Digits, NumbersAreShortenedAndNamesLeftAlone) {
    struct Case {
        const char* text;
        int digits;
        const char* shortened;
    } cases[] = {
        {"Re_min1 = -2.7639320\n", 3, "Re_min1 = -2.76\n"},
        {"Re_min2 = -1.000E+2500\n", 3, "Re_min2 = -1e+2500\n"},
        {"{\"p\":0.3,\"intervals\":[[-3.33333333333333333326,0]]}", 4,
         "{\"p\":0.3,\"intervals\":[[-3.333,0]]}"},
        {"lambda = -1+3i: stable for 0 < h <= 0.53189\n", 2, "lambda = -1+3i: stable for 0 < h <= 0.53\n"},
        {"0.3,A,-3.33333333333333333326,0,,,1.97202659436653868089\n", 5, "0.3,A,-3.3333,0,,,1.972\n"},
        {"2.4120226591665965654 <= h", 21, "2.4120226591665965654 <= h"},
        // A text with fewer digits than asked for is never made longer.
        {"Re_min  = -3.3333333\nIm_max  = 1.9720266\n", 21, "Re_min  = -3.3333333\nIm_max  = 1.9720266\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(shorten_numbers(c.text, c.digits), c.shortened) << c.text;
}

// ---------------------------------------------------------------- the runner

namespace {

std::filesystem::path runner_dir(const std::string& name) {
    const std::filesystem::path d = std::filesystem::path(OBRAVIK_TEST_TMP) / "batch-runner" / name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A task of the test: writes "value K" into --png's file, then ends as the
// test asks.
enum class Ending { ok, run_error, unexpected };
Ending ending = Ending::ok;
Host* host_during_run = nullptr;

int test_task(TaskRun& run) {
    host_during_run = &host();
    OutputStream out(run.outputs, open_output(run.outputs, run.cl.png));
    for (std::size_t k = 0; k < run.ps.values.size(); ++k) out.put("value " + std::to_string(k) + "\n");
    out.close();
    if (ending == Ending::run_error) run_error(rt_fp_overflow, "test task");
    if (ending == Ending::unexpected) throw std::runtime_error("something no task expects");
    return 0;
}

const BatchTask test_row{"--test", {"--png"}, false, nullptr, nullptr, test_task, ""};

}  // namespace

// The runner reads P, runs the task on its own host and keeps its file only
// when the task ends with 0; on every way out the host before it is back.
TEST(Runner, KeepsTheFilesOfATaskThatSucceededAndGivesTheHostBack) {
    const std::filesystem::path d = runner_dir("ends");
    const std::string out = (d / "out.txt").string();
    Host& before = host();
    for (Ending e : {Ending::ok, Ending::run_error, Ending::unexpected}) {
        { std::ofstream(out) << "old"; }
        CommandLine cl;
        cl.task = &test_row;
        cl.p_text = "0:1:3";
        cl.png = out;
        cl.given = {"--png"};
        ending = e;
        host_during_run = nullptr;
        int status = -1;
        try {
            status = run_batch_task(cl);
        } catch (const std::runtime_error&) {
            status = -2;  // not the runner's to catch
        }
        EXPECT_NE(host_during_run, &before) << "the task runs on the batch host";
        EXPECT_EQ(&host(), &before) << "the host before the task is back";
        switch (e) {
            case Ending::ok:
                EXPECT_EQ(status, 0);
                EXPECT_EQ(file_text(out), "value 0\nvalue 1\nvalue 2\n");
                break;
            case Ending::run_error:
                EXPECT_EQ(status, 4);
                EXPECT_EQ(file_text(out), "old");
                break;
            case Ending::unexpected:
                EXPECT_EQ(status, -2);
                EXPECT_EQ(file_text(out), "old");
                break;
        }
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(d))
            names.push_back(f.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"out.txt"}) << "no temporary file stays";
    }
    // A bad P is refused before the task runs.
    CommandLine bad;
    bad.task = &test_row;
    bad.p_text = "0,5";
    bad.png = out;
    bad.given = {"--png"};
    host_during_run = nullptr;
    EXPECT_EQ(run_batch_task(bad), 2);
    EXPECT_EQ(host_during_run, nullptr);
}

namespace {

// Each catalogue's own words: the letters-only words of four letters or more
// of its texts (the msgids for Polish, the English msgstrs), less the words
// both languages use (option names, key names, OBRAVIK).
std::set<std::string> words_of(const std::string& text) {
    std::set<std::string> words;
    std::string w;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (std::isalpha(static_cast<unsigned char>(c))) {
            w += c;
            continue;
        }
        // A word inside an option, a file name or a placeholder is no word of the language.
        const char before = i > w.size() ? text[i - w.size() - 1] : ' ';
        if (w.size() >= 4 && before != '-' && before != '.' && before != '%' && c != '-' && c != '.' &&
            c != '_' && before != '_' && c != '=')
            words.insert(w);
        w.clear();
    }
    return words;
}

struct LanguageWords {
    std::set<std::string> polish, english;
};

const LanguageWords& language_words() {
    static const LanguageWords words = [] {
        LanguageWords l;
        for (const Catalogue& c : compiled_catalogues()) {
            if (c.language != "en") continue;
            for (const MessagePair& p : c.pairs) {
                for (const std::string& w : words_of(std::string(p.msgid))) l.polish.insert(w);
                for (const std::string& w : words_of(std::string(p.msgstr))) l.english.insert(w);
            }
        }
        std::set<std::string> both;
        for (const std::string& w : l.polish)
            if (l.english.count(w)) both.insert(w);
        for (const std::string& w : both) l.polish.erase(w), l.english.erase(w);
        return l;
    }();
    return words;
}

// Command lines whose messages a user meets first, and a few of the tasks'.
const std::vector<std::vector<std::string>> bad_command_lines = {
    {"--lang", "xx"},
    {"--frobnicate"},
    {"--ranges"},
    {"--ranges", "0.3", "--plot", "0.3"},
    {"--ranges", "0.3", "--png", "a.png"},
    {"--mono", "--ranges", "0.3"},
    {"--delay", "100"},
    {"--ranges", "0.3", "extra"},
    {"--plot", "0.3", "--png", "-", "--print-to", "-"},
    {"--ranges", "0,3"},
    {"--ranges", "1:2"},
    {"--ranges", "1:2:0"},
    {"--ranges", "abc"},
    {"--ranges", "1e4000"},
    {"--ranges", "-1e30"},
    {"--ranges", "0.3", "--json", "--csv"},
    {"--plot", "0.3"},
    {"--figure", "0.3"},
    {"--steps", "0.3"},
    {"--adapter", "mda"},
    {"--digits", "0", "--ranges", "0.3"},
    {"--plot", "0:1:3", "--gif", "a.gif", "--delay", "5"},
};

std::string help_and_messages() {
    std::string all = usage_text();
    for (const auto& args : bad_command_lines) {
        CommandLine cl;
        std::string error;
        if (parse_command_line(args, cl, error)) {
            PValues ps;
            if (parse_p_values(cl.p_text, ps, error)) error.clear();
        }
        EXPECT_FALSE(error.empty()) << args[0];
        all += error + "\n";
    }
    all += run_error_message(205, "0.5") + "\n";
    return all;
}

}  // namespace

// The main messages, whole, in both languages: the same values at their
// places, the English exactly as before the catalogues had it.
TEST(Messages, TheMainMessagesInPolishAndInEnglish) {
    struct Case {
        std::vector<std::string> args;
        const char *polish, *english;
    };
    const Case cases[] = {
        {{"--lang", "xx"}, "--lang wymaga jednego z dostepnych jezykow: en, pl", "--lang needs a language there is: en, pl"},
        {{"--ranges", "0.3", "--steps", "0.3", "-1"},
         "mozna podac tylko jedno z: --ranges, --boundary, --plot, --figure i --steps",
         "only one of --ranges, --boundary, --plot, --figure and --steps can be given"},
        {{"--mono", "--ranges", "0.3"}, "--mono dziala tylko z --plot lub z samym programem",
         "--mono goes with --plot or the program"},
        {{"--csv", "--steps", "0.3", "-1"}, "--csv dziala tylko z --ranges", "--csv goes with --ranges"},
        {{"--ranges", "0.3", "0.4"},
         "zbedne slowo \"0.4\" po --ranges (kilka wartosci P zapisuje sie OD:DO:LICZBA lub P1,P2,...)",
         "extra word \"0.4\" after --ranges (several P are written FROM:TO:COUNT or P1,P2,...)"},
        {{"--frobnicate"}, "nieznana opcja --frobnicate (zobacz obravik --help)",
         "unknown option --frobnicate (see obravik --help)"},
        {{"--ranges", "-1,5"},
         "P \"-1,5\" ma przecinek dziesietny: napisz -1.5 dla liczby albo \"-1, 5\" (ze spacja) dla listy dwoch "
         "wartosci",
         "P \"-1,5\" has a decimal comma: write -1.5 for the number, or \"-1, 5\" (with a space) for the list of "
         "two values"},
        {{"--ranges", "1e4000"}, "zla wartosc P \"1e4000\": wartosc bezwzgledna powyzej 1e35",
         "bad value of P \"1e4000\": magnitude above 1e35"},
        {{"--ranges", "-1e30"},
         "zla wartosc P \"-1e30\": nie miesci sie w polu o 16 znakach z 6 miejscami po kropce (musi byc wieksza "
         "od -100000000)",
         "bad value of P \"-1e30\": does not fit a field of 16 characters with 6 decimals (must be greater than "
         "-100000000)"},
        {{"--ranges", "0.1:0.2:0"}, "zly zakres P \"0.1:0.2:0\": LICZBA musi byc liczba calkowita od 1 do 100000",
         "bad range of P \"0.1:0.2:0\": COUNT must be a whole number from 1 to 100000"},
        {{"--plot", "0.3", "--png", "a", "--print-to", "-", "--png", "-"},
         "tylko jeden plik wynikowy moze trafic na standardowe wyjscie (-)",
         "only one output can go to the standard output (-)"},
    };
    for (const char* language : {"pl", "en"}) {
        const ScopedLanguage chosen(language);
        for (const Case& c : cases) {
            CommandLine cl;
            std::string error;
            if (parse_command_line(c.args, cl, error)) {
                PValues ps;
                EXPECT_FALSE(parse_p_values(cl.p_text, ps, error)) << c.args[1];
            }
            EXPECT_EQ(error, std::string(language) == "pl" ? c.polish : c.english) << language;
        }
        EXPECT_EQ(run_error_message(205, "0.5"), std::string(language) == "pl"
                                                     ? "blad wykonania 205 (nadmiar zmiennopozycyjny) dla P = 0.5"
                                                     : "run-time error 205 (floating-point overflow) for P = 0.5");
        EXPECT_EQ(system_error_text(ENOSPC),
                  std::string(language) == "pl" ? "Brak miejsca na urzadzeniu" : "No space left on device");
        EXPECT_EQ(system_error_text(EXDEV), std::strerror(EXDEV));  // no entry: the C library's own
    }
}

// In English no Polish word of the catalogue is left in --help and the
// messages; in Polish no English word of en.po is left in --help, whose
// options keep their names and columns.
TEST(Messages, HelpAndMessagesHaveNoWordOfTheOtherLanguage) {
    const LanguageWords& words = language_words();
    ASSERT_GT(words.polish.size(), 300u);
    ASSERT_GT(words.english.size(), 300u);
    for (const char* language : {"en", "pl"}) {
        const ScopedLanguage chosen(language);
        const std::string text = std::string(language) == "en" ? help_and_messages() : usage_text();
        const std::set<std::string>& foreign = std::string(language) == "en" ? words.polish : words.english;
        for (const std::string& w : words_of(text)) EXPECT_EQ(foreign.count(w), 0u) << language << ": " << w;
    }
    const ScopedLanguage polish("pl");
    const std::string pl = usage_text();
    set_language("en");
    const std::string en = usage_text();
    auto options = [](const std::string& help) {
        std::vector<std::string> o;
        std::istringstream in(help);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("  -")) o.push_back(line.substr(0, line.find(' ', 2)));
        return o;
    };
    EXPECT_EQ(options(pl), options(en));
}
