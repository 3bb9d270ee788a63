// The language chosen from the command line and the environment, and the
// catalogues compiled into the program.
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

TEST(ChooseLanguage, OptionThenObravikLangThenTheLocaleAsGettextReadsIt) {
    struct Case {
        const char* option;
        std::map<std::string, std::string> env;
        const char* language;
    };
    const Case cases[] = {
        {"", {}, "pl"},  // nothing set: the C locale
        {"en", {{"LANG", "pl_PL.UTF-8"}, {"OBRAVIK_LANG", "pl"}}, "en"},
        {"pl", {{"LANG", "en_US.UTF-8"}}, "pl"},
        {"", {{"OBRAVIK_LANG", "en"}, {"LANG", "pl_PL.UTF-8"}}, "en"},
        {"", {{"OBRAVIK_LANG", "pl"}, {"LANG", "en_US.UTF-8"}}, "pl"},
        {"", {{"OBRAVIK_LANG", "xx"}, {"LANG", "en_US.UTF-8"}}, "en"},  // no such language: the locale
        {"", {{"OBRAVIK_LANG", ""}, {"LANG", "en_US.UTF-8"}}, "en"},
        {"", {{"LANG", "C.UTF-8"}}, "pl"},
        {"", {{"LANG", "C"}}, "pl"},
        {"", {{"LANG", "POSIX"}}, "pl"},
        {"", {{"LANG", "pl_PL.UTF-8"}}, "pl"},
        {"", {{"LANG", "en_US.UTF-8"}}, "en"},
        {"", {{"LANG", "en_GB.ISO-8859-1@euro"}}, "en"},
        {"", {{"LANG", "en"}}, "en"},
        {"", {{"LANG", "qaa_QA.UTF-8"}}, "pl"},  // no catalogue (qaa: a code for local use, never one)
        // LC_ALL before LC_MESSAGES before LANG; an empty one does not count.
        {"", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "pl_PL"}, {"LANG", "pl_PL"}}, "en"},
        {"", {{"LC_ALL", "pl_PL.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "pl"},
        {"", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "pl_PL"}}, "en"},
        {"", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, "en"},
        {"", {{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, "pl"},
        // LANGUAGE: the first of its list with a catalogue, and nothing
        // when the locale is C or POSIX.
        {"", {{"LANGUAGE", "qaa:en"}, {"LANG", "pl_PL.UTF-8"}}, "en"},
        {"", {{"LANGUAGE", "pl:en"}, {"LANG", "en_US.UTF-8"}}, "pl"},
        {"", {{"LANGUAGE", "en_AU:qaa"}, {"LANG", "pl_PL.UTF-8"}}, "en"},
        {"", {{"LANGUAGE", "qaa:qab"}, {"LANG", "en_US.UTF-8"}}, "pl"},
        {"", {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}, "pl"},
        {"", {{"LANGUAGE", "en"}}, "pl"},
        {"", {{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, "en"},
    };
    for (const Case& c : cases) {
        auto env = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        std::string where = std::string("--lang '") + c.option + "'";
        for (const auto& [k, v] : c.env) where += " " + k + "=" + v;
        EXPECT_EQ(choose_language(c.option, env), c.language) << where;
    }
}

// The languages are those of the catalogues po/*.po: a new one is its file.
TEST(Languages, ThoseOfTheCataloguesAndNoOther) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(OBRAVIK_DATA_DIR "/../po"))
        if (e.path().extension() == ".po") files.push_back(e.path().stem().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(language_names(), files);
    EXPECT_TRUE(language_known("pl"));
    EXPECT_TRUE(language_known("en"));
    for (const char* l : {"", "qaa", "EN", "en_US", "pl_PL"}) EXPECT_FALSE(language_known(l)) << l;
}

TEST(Translate, TheChosenLanguageAndPolishForAnUnknownText) {
    ASSERT_TRUE(set_language("en"));
    EXPECT_EQ(current_language(), "en");
    EXPECT_EQ(tr("    Koniec          "), "    Quit            ");
    EXPECT_EQ(tr("no such text"), "no such text");
    EXPECT_FALSE(set_language("qaa"));
    EXPECT_EQ(current_language(), "en");
    ASSERT_TRUE(set_language("pl"));
    EXPECT_EQ(tr("    Koniec          "), "    Koniec          ");
}

// The values of a message go where its text puts them: in order, by
// number (a translation's own order), a percent sign kept.
TEST(Translate, PlaceholdersAreFilledInOrderOrByNumber) {
    EXPECT_EQ(fill_placeholders("%s goes with %s", {"--mono", "--plot"}), "--mono goes with --plot");
    EXPECT_EQ(fill_placeholders("%2$s, then %1$s", {"a", "b"}), "b, then a");
    EXPECT_EQ(fill_placeholders("100%% of %s", {"P"}), "100% of P");
    EXPECT_EQ(fill_placeholders("%s and %s", {"one"}), "one and ");   // a value not given is empty
    EXPECT_EQ(fill_placeholders("%d %x 5% %", {"v"}), "%d %x 5% %");  // no placeholder: as it is
    EXPECT_EQ(fill_placeholders("%s", {"%s %1$s"}), "%s %1$s");       // a value is not read again
    ASSERT_TRUE(set_language("en"));
    EXPECT_EQ(tr("opcja %s wymaga wartosci", {"--ranges"}), "option --ranges needs a value");
    ASSERT_TRUE(set_language("pl"));
    EXPECT_EQ(tr("opcja %s wymaga wartosci", {"--ranges"}), "opcja --ranges wymaga wartosci");
}

// Texts whose places on the screen come from their length: every translation
// keeps it (a shorter wording, padded as the Polish one is).
TEST(Catalogues, FixedWidthTextsKeepTheirLengthInEveryLanguage) {
    const std::string fixed[] = {
        "                     Esc - koniec      Enter - start                     ",
        "    Informacje      ",
        "    Start           ",
        "    Koniec          ",
        "    Tak    Nie  ",
        "Esc - KONIEC DRUKU ",
    };
    for (const Catalogue& c : compiled_catalogues()) {
        for (const MessagePair& p : c.pairs) {
            EXPECT_FALSE(p.msgstr.empty()) << c.language << ": " << p.msgid;
            for (const std::string& f : fixed) {
                if (p.msgid == f) {
                    EXPECT_EQ(p.msgstr.size(), f.size()) << c.language << ": " << f;
                }
            }
        }
    }
}

// The answers of a yes/no question are typed by their first letters: the
// two must differ, and sit where the Polish ones are.
TEST(Catalogues, YesAndNoStartWithTwoLettersAtThePolishPlaces) {
    for (const std::string& l : language_names()) {
        ASSERT_TRUE(set_language(l));
        const std::string a = tr("    Tak    Nie  ");
        ASSERT_EQ(a.size(), 16u) << l;
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(a[4]))) << l;
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(a[11]))) << l;
        EXPECT_NE(std::toupper(a[4]), std::toupper(a[11])) << l;
        EXPECT_EQ(a.substr(0, 4), "    ") << l;
    }
    set_language("pl");
}

}  // namespace

