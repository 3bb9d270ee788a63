// The hosts' own texts in both languages: Polish as the hosts always showed
// it, English from its catalogue, the values where each sentence puts them.
#include "hosts/shared/host_texts.h"

#include <gtest/gtest.h>

#include "platform/messages.h"

namespace {

// Splits at each newline and keeps empty pieces, so the count is always one more than the number
// of newlines: an empty string gives one empty line, and a trailing newline gives an empty last
// line.
std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    // The last piece sets nl to s.size(), so b becomes size + 1 and the loop ends. For "ab\nc" b
    // goes 0, 3, 5 and the pieces are "ab" and "c".
    for (std::size_t b = 0, nl; b <= s.size(); b = nl + 1) {
        nl = s.find('\n', b);
        if (nl == std::string::npos) nl = s.size();
        out.push_back(s.substr(b, nl - b));
    }
    return out;
}

// The expected texts for one language. The table below fills the fields by position, so a new
// field needs its text at the same place in every entry.
struct Language {
    const char* name;
    std::string too_small, one_file, two_files, three_files, screen, no_screen, title, sound;
};

TEST(HostTexts, PolishAsAlwaysAndEnglishFromItsCatalogue) {
    // One, two and three names cover the singular wording, the bare conjunction, and the comma
    // before the conjunction.
    const std::vector<std::string> one = {"obravik-print-000.prn"};
    const std::vector<std::string> two = {"obravik-print-000.prn", "obravik-print-000.png"};
    const std::vector<std::string> three = {"a.prn", "b.png", "c.txt"};
    const Language languages[] = {
        {"pl",
         "Okno terminala jest za male.\nPotrzeba co najmniej 80x24 znakow, jest 79x24.\n"
         "Prosze powiekszyc okno.\nEsc lub q - koniec programu.",
         "Wydruk zapisany w pliku obravik-print-000.prn",
         "Wydruk zapisany w plikach obravik-print-000.prn i obravik-print-000.png",
         "Wydruk zapisany w plikach a.prn, b.png i c.txt", "Ekran zapisany w pliku obravik-screen-000.png",
         "Ekranu nie zapisano: No space left on device",
         "OBRAVIK - Ekran zapisany w pliku obravik-screen-000.png",
         "obravik: dzwiek wylaczony (no audio device)"},
        {"en",
         "Terminal window too small.\nAt least 80x24 characters needed, now 79x24.\n"
         "Make the window larger.\nEsc or q - quit the program.",
         "Printout saved in file obravik-print-000.prn",
         "Printout saved in files obravik-print-000.prn and obravik-print-000.png",
         "Printout saved in files a.prn, b.png and c.txt", "Screen saved in file obravik-screen-000.png",
         "Screen not saved: No space left on device", "OBRAVIK - Screen saved in file obravik-screen-000.png",
         "obravik: sound is off (no audio device)"},
    };
    for (const Language& l : languages) {
        // The language is shared state that the host_text calls read, so a failed switch must stop
        // the test before it compares texts of the wrong language.
        ASSERT_TRUE(set_language(l.name));
        // The current size is passed first and the needed one second, while both sentences name
        // the needed size first.
        EXPECT_EQ(host_text::terminal_too_small(79, 24, 80, 24), l.too_small) << l.name;
        EXPECT_EQ(host_text::printout_saved(one), l.one_file) << l.name;
        EXPECT_EQ(host_text::printout_saved(two), l.two_files) << l.name;
        EXPECT_EQ(host_text::printout_saved(three), l.three_files) << l.name;
        EXPECT_EQ(host_text::screenshot_saved("obravik-screen-000.png"), l.screen) << l.name;
        EXPECT_EQ(host_text::screenshot_not_saved("No space left on device"), l.no_screen) << l.name;
        EXPECT_EQ(host_text::title_with(host_text::screenshot_saved("obravik-screen-000.png")), l.title)
            << l.name;
        EXPECT_EQ(host_text::window_title(), "OBRAVIK") << l.name;
        EXPECT_EQ(host_text::sound_off("no audio device"), l.sound) << l.name;
    }
    set_language("pl");
}

// The too-small message is centred line by line on whatever the terminal
// has: every language's has the Polish lines, none of them longer, at any
// size the terminal reports.
TEST(HostTexts, TheTooSmallMessageFitsThePolishLinesInEveryLanguage) {
    // Too narrow, too short or both; 9999x9999 is not too small, but its four-digit numbers make
    // the lines long.
    const int sizes[][2] = {{79, 24}, {80, 23}, {1, 1}, {40, 12}, {100, 10}, {9999, 9999}};
    for (const auto& s : sizes) {
        // The inner loop leaves its last language set, so Polish is chosen again before each
        // reference text.
        set_language("pl");
        const std::vector<std::string> polish = lines_of(host_text::terminal_too_small(s[0], s[1], 80, 24));
        ASSERT_EQ(polish.size(), 4u);
        for (const std::string& l : language_names()) {
            ASSERT_TRUE(set_language(l));
            const std::vector<std::string> lines =
                lines_of(host_text::terminal_too_small(s[0], s[1], 80, 24));
            // Must hold before the loop, which uses the index of lines on polish as well.
            ASSERT_EQ(lines.size(), polish.size()) << l;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Lengths are in bytes, so a character outside ASCII counts more than once in
                // UTF-8.
                EXPECT_LE(lines[i].size(), polish[i].size()) << l << ": " << lines[i];
                // A brace left over means a placeholder was not replaced by its value.
                EXPECT_EQ(lines[i].find('{'), std::string::npos) << l << ": " << lines[i];
            }
            // The sizes are in the message as numbers, as the Polish has them.
            const std::string all = host_text::terminal_too_small(s[0], s[1], 80, 24);
            EXPECT_NE(all.find(std::to_string(s[0]) + "x" + std::to_string(s[1])), std::string::npos) << all;
            EXPECT_NE(all.find("80x24"), std::string::npos) << all;
        }
    }
    set_language("pl");
}

}  // namespace
