// What a newcomer meets first in the terminal host, under tmux as it comes
// (80x24, no picture protocol): every screen shown and usable in 24 rows,
// no pane title left behind by the start-up queries, a printout announced
// in the terminal's title, the program's colours kept apart.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/shell.h"
#include "../support/tmux_session.h"
#include "hosts/shared/display.h"

namespace fs = std::filesystem;

namespace {

using test_shell::poll_until;
using test_shell::quote;
using test_shell::read_file;
using test_shell::run;
using test_shell::screen_lines;

// The program in a tmux session of its own (TERM as tmux's panes have it
// in a 256-colour terminal); the terminal host marks each wait for a key.
class FirstUse : public TmuxSession {
  protected:
    void SetUp() override {
        if (!open_session("first-use")) return;
        write_run_script("TERM=tmux-256color COLORTERM=");
    }
    // The pane starts with a known title; the program starts once it is set.
    bool start(int cols, int rows) { return start_script(cols, rows, true); }
    void keys(const std::string& args) { tmux("send-keys " + args); }
    bool wait_for(const std::string& text, double seconds = 10) {
        return poll_until([&] { return screen().find(text) != std::string::npos && program_waits(); },
                          seconds);
    }
    // The headless snapshots of the screens the keys lead through.
    fs::path snapshots(const std::string& keys) {
        fs::path d = dir_ / ("snap-" + std::to_string(++snapshot_runs_));
        run("cd " + quote(dir_.string()) + " && ASAN_OPTIONS=detect_leaks=0 " + quote(OBRAVIK_BINARY) +
            " --host headless --keys " + quote(keys) + " --snapshot " + quote(d.string()) +
            " >/dev/null 2>&1");
        return d;
    }
    int snapshot_runs_ = 0;
};

// The text screen's rows 2-25 of the headless snapshot (its first row is
// blank or backdrop only on every screen).
std::vector<std::string> rows_two_to_25(const fs::path& snapshot) {
    std::vector<std::string> l = screen_lines(read_file(snapshot));
    EXPECT_EQ(l.size(), 25u) << snapshot;
    if (!l.empty()) l.erase(l.begin());
    return l;
}

// tmux's default size: the title, the menu, the help, the form and the
// result screen are all there and answer their keys.
TEST_F(FirstUse, EightyByTwentyFourShowsEveryScreen) {
    const fs::path help = snapshots("Enter F1");
    ASSERT_TRUE(fs::exists(help / "002.txt"));
    ASSERT_TRUE(start(80, 24));
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    EXPECT_EQ(screen_lines(screen()), rows_two_to_25(help / "000.txt"));
    EXPECT_EQ(screen().find("za male"), std::string::npos);
    keys("Enter");
    ASSERT_TRUE(wait_for("Informacje")) << screen();
    EXPECT_EQ(screen_lines(screen()), rows_two_to_25(help / "001.txt"));
    keys("F1");
    ASSERT_TRUE(wait_for("INFORMACJE")) << screen();
    EXPECT_EQ(screen_lines(screen()), rows_two_to_25(help / "002.txt"));
    keys("Escape");
    ASSERT_TRUE(wait_for("Oferta programu")) << screen();
    keys("S");
    ASSERT_TRUE(wait_for("Podaj wartosc parametru")) << screen();
    keys("-H 08");
    keys("-l 0.3");
    keys("Enter");
    ASSERT_TRUE(wait_for("ZAKRESY")) << screen();
    // The result screen in 24 rows: the headline, the panel and the key box whole.
    const std::string pic = screen();
    EXPECT_EQ(screen_lines(pic).size(), 24u) << pic;
    for (const char* text :
         {"OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA", "0.3000000", "Re_min  = -3.3333333",
          "Im_max  =", "KLAWISZE", "D - druk ekranu", "N - nowe dane", "Esc - koniec obl."})
        EXPECT_NE(pic.find(text), std::string::npos) << text << "\n" << pic;
    keys("Escape");
    ASSERT_TRUE(wait_for("Oferta programu")) << screen();
    keys("K");
    ASSERT_TRUE(ended());
    EXPECT_EQ(read_file(dir_ / "status"), "0\n");
}

// The start-up queries leave no pane title behind, and the title the pane
// had comes back when the program ends.
TEST_F(FirstUse, NoPaneTitleIsLeftBehind) {
    ASSERT_TRUE(start(80, 25));
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    EXPECT_EQ(title(), "before");
    keys("Escape");
    ASSERT_TRUE(ended());
    EXPECT_EQ(title(), "before");
}

// In 80x25 there is no row for a status line: the printout is announced in
// the terminal's title, in the program's language, and the title is given
// back at the end.
TEST_F(FirstUse, PrintoutIsAnnouncedInTheTitle) {
    ASSERT_TRUE(start(80, 25));
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for("Informacje")) << screen();
    keys("S");
    ASSERT_TRUE(wait_for("Podaj wartosc parametru")) << screen();
    keys("-H 08");
    keys("-l 0.6");
    keys("Enter");
    ASSERT_TRUE(wait_for("ZAKRESY")) << screen();
    keys("D");
    EXPECT_TRUE(poll_until(
        [&] {
            return title() ==
                   "OBRAVIK - Wydruk zapisany w plikach obravik-print-000.prn i obravik-print-000.png";
        },
        10))
        << title();
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-000.png"));
    keys("Escape");
    ASSERT_TRUE(wait_for("Oferta programu")) << screen();
    keys("K");
    ASSERT_TRUE(ended());
    EXPECT_EQ(title(), "before");
}

