// The hosts in English: the whole road in the terminal under tmux (chosen by
// the locale alone), read with capture-pane, with no word of the Polish texts
// left on any screen; the printer dialog and the too-small message there;
// and the window's title bar under Xvfb.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/polish_words.h"
#include "../support/shell.h"
#include "../support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

using test_shell::have;
using test_shell::poll_until;
using test_shell::quote;
using test_shell::read_file;
using test_shell::run;

const std::set<std::string>& polish() {
    static const std::set<std::string> words = polish_only_words(OBRAVIK_DATA_DIR "/../po", OBRAVIK_DATA_DIR);
    return words;
}

// The program in a tmux session of its own, in an English locale and with
// no OBRAVIK_LANG; the terminal host marks each wait for a key.
class EnglishTerminal : public TmuxSession {
  protected:
    void SetUp() override { open_session("english"); }
    bool start(int cols, int rows, const std::string& options = "") {
        write_run_script(
            "TERM=xterm-256color COLORTERM= OBRAVIK_LANG= LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8",
            options);
        return start_script(cols, rows, true);
    }
    // Keys sent: the program reads them ("k" in the marks) before it waits
    // again ("w").
    void keys(const std::string& args) {
        sent_at_ = read_file(dir_ / "waits").size();
        tmux("send-keys " + args);
    }
    // The screen shows text and the program waits for a key after reading
    // the keys sent last; the screen is searched for Polish words.
    bool wait_for(const std::string& text, double seconds = 10) {
        const bool ok = poll_until(
            [&] {
                const std::string marks = read_file(dir_ / "waits");
                return screen().find(text) != std::string::npos && !marks.empty() && marks.back() == 'w' &&
                       (sent_at_ == 0 || marks.find('k', sent_at_) != std::string::npos);
            },
            seconds);
        const std::string s = screen();
        const std::string found = polish_words_on(s, polish());
        EXPECT_EQ(found, "") << "waiting for " << text << "\n" << s;
        ++screens_;
        return ok;
    }
    std::size_t sent_at_ = 0;
    int screens_ = 0;
};

TEST_F(EnglishTerminal, TheWholeRoadInEnglish) {
    ASSERT_TRUE(start(80, 25));
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    EXPECT_NE(screen().find("Esc - quit        Enter - start"), std::string::npos) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for("Main menu of OBRAVIK")) << screen();
    keys("I");
    ASSERT_TRUE(wait_for("PgDn - next page")) << screen();
    for (int page = 0; page < 3; ++page) {
        keys("NPage");
        ASSERT_TRUE(wait_for("previous page")) << screen();
    }
    keys("PPage");
    ASSERT_TRUE(wait_for("PgDn/PgUp - next page/previous page")) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for("Main menu of OBRAVIK")) << screen();
    keys("F1");
    ASSERT_TRUE(wait_for("Esc - back")) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for("Main menu of OBRAVIK")) << screen();
    keys("S");
    ASSERT_TRUE(wait_for("Value of the parameter  P = a*v")) << screen();
    keys("F1");
    ASSERT_TRUE(wait_for("Esc - back")) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for("Esc, Enter - confirm")) << screen();
    keys("-H 08");  // Ctrl+Backspace blanks the field
    keys("-l 1e4000");
    keys("Enter");
    ASSERT_TRUE(wait_for("Allowed: Abs(")) << screen();
    EXPECT_NE(screen().find("Space - back"), std::string::npos) << screen();
    keys("Space");
    ASSERT_TRUE(wait_for("Esc, Enter - confirm")) << screen();
    keys("Home");
    keys("-H 08");
    keys("-l 0.3");
    keys("Enter");
    // The result screen as text where the program wrote text.
    ASSERT_TRUE(wait_for("RANGES")) << screen();
    for (const char* text : {"REGION OF ABSOLUTE STABILITY FOR", "CONNECTED REGION", "Re_min  = -3.3333333",
                             "KEYS", "D - print screen", "N - new data", "Esc - end calc."})
        EXPECT_NE(screen().find(text), std::string::npos) << text << "\n" << screen();
    // The virtual printer: the terminal's title names the files.
    keys("D");
    EXPECT_TRUE(poll_until(
        [&] {
            return title() ==
                   "OBRAVIK - Printout saved in files obravik-print-000.prn and obravik-print-000.png";
        },
        10))
        << title();
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-000.prn"));
    ASSERT_TRUE(wait_for("Esc - end calc.")) << screen();  // printed, and waiting again
    keys("Escape");
    ASSERT_TRUE(wait_for("Main menu of OBRAVIK")) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for("Quit the program OBRAVIK?")) << screen();
    keys("y");
    ASSERT_TRUE(ended());
    EXPECT_EQ(read_file(dir_ / "status"), "0\n");
    EXPECT_EQ(title(), "before");
    EXPECT_GE(screens_, 15);
}