namespace {

std::vector<std::string> file_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Every language's help file has the volumes, line counts and pages of the
// Polish one, so that each F1 topic and page shows the same part of it;
// lines fit the help box.
TEST(Catalogues, EveryHelpFileHasThePolishVolumesAndPages) {
    const std::vector<std::string> polish = file_lines(OBRAVIK_DATA_DIR "/OBRAVIK.HLP");
    ASSERT_GT(polish.size(), 1u);
    for (const std::string& l : language_names()) {
        ASSERT_TRUE(set_language(l));
        const std::string name = tr("OBRAVIK.HLP");
        const std::vector<std::string> lines = file_lines(OBRAVIK_DATA_DIR "/" + name);
        EXPECT_EQ(lines.size(), polish.size()) << name;
        if (lines.empty()) continue;
        EXPECT_EQ(lines[0], polish[0]) << name << ": the line counts of the volumes";
        for (std::size_t i = 1; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), 60u) << name << " line " << i + 1;
            for (char c : lines[i]) EXPECT_TRUE(c >= 32 && c < 127) << name << " line " << i + 1;
            // A title (a line of blanks and capitals) where the Polish has one.
            auto title = [](const std::string& s) {
                return s.size() > 8 && s.starts_with("    ") &&
                       s.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
            };
            if (i < polish.size() && title(polish[i])) {
                EXPECT_TRUE(title(lines[i])) << name << " line " << i + 1;
            }
        }
    }
    set_language("pl");
}

}  // namespace
