// The whole road in English, headless: title, menu, the help pages, the form
// with F1, a bad P and its box, the result screen, the printer dialog, a
// printout and the end question, with no word of the Polish texts left on
// any screen; the locale chooses it as --lang does, and the Polish locales
// and the C locale keep every screen Polish.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../support/polish_words.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

const std::set<std::string>& polish() {
    static const std::set<std::string> words = polish_only_words(OBRAVIK_DATA_DIR "/../po", OBRAVIK_DATA_DIR);
    return words;
}

// The road: the help volumes from the menu and by F1, the form with F1, a P
// beyond the largest value and its box, the result of 0.3 with the printer
// dialog (the printer is not there), a new P, the end question answered by
// its first letter (answer: the yes of the language).
std::vector<std::string> road(const std::string& answer) {
    return {
        "--printer",
        "/nonexistent-dir/printer.prn",
        "--snapshot",
        "snap",
        "--keys",
        "Enter I PgDn PgDn PgDn PgUp Esc F1 Esc Down F1 Esc S F1 Esc Home Ctrl+Bksp \"1e4000\" Enter Space "
        "Home Ctrl+Bksp \"0.3\" Enter D x Esc N Home Ctrl+Bksp \"0.6\" Enter Esc Esc " +
            answer};
}

// The snapshot files of a run, in order.
std::vector<fs::path> snapshots(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string texts_of(const fs::path& dir) {
    std::string all;
    for (const fs::path& f : snapshots(dir))
        if (f.extension() == ".txt") all += slurp(f);
    return all;
}

// FNV-1a, 64 bits: a fingerprint of a byte stream.
uint64_t fingerprint(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST(EnglishRoad, EveryScreenOfTheRoadInEnglishAndNoPolishWordLeft) {
    ASSERT_GT(polish().size(), 200u);  // the words of the catalogue and of the help
    const fs::path d = fresh_dir("e2e-english-road");
    RunResult r = run_obravik(
        [] {
            std::vector<std::string> a = {"--lang", "en"};
            for (const std::string& s : road("y")) a.push_back(s);
            return a;
        }(),
        d);
    ASSERT_EQ(r.status, 0) << r.err;
    int pictures = 0, texts = 0;
    for (const fs::path& f : snapshots(d / "snap")) {
        if (f.extension() == ".png") ++pictures;
        if (f.extension() != ".txt") continue;
        ++texts;
        EXPECT_EQ(polish_words_on(slurp(f), polish()), "") << f.filename() << "\n" << slurp(f);
    }
    // Every kind of screen was on the road.
    const std::string all = texts_of(d / "snap");
    for (const char* seen : {"Esc - quit        Enter - start", "Main menu of OBRAVIK", "PgDn - next page",
                             "PgUp - previous page", "Value of the parameter  P = a*v", "Allowed: Abs(",
                             "Space - back", "Quit the program OBRAVIK?"})
        EXPECT_NE(all.find(seen), std::string::npos) << seen;
    EXPECT_GT(texts, 20);
    ASSERT_EQ(pictures, 5);  // the result, the dialog twice, the result again, the second result

    // The result screen is the one --plot draws in English; the printer
    // dialog lies over it and goes away whole.
    ASSERT_EQ(run_obravik({"--lang", "en", "--plot", "0.3", "--png", "en.png"}, d).status, 0);
    std::vector<fs::path> shown;
    for (const fs::path& f : snapshots(d / "snap"))
        if (f.extension() == ".png") shown.push_back(f);
    const Picture result = read_png(shown[0]), dialog = read_png(shown[1]), back = read_png(shown[3]);
    EXPECT_EQ(result.rgb, read_png(d / "en.png").rgb);
    EXPECT_NE(dialog.rgb, result.rgb);
    EXPECT_EQ(back.rgb, result.rgb);

    // The same road in Polish: the same screens, in Polish words, which the
    // search finds (it would find one left in English).
    const fs::path pl = fresh_dir("e2e-english-road-pl");
    ASSERT_EQ(run_obravik(road("T"), pl).status, 0);
    EXPECT_EQ(snapshots(pl / "snap").size(), snapshots(d / "snap").size());
    const std::string found = polish_words_on(texts_of(pl / "snap"), polish());
    for (const char* word : {"Oferta", "Podaj", "powrot", "koniec", "Przyjeto", "Czy", "INFORMACJE"})
        EXPECT_NE((" " + found + " ").find(std::string(" ") + word + " "), std::string::npos)
            << word << ": " << found;
    std::vector<fs::path> polish_shown;
    for (const fs::path& f : snapshots(pl / "snap"))
        if (f.extension() == ".png") polish_shown.push_back(f);
    ASSERT_EQ(polish_shown.size(), 5u);
    EXPECT_NE(read_png(polish_shown[1]).rgb, dialog.rgb);  // "AWARIA DRUKARKI ?" and "PRINTER FAILURE ?"
}

// The printer prints the screen: the English result screen's printout is the
// Polish one's length (the same picture, its texts in other words, the key
// box "Esc - STOP PRINTING" while it prints among them), is what --print-to
// writes for the English screen, and is pinned here.
TEST(EnglishRoad, ThePrintoutOfTheEnglishScreen) {
    const fs::path d = fresh_dir("e2e-english-printout");
    struct Case {
        const char* p;
        uint64_t english;
    };
    const Case cases[] = {
        {"0.3", 0x03aed9cb0347f4a9}, {"0.6", 0x93a85aea8744fbde}, {"0.1", 0x11773bf10b765f45}};
    for (const Case& c : cases) {
        RunResult r = run_obravik({"--lang", "en", "--printer", "road.prn", "--keys",
                                   std::string("Enter S Home Ctrl+Bksp \"") + c.p + "\" Enter D Esc Esc y"},
                                  d);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(
            run_obravik({"--lang", "en", "--plot", c.p, "--png", "en.png", "--print-to", "en.prn"}, d).status,
            0);
        ASSERT_EQ(run_obravik({"--plot", c.p, "--png", "pl.png", "--print-to", "pl.prn"}, d).status, 0);
        const std::string road = slurp(d / "road.prn"), english = slurp(d / "en.prn"),
                          polish = slurp(d / "pl.prn");
        EXPECT_EQ(road, english) << c.p;
        EXPECT_EQ(english.size(), polish.size()) << c.p;
        EXPECT_NE(english, polish) << c.p;
        EXPECT_EQ(fingerprint(english), c.english) << c.p << " " << std::hex << fingerprint(english);
        fs::remove(d / "road.prn");
    }
}

// With no option and OBRAVIK_LANG unset the locale chooses: an English one
// gives the road of --lang en byte for byte, the C locale and a Polish one
// that of --lang pl.
TEST(EnglishRoad, TheLocaleChoosesTheWholeRoad) {
    struct Way {
        const char* locale;
        const char* language;
    };
    const Way ways[] = {
        {"en_US.UTF-8", "en"}, {"en_GB.UTF-8", "en"}, {"C.UTF-8", "pl"}, {"pl_PL.UTF-8", "pl"}};
    std::map<std::string, std::vector<std::string>> by_option;
    for (const char* language : {"en", "pl"}) {
        const fs::path d = fresh_dir(std::string("e2e-locale-") + language);
        std::vector<std::string> args = {"--lang", language};
        for (const std::string& s : road(std::string(language) == "en" ? "y" : "T")) args.push_back(s);
        ASSERT_EQ(run_obravik(args, d).status, 0);
        for (const fs::path& f : snapshots(d / "snap")) by_option[language].push_back(slurp(f));
    }
    for (const Way& w : ways) {
        const fs::path d = fresh_dir("e2e-locale");
        RunResult r = run_obravik(
            road(std::string(w.language) == "en" ? "y" : "T"), d,
            {"OBRAVIK_LANG=", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", std::string("LANG=") + w.locale});
        ASSERT_EQ(r.status, 0) << w.locale << r.err;
        std::vector<std::string> shown;
        for (const fs::path& f : snapshots(d / "snap")) shown.push_back(slurp(f));
        EXPECT_TRUE(shown == by_option[w.language]) << w.locale;
    }
}

}  // namespace