// The printer dialog on the graphics screen is text too, in English.
TEST_F(EnglishTerminal, PrinterDialogIsText) {
    ASSERT_TRUE(start(80, 26, "--printer " + quote((dir_ / "no-such-dir" / "out.prn").string())));
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for("Main menu of OBRAVIK")) << screen();
    keys("S");
    ASSERT_TRUE(wait_for("Value of the parameter")) << screen();
    keys("-H 08");
    keys("-l 0.6");
    keys("Enter");
    ASSERT_TRUE(wait_for("RANGES")) << screen();
    keys("D");
    ASSERT_TRUE(wait_for("PRINTER FAILURE ?")) << screen();
    EXPECT_NE(screen().find("REGION OF ABSOLUTE STABILITY FOR"), std::string::npos) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for("D - print screen")) << screen();
}

// A row below the screen names the printout's files.
TEST_F(EnglishTerminal, StatusLineNamesThePrintout) {
    ASSERT_TRUE(start(80, 26));
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for("Main menu of OBRAVIK")) << screen();
    keys("S");
    ASSERT_TRUE(wait_for("Value of the parameter")) << screen();
    keys("-H 08");
    keys("-l 0.6");
    keys("Enter");
    ASSERT_TRUE(wait_for("RANGES")) << screen();
    keys("D");
    ASSERT_TRUE(wait_for("Printout saved in files obravik-print-000.prn and obravik-print-000.png"))
        << screen();
}

// The too-small message in English, on the lines of the Polish one.
TEST_F(EnglishTerminal, TooSmallTerminalSaysSoInEnglish) {
    ASSERT_TRUE(start(60, 20));
    ASSERT_TRUE(wait_for("At least 80x24 characters needed, now 60x20.")) << screen();
    for (const char* line :
         {"Terminal window too small.", "Make the window larger.", "Esc or q - quit the program."})
        EXPECT_NE(screen().find(line), std::string::npos) << line << "\n" << screen();
    tmux("resize-window -x 79 -y 24");
    ASSERT_TRUE(wait_for("At least 80x24 characters needed, now 79x24.")) << screen();
    tmux("resize-window -x 80 -y 25");
    ASSERT_TRUE(wait_for("Esc - quit        Enter - start")) << screen();
    tmux("resize-window -x 70 -y 25");
    ASSERT_TRUE(wait_for("now 70x25")) << screen();
    keys("q");
    ASSERT_TRUE(ended());
    EXPECT_EQ(read_file(dir_ / "status"), "0\n");
}

#ifdef OBRAVIK_HAVE_SDL
// The window's title bar in English: its name, and what F12 and the virtual
// printer saved.
TEST(EnglishWindow, TheTitleBarInEnglish) {
    for (const char* tool : {"xvfb-run", "xdotool"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path dir = fs::path(OBRAVIK_TEST_TMP) / ("hosts-english-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream s(dir / "run.sh");
    s << R"SH(#!/bin/sh
cd "$1"
export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
export OBRAVIK_LANG= LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8
"$2" --host sdl 2>err.txt &
P=$!
W=$(timeout 15 xdotool search --sync --name '^OBRAVIK$' | head -1)
[ -n "$W" ] || { echo nowindow; kill $P; exit 1; }
xdotool getwindowname "$W" > title-start.txt
sleep 0.5
xdotool key --window "$W" Return
sleep 0.5
xdotool key --window "$W" s
sleep 0.6
xdotool key --window "$W" ctrl+BackSpace
xdotool type --window "$W" 0.3
xdotool key --window "$W" Return
sleep 1
import -window "$W" result.png 2>/dev/null
xdotool key --window "$W" F12
i=0; while [ $i -lt 50 ] && [ ! -s obravik-screen-000.png ]; do sleep 0.1; i=$((i+1)); done
sleep 0.2
xdotool getwindowname "$W" > title-screen.txt
xdotool key --window "$W" d
i=0; while [ $i -lt 100 ] && [ ! -s obravik-print-001.png ]; do sleep 0.1; i=$((i+1)); done
sleep 0.3
xdotool getwindowname "$W" > title-print.txt
kill -TERM $P
wait $P
echo "exit $?"
)SH";
    s.close();
    fs::permissions(dir / "run.sh", fs::perms::owner_all);
    const std::string out =
        run("timeout 90 xvfb-run -a -s '-screen 0 1280x1024x24' " + quote((dir / "run.sh").string()) + " " +
            quote(dir.string()) + " " + quote(OBRAVIK_BINARY) + " 2>&1");
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out << read_file(dir / "err.txt");
    EXPECT_EQ(read_file(dir / "title-start.txt"), "OBRAVIK\n");
    EXPECT_EQ(read_file(dir / "title-screen.txt"), "OBRAVIK - Screen saved in file obravik-screen-000.png\n");
    EXPECT_EQ(read_file(dir / "title-print.txt"),
              "OBRAVIK - Printout saved in files obravik-print-001.prn and obravik-print-001.png\n");
    if (!HasFailure()) fs::remove_all(dir);
}
#endif

}  // namespace