// A terminal with 256 colours gets the PC's colours from the fixed part of
// its palette, not the 16 its theme may change: the title screen's brown
// and yellow stay apart.
TEST_F(FirstUse, BrownAndYellowStayApart) {
    ASSERT_TRUE(start(80, 25));
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    const std::string coloured = tmux("capture-pane -p -e");
    EXPECT_NE(coloured.find("48;5;130m"), std::string::npos) << coloured;  // brown (0xAA5500)
    EXPECT_NE(coloured.find("38;5;227m"), std::string::npos) << coloured;  // yellow (0xFFFF55)
    for (const char* theme : {"[33m", "[43m", "[93m", "[103m", ";33m", ";43m", ";93m"})
        EXPECT_EQ(coloured.find(theme), std::string::npos) << theme;
}

#ifdef OBRAVIK_HAVE_SDL
// The window without a sound device (the machine here has none): one line
// on the terminal says, in the language chosen, that the sound is off, and
// the audio libraries' own complaints stay away.
TEST(WindowFirstUse, OneLineWithoutASoundDevice) {
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        int st = 0;
        run(std::string("command -v ") + tool + " >/dev/null 2>&1", &st);
        if (st != 0) GTEST_SKIP() << tool << " is not installed";
    }
    if (fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound device";
    const fs::path dir = fs::path(OBRAVIK_TEST_TMP) / ("hosts-no-sound-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream s(dir / "run.sh");
    s << "#!/bin/sh\ncd " << quote(dir.string()) << "\n"
      << "export SDL_AUDIODRIVER=alsa SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0\n"
      << "for lang in pl en; do\n"
      << quote(OBRAVIK_BINARY) << " --lang $lang --host sdl 2>err-$lang.txt &\nP=$!\n"
      << "timeout 15 xdotool search --sync --name '^OBRAVIK$' >/dev/null\nsleep 0.5\n"
      << "kill -TERM $P\nwait $P\necho \"exit $?\"\ndone\n";
    s.close();
    fs::permissions(dir / "run.sh", fs::perms::owner_all);
    const std::string out = run("timeout 60 xvfb-run -a " + quote((dir / "run.sh").string()) + " 2>&1");
    EXPECT_NE(out.find("exit"), std::string::npos) << out;
    for (const auto& [lang, line] :
         {std::pair{"pl", "obravik: dzwiek wylaczony ("}, std::pair{"en", "obravik: sound is off ("}}) {
        const std::string name = std::string("err-") + lang + ".txt";
        const std::vector<std::string> err = screen_lines(read_file(dir / name));
        ASSERT_EQ(err.size(), 1u) << read_file(dir / name);
        EXPECT_EQ(err[0].rfind(line, 0), 0u) << err[0];
        EXPECT_EQ(err[0].find("ALSA lib"), std::string::npos) << err[0];
    }
    if (!HasFailure()) fs::remove_all(dir);
}

// SDL_VIDEODRIVER names a display of its own (offscreen, kmsdrm): the front
// end's check and the window's are one, so the window opens with it alone.
TEST(WindowFirstUse, VideoDriverAloneIsADisplay) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
        unsetenv(names[i]);
    }
    EXPECT_FALSE(display_present());
    EXPECT_NE(no_display_reason().find("SDL_VIDEODRIVER"), std::string::npos);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(display_present());
    unsetenv("SDL_VIDEODRIVER");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(display_present());
    unsetenv("WAYLAND_DISPLAY");
    for (int i = 0; i < 3; ++i)
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);

    // The program itself, with no display but SDL's offscreen driver: the
    // window opens (and waits for keys until it is ended).
    const std::string err = run(
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy OBRAVIK_LANG=en "
        "ASAN_OPTIONS=detect_leaks=0 timeout -s TERM 3 " +
        quote(OBRAVIK_BINARY) + " --host sdl 2>&1 >/dev/null");
    EXPECT_EQ(err.find("no display"), std::string::npos) << err;
    EXPECT_EQ(err.find("cannot open a window"), std::string::npos) << err;
}
#endif

}  // namespace
