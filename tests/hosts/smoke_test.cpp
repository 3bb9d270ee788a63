// Smoke tests of the real program in its real hosts: the window under Xvfb
// (keys from xdotool, screenshots compared with the headless snapshots, tone
// lengths from SDL's disk audio file) and the terminal under tmux (screens
// read with capture-pane, the terminal restored after SIGTERM).  They skip
// when the tools are missing or the program has no --host option yet.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/shell.h"
#include "../support/tmux_session.h"
#include "hosts/headless/headless.h"
#include "platform/machine.h"
#ifdef OBRAVIK_HAVE_SDL
#include "hosts/text_screen/text_render.h"
#endif

namespace fs = std::filesystem;

namespace {

using test_shell::have;
using test_shell::poll_until;
using test_shell::quote;
using test_shell::read_file;
using test_shell::run;
using test_shell::screen_lines;

fs::path fresh_dir(const std::string& name) {
    fs::path d = fs::path(OBRAVIK_TEST_TMP) / ("hosts-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// The headless snapshots of the title screen and of the result screen for P = 0.3.
bool headless_snapshots(const fs::path& dir) {
    int st = 0;
    run("cd " + quote(dir.string()) + " && ASAN_OPTIONS=detect_leaks=0 " + quote(OBRAVIK_BINARY) +
            " --host headless --keys 'Enter S Ctrl+Bksp \"0.3\" Enter' --snapshot snap >/dev/null 2>&1",
        &st);
    return fs::exists(dir / "snap" / "000.txt");
}

// ---------------------------------------------------------------- terminal under tmux

class TerminalSmoke : public TmuxSession {
  protected:
    void SetUp() override {
        if (!open_session("tmux")) return;
        write_run_script("TERM=xterm-256color COLORTERM=", "", "stty -a > stty.txt\n");
    }
    bool start(int cols = 80, int rows = 25) { return start_script(cols, rows, false); }
    void keys(const std::string& args) { tmux("send-keys " + args); }
    // The program shows text and waits for a key (it empties the type-ahead
    // buffer before it waits, so a key sent earlier could be lost): the
    // terminal host marks each wait for a key in the file "waits".
    bool wait_for(const std::string& text, double seconds = 10) {
        return poll_until([&] { return screen().find(text) != std::string::npos && program_waits(); },
                          seconds);
    }
    // Text of the terminal's own (the shell's), whatever the program does.
    bool wait_for_text(const std::string& text, double seconds = 10) {
        return poll_until([&] { return screen().find(text) != std::string::npos; }, seconds);
    }
};

TEST_F(TerminalSmoke, ScreensKeysAndRestoreAfterSigterm) {
    ASSERT_TRUE(headless_snapshots(dir_));
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    // The title screen as the headless host sees it.
    EXPECT_EQ(screen_lines(screen()), screen_lines(read_file(dir_ / "snap" / "000.txt")));

    keys("Enter");
    ASSERT_TRUE(wait_for("Informacje")) << screen();
    EXPECT_NE(screen().find("Koniec"), std::string::npos);
    keys("S");
    ASSERT_TRUE(wait_for("Podaj wartosc parametru")) << screen();
    keys("-H 08");  // Ctrl+Backspace blanks the field
    keys("-l 0.3");
    poll_until([&] { return screen().find("0.3") != std::string::npos; }, 5);
    EXPECT_NE(screen().find("0.3"), std::string::npos) << screen();
    keys("Enter");
    // Without a picture protocol the result screen is text where the program
    // wrote text (headline, panel, key boxes, tick labels) and braille dots
    // for the drawing.
    ASSERT_TRUE(wait_for("ZAKRESY")) << screen();
    std::string pic = screen();
    for (const char* text :
         {"OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA", "0.3000000", "Re_min  = -3.3333333",
          "Im_max  =", "KLAWISZE", "D - druk ekranu", "N - nowe dane", "Esc - koniec obl."})
        EXPECT_NE(pic.find(text), std::string::npos) << text << "\n" << pic;
    int braille = 0;
    for (std::size_t i = 0; i + 2 < pic.size(); ++i)
        braille += static_cast<unsigned char>(pic[i]) == 0xE2 &&
                   (static_cast<unsigned char>(pic[i + 1]) & 0xFC) == 0xA0;
    EXPECT_GT(braille, 300) << pic;
    keys("Escape");
    ASSERT_TRUE(wait_for("Informacje")) << screen();

    // SIGTERM gives the terminal back: canonical mode and echo are on again.
    std::string pid = read_file(dir_ / "pid");
    ASSERT_FALSE(pid.empty());
    run("kill -TERM " + pid);
    ASSERT_TRUE(poll_until(
        [&] { return fs::exists(dir_ / "stty.txt") && fs::file_size(dir_ / "stty.txt") > 0; }, 10));
    std::string stty = read_file(dir_ / "stty.txt");
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_EQ(read_file(dir_ / "status"), "143\n");  // ended by the signal itself
}

TEST_F(TerminalSmoke, TooSmallTerminalSaysSo) {
    int st = 0;
    run("tmux -L " + socket_ + " -f /dev/null new-session -d -x 60 -y 20 'sleep 0.5; exec " +
            (dir_ / "run.sh").string() + "'",
        &st);
    ASSERT_EQ(st, 0);
    fs::path out = dir_ / "out.bin";
    run("tmux -L " + socket_ + " pipe-pane -o " + quote("cat >> " + quote(out.string())));
    // tmux does not grow on request: the message stays, in the program's language.
    ASSERT_TRUE(wait_for("Potrzeba co najmniej 80x24 znakow, jest 60x20.")) << screen();
    // It asked the terminal to grow to 80x25 first.
    EXPECT_NE(read_file(out).find("\x1b[8;25;80t"), std::string::npos);
    EXPECT_NE(screen().find("Okno terminala jest za male."), std::string::npos) << screen();
    run("tmux -L " + socket_ + " resize-window -x 79 -y 24");
    ASSERT_TRUE(wait_for("Potrzeba co najmniej 80x24 znakow, jest 79x24.")) << screen();
    run("tmux -L " + socket_ + " resize-window -x 80 -y 25");
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    keys("Escape");  // Esc on the title screen ends the program
    ASSERT_TRUE(
        poll_until([&] { return fs::exists(dir_ / "status") && fs::file_size(dir_ / "status") > 0; }, 10));
    EXPECT_EQ(read_file(dir_ / "status"), "0\n");
}

// The console bell and the beeps reach the user as the terminal's bell
// (BEL), also over SSH; a rejected P rings it.
TEST_F(TerminalSmoke, BellRingsInTheTerminal) {
    ASSERT_TRUE(start());
    fs::path out = dir_ / "out.bin";
    run("tmux -L " + socket_ + " pipe-pane -o " + quote("cat >> " + quote(out.string())));
    ASSERT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for("Informacje")) << screen();
    keys("S");
    ASSERT_TRUE(wait_for("Podaj wartosc parametru")) << screen();
    keys("-H 08");
    keys("-l 1,5");
    ASSERT_TRUE(wait_for("1,5")) << screen();
    auto bells = [&] {
        std::string o = read_file(out);
        return std::count(o.begin(), o.end(), '\a');
    };
    const auto before = bells();
    keys("Enter");  // not a number: one bell, the field stays open
    EXPECT_TRUE(poll_until([&] { return bells() > before; }, 5)) << before;
    EXPECT_NE(screen().find("1,5"), std::string::npos) << screen();
}

// Where the terminal has a row below the screen, a status line there names
// the files the virtual printer kept.
TEST_F(TerminalSmoke, StatusLineNamesThePrintout) {
    ASSERT_TRUE(start(80, 26));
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
    ASSERT_TRUE(wait_for("Wydruk zapisany w plikach obravik-print-000.prn i obravik-print-000.png"))
        << screen();
    std::vector<std::string> rows = screen_lines(screen());
    ASSERT_EQ(rows.size(), 26u) << screen();
    EXPECT_NE(rows[25].find("Wydruk zapisany"), std::string::npos) << rows[25];
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-000.png"));
    // The picture keeps to the rows above it.
    EXPECT_NE(screen().find("ZAKRESY"), std::string::npos) << screen();
}

// The printer-fault dialog on the graphics screen is readable text too.
TEST_F(TerminalSmoke, PrinterFaultDialogIsText) {
    std::ofstream s(dir_ / "fault.sh");
    s << "#!/bin/sh\ncd " << quote(dir_.string())
      << "\nexec env ASAN_OPTIONS=detect_leaks=0 TERM=xterm-256color " << quote(OBRAVIK_BINARY)
      << " --host terminal --printer " << quote((dir_ / "no-such-dir" / "out.prn").string()) << "\n";
    s.close();
    fs::permissions(dir_ / "fault.sh", fs::perms::owner_all);
    int st = 0;
    run("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 " +
            quote((dir_ / "fault.sh").string()),
        &st);
    ASSERT_EQ(st, 0);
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
    ASSERT_TRUE(wait_for("AWARIA DRUKARKI ?")) << screen();
    // The result screen's texts around it stay readable.
    EXPECT_NE(screen().find("OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA"), std::string::npos) << screen();
}

// A terminal without cursor control gets no escape sequences: asked for, the
// terminal host refuses it; by default, the program says there is no host.
TEST_F(TerminalSmoke, DumbTerminalIsRefused) {
    std::ofstream s(dir_ / "dumb.sh");
    s << "#!/bin/sh\ncd " << quote(dir_.string())
      << "\nexport TERM=dumb ASAN_OPTIONS=detect_leaks=0\nunset DISPLAY WAYLAND_DISPLAY\n"
      << quote(OBRAVIK_BINARY) << " --host terminal 2>asked.txt; echo $? > asked-status\n"
      << quote(OBRAVIK_BINARY) << " 2>default.txt; echo $? > default-status\nsleep 60\n";
    s.close();
    fs::permissions(dir_ / "dumb.sh", fs::perms::owner_all);
    fs::path out = dir_ / "out.bin";
    int st = 0;
    // The pane's output is recorded from before the script starts.
    run("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 'sleep 0.5; exec " +
            (dir_ / "dumb.sh").string() + "'",
        &st);
    ASSERT_EQ(st, 0);
    run("tmux -L " + socket_ + " pipe-pane -o " + quote("cat >> " + quote(out.string())));
    ASSERT_TRUE(poll_until(
        [&] { return fs::exists(dir_ / "default-status") && fs::file_size(dir_ / "default-status") > 0; },
        10));
    EXPECT_EQ(read_file(dir_ / "asked-status"), "2\n");
    EXPECT_NE(read_file(dir_ / "asked.txt").find("TERM=dumb"), std::string::npos)
        << read_file(dir_ / "asked.txt");
    EXPECT_EQ(read_file(dir_ / "default-status"), "2\n");
    EXPECT_NE(read_file(dir_ / "default.txt").find("(terminal (TERM=dumb) nie umie ustawic kursora"),
              std::string::npos)
        << read_file(dir_ / "default.txt");
    EXPECT_EQ(read_file(out).find('\x1b'), std::string::npos);
}

// ---------------------------------------------------------------- job control under a shell

// The program in a job-control shell inside tmux: stopped with SIGTSTP it
// gives the terminal back (cooked mode, cursor visible, normal screen), and
// brought back with fg it takes it again and draws its whole screen, in every
// state it can be stopped in.
class TerminalJobControl : public TerminalSmoke {
  protected:
    bool start_shell() {
        std::ofstream s(dir_ / "shell.sh");
        s << "#!/bin/sh\ncd " << quote(dir_.string()) << "\n"
          << "exec env -i PATH=\"$PATH\" HOME=" << quote(dir_.string())
          << " HISTFILE=/dev/null TERM=xterm-256color PS1='shell$ ' bash --norc --noprofile -i\n";
        s.close();
        fs::permissions(dir_ / "shell.sh", fs::perms::owner_all);
        int st = 0;
        run("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 " +
                quote((dir_ / "shell.sh").string()),
            &st);
        if (st != 0 || !wait_for_text("shell$")) return false;
        keys(quote("sh -c 'echo $$ > pid; exec env ASAN_OPTIONS=detect_leaks=0 OBRAVIK_TEST_WAIT_MARK=" +
                   (dir_ / "waits").string() + " " + std::string(OBRAVIK_BINARY) + " --host terminal'") +
             " Enter");
        return wait_for("PROGRAM OBRAVIK");
    }
    std::string pane(const std::string& what) {
        std::string v = run("tmux -L " + socket_ + " display -p " + quote(what));
        while (!v.empty() && v.back() == '\n') v.pop_back();
        return v;
    }
    // Stops the program, checks the terminal as the shell has it, brings the
    // program back and waits for want on its screen.
    void stop_and_continue(const std::string& state, const std::string& want) {
        SCOPED_TRACE(state);
        std::string pid = read_file(dir_ / "pid");
        while (!pid.empty() && pid.back() == '\n') pid.pop_back();
        ASSERT_FALSE(pid.empty());
        run("kill -TSTP " + pid);
        ASSERT_TRUE(wait_for_text("Stopped")) << screen();
        EXPECT_EQ(pane("#{alternate_on}"), "0");
        EXPECT_EQ(pane("#{cursor_flag}"), "1");
        fs::path stty = dir_ / ("stty-" + state + ".txt");
        keys(quote("stty -a > " + stty.filename().string()) + " Enter");
        ASSERT_TRUE(poll_until([&] { return fs::exists(stty) && fs::file_size(stty) > 0; }, 10));
        std::string modes = read_file(stty);
        EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
        EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
        EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
        keys("fg Enter");
        ASSERT_TRUE(wait_for(want)) << screen();
        EXPECT_EQ(pane("#{alternate_on}"), "1");
        EXPECT_EQ(screen().find("shell$"), std::string::npos) << screen();
    }
};

TEST_F(TerminalJobControl, StopAndContinueInEveryState) {
    ASSERT_TRUE(start_shell()) << screen();
    stop_and_continue("title", "PROGRAM OBRAVIK");
    keys("Enter");
    ASSERT_TRUE(wait_for("Informacje")) << screen();
    stop_and_continue("menu", "Oferta programu OBRAVIK");
    {
        // Continued in the background it cannot take the terminal (it
        // stops again on terminal output) and takes it once in the foreground.
        std::string pid = read_file(dir_ / "pid");
        while (!pid.empty() && pid.back() == '\n') pid.pop_back();
        run("kill -TSTP " + pid);
        ASSERT_TRUE(poll_until([&] { return pane("#{alternate_on}") == "0"; }, 10));
        keys(quote("clear; bg; sleep 1; jobs") + " Enter");
        ASSERT_TRUE(wait_for_text("Stopped")) << screen();  // after the clear: stopped again
        keys("fg Enter");
        ASSERT_TRUE(wait_for("Oferta programu OBRAVIK")) << screen();
        EXPECT_EQ(pane("#{alternate_on}"), "1");
    }
    keys("I");
    ASSERT_TRUE(wait_for("RODZINA METOD")) << screen();
    stop_and_continue("help", "RODZINA METOD");
    keys("Escape");
    ASSERT_TRUE(wait_for("Oferta programu OBRAVIK")) << screen();
    keys("S");
    ASSERT_TRUE(wait_for("Podaj wartosc parametru")) << screen();
    stop_and_continue("form", "Podaj wartosc parametru");
    keys("-H 08");
    keys("-l 0.1");
    keys("Enter");
    ASSERT_TRUE(wait_for("ZAKRESY")) << screen();
    stop_and_continue("graphics", "ZAKRESY");
    // Printing to the virtual printer, stopped while the printout goes out.
    keys("D");
    stop_and_continue("printing", "ZAKRESY");
    keys("Escape");
    ASSERT_TRUE(wait_for("Oferta programu OBRAVIK")) << screen();
}

// ---------------------------------------------------------------- window under Xvfb

#ifdef OBRAVIK_HAVE_SDL

struct Rgb {
    int w = 0, h = 0;
    std::string px;  // w*h*3
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(px.data()) + (static_cast<std::size_t>(y) * w + x) * 3;
    }
};

Rgb load_rgb(const fs::path& png) {
    Rgb r;
    std::string size = run("identify -format '%w %h' " + quote(png.string()) + " 2>/dev/null");
    if (std::sscanf(size.c_str(), "%d %d", &r.w, &r.h) != 2) return r;
    r.px = run("convert " + quote(png.string()) + " -depth 8 rgb:- 2>/dev/null");
    if (r.px.size() != static_cast<std::size_t>(r.w) * r.h * 3) r.w = r.h = 0;
    return r;
}

// The text screen of a headless snapshot back in the machine.
bool load_text_snapshot(const fs::path& txt, const fs::path& attr, Machine& m) {
    std::vector<std::string> t = screen_lines(read_file(txt));
    std::stringstream a(read_file(attr));
    std::string line;
    for (int r = 0; r < 25; ++r) {
        if (!std::getline(a, line) || line.size() < 160) return false;
        std::string text = r < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(r)] : "";
        std::size_t i = 0;
        for (int c = 0; c < 80; ++c) {
            char32_t u = ' ';
            if (i < text.size()) {
                unsigned char b = static_cast<unsigned char>(text[i]);
                int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
                u = more == 0 ? b : b & (0x3F >> more);
                for (int k = 1; k <= more && i + static_cast<std::size_t>(k) < text.size(); ++k)
                    u = (u << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
                i += static_cast<std::size_t>(more) + 1;
            }
            int code = ' ';
            for (int k = 0; k < 256; ++k)
                if (cp437_unicode[k] == u && k != 0) {
                    code = k;
                    break;
                }
            std::size_t o = static_cast<std::size_t>(r * 80 + c) * 2;
            m.text[o] = static_cast<uint8_t>(code);
            m.text[o + 1] =
                static_cast<uint8_t>(std::stoi(line.substr(static_cast<std::size_t>(c) * 2, 2), nullptr, 16));
        }
    }
    return true;
}

// The picture's place in a window screenshot, as the window host logs it
// with each frame ("f MICROSECONDS X Y W H").
Rgb picture_of(const Rgb& window, const std::string& frame_line) {
    Rgb r;
    double us = 0;
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(frame_line.c_str(), "f %lf %d %d %d %d", &us, &x, &y, &w, &h) != 5 || w <= 0 || h <= 0 ||
        x < 0 || y < 0 || x + w > window.w || y + h > window.h)
        return r;
    r.w = w;
    r.h = h;
    for (int j = 0; j < h; ++j)
        r.px.append(window.px, (static_cast<std::size_t>(y + j) * window.w + x) * 3,
                    static_cast<std::size_t>(w) * 3);
    return r;
}

// Mean colour of a block of a picture.
void block_mean(const Rgb& img, int x0, int y0, int x1, int y1, double out[3]) {
    double s[3] = {0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = img.at(x, y);
            for (int k = 0; k < 3; ++k) s[k] += p[k];
            ++n;
        }
    for (int k = 0; k < 3; ++k) out[k] = n ? s[k] / n : 0;
}

// How many blocks of a gx x gy grid differ in mean colour by more than tol.
int differing_blocks(const Rgb& a, const Rgb& b, int gx, int gy, double tol, std::string& where) {
    int bad = 0;
    for (int j = 0; j < gy; ++j)
        for (int i = 0; i < gx; ++i) {
            double ma[3], mb[3];
            block_mean(a, i * a.w / gx, j * a.h / gy, (i + 1) * a.w / gx, (j + 1) * a.h / gy, ma);
            block_mean(b, i * b.w / gx, j * b.h / gy, (i + 1) * b.w / gx, (j + 1) * b.h / gy, mb);
            for (int k = 0; k < 3; ++k)
                if (std::abs(ma[k] - mb[k]) > tol) {
                    if (bad < 5) where += " (" + std::to_string(i) + "," + std::to_string(j) + ")";
                    ++bad;
                    break;
                }
        }
    return bad;
}

TEST(WindowSmoke, ScreensKeysScreenshotAndToneLengths) {
    for (const char* tool : {"xvfb-run", "xdotool", "import", "convert", "identify", "xprop"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    fs::path dir = fresh_dir("xvfb");
    ASSERT_TRUE(headless_snapshots(dir));

    // Everything inside the X server's life: start, wait for each screen by
    // its colours, type, take window screenshots, end with SIGTERM (as a
    // window manager's close does through SDL's quit event).
    std::ofstream s(dir / "run.sh");
    s << R"SH(#!/bin/sh
cd "$1"
export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1/audio.raw" ASAN_OPTIONS=detect_leaks=0
export OBRAVIK_BENCH_FRAME_LOG="$1/frames.txt"
"$2" --host sdl 2>err.txt &
P=$!
W=$(timeout 15 xdotool search --sync --name '^OBRAVIK$' | head -1)
[ -n "$W" ] || { echo nowindow; kill $P; exit 1; }
# a pixel of the picture (x, y from its top-left corner in the window)
pixel() { set -- $1 $2 $(tail -n 1 frames.txt | awk '{print $3, $4}'); import -window "$W" cur.png 2>/dev/null && convert cur.png -format "%[pixel:p{$(($1 + ${3:-0})),$(($2 + ${4:-0}))}]" info: 2>/dev/null; }
waitpx() { i=0; while [ $i -lt 60 ]; do [ "$(pixel $1 $2)" = "$3" ] && return 0; sleep 0.1; i=$((i+1)); done; echo "timeout $3"; return 1; }
waitnot() { i=0; while [ $i -lt 60 ]; do [ "$(pixel $1 $2)" != "$3" ] && return 0; sleep 0.1; i=$((i+1)); done; echo "timeout not $3"; return 1; }
# the title screen: brown background in the top-left cell
waitpx 5 5 'srgb(170,85,0)' && sleep 0.3 && import -window "$W" title.png && tail -n 1 frames.txt > title-place.txt
xdotool key --window "$W" Return
waitnot 5 5 'srgb(170,85,0)'
sleep 0.4
xdotool key --window "$W" s
sleep 0.6
xdotool key --window "$W" ctrl+BackSpace
xdotool type --window "$W" 0.3
xdotool key --window "$W" Return
# the result screen: black around its frame
waitpx 3 3 'srgb(0,0,0)' && sleep 0.5 && import -window "$W" result.png && tail -n 1 frames.txt > result-place.txt
xdotool key --window "$W" F12
i=0; while [ $i -lt 50 ] && [ ! -s obravik-screen-000.png ]; do sleep 0.1; i=$((i+1)); done
xdotool getwindowname "$W" > title-screen.txt
# the virtual printer: its files take the next number, and the title names them
xdotool key --window "$W" d
i=0; while [ $i -lt 100 ] && [ ! -s obravik-print-001.png ]; do sleep 0.1; i=$((i+1)); done
sleep 0.3
xdotool getwindowname "$W" > title-print.txt
xprop -id "$W" _NET_WM_ICON WM_NORMAL_HINTS > hints.txt 2>&1
kill -TERM $P
wait $P
echo "exit $?"
)SH";
    s.close();
    fs::permissions(dir / "run.sh", fs::perms::owner_all);
    std::string out =
        run("timeout 90 xvfb-run -a -s '-screen 0 1280x1024x24' " + quote((dir / "run.sh").string()) + " " +
            quote(dir.string()) + " " + quote(OBRAVIK_BINARY) + " 2>&1");
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out << read_file(dir / "err.txt");

    // The title screen: every text cell has the colours of the headless
    // snapshot; the picture is about 4:3 and fills most of the window.
    Rgb title = picture_of(load_rgb(dir / "title.png"), read_file(dir / "title-place.txt"));
    ASSERT_GT(title.w, 0) << out;
    EXPECT_NEAR(title.w * 3.0 / (title.h * 4.0), 1.0, 0.2) << title.w << "x" << title.h;
    reset_machine();
    Machine& m = machine();
    ASSERT_TRUE(load_text_snapshot(dir / "snap" / "000.txt", dir / "snap" / "000.attr", m));
    m.cursor_start = 0x20;
    IndexedImage want = render_text_screen(m, true);
    Rgb expected;
    expected.w = want.width;
    expected.h = want.height;
    for (uint8_t i : want.pixels) {
        uint32_t c = want.palette[i];
        expected.px += static_cast<char>(c >> 16);
        expected.px += static_cast<char>(c >> 8);
        expected.px += static_cast<char>(c);
    }
    std::string where;
    EXPECT_LE(differing_blocks(title, expected, 80, 25, 24, where), 1)
        << "cells" << where;  // the cursor, if shown

    // The result screen: the picture stretched to 4:3 matches the headless one block by block.
    Rgb result = picture_of(load_rgb(dir / "result.png"), read_file(dir / "result-place.txt"));
    Rgb graphics;
    for (const char* n : {"007.png", "006.png", "005.png", "004.png", "003.png"})
        if (fs::exists(dir / "snap" / n)) {
            graphics = load_rgb(dir / "snap" / n);
            break;
        }
    ASSERT_GT(result.w, 0) << out;
    ASSERT_GT(graphics.w, 0);
    where.clear();
    EXPECT_LE(differing_blocks(result, graphics, 64, 35, 40, where), 3) << "blocks" << where;

    // The title bar tells what F12 and the virtual printer saved; the two
    // share one numbering.
    EXPECT_EQ(read_file(dir / "title-screen.txt"),
              "OBRAVIK - Ekran zapisany w pliku obravik-screen-000.png\n");
    EXPECT_EQ(read_file(dir / "title-print.txt"),
              "OBRAVIK - Wydruk zapisany w plikach obravik-print-001.prn i obravik-print-001.png\n");
    EXPECT_FALSE(fs::exists(dir / "obravik-print-000.prn"));
    // The window has the desktop entry's icon and a minimum size at which the font is readable.
    std::string hints = read_file(dir / "hints.txt");
    EXPECT_NE(hints.find("Icon (48 x 48)"), std::string::npos) << hints;
    EXPECT_NE(hints.find("minimum size: 640 by 480"), std::string::npos) << hints;

    // F12 saved the screen itself, pixel for pixel.
    Rgb saved = load_rgb(dir / "obravik-screen-000.png");
    ASSERT_EQ(saved.w, graphics.w);
    ASSERT_EQ(saved.h, graphics.h);
    EXPECT_TRUE(saved.px == graphics.px);

    // Tones: every wait for a key is announced by 70 ms tones; the disk audio
    // file (16-bit mono, 44.1 kHz) holds them with their exact lengths.
    std::string audio = read_file(dir / "audio.raw");
    const auto* smp = reinterpret_cast<const int16_t*>(audio.data());
    std::size_t n = audio.size() / 2, run_start = 0;
    std::vector<std::size_t> runs;
    bool in = false;
    for (std::size_t i = 0; i <= n; ++i) {
        bool sounding = i < n && smp[i] != 0;
        if (sounding && !in) run_start = i;
        if (!sounding && in) runs.push_back(i - run_start);
        in = sounding;
    }
    ASSERT_GE(runs.size(), 2u) << audio.size();
    for (std::size_t len : runs) EXPECT_EQ(len % 3087, 0u) << len;  // 70 ms = 3087 samples
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

#endif

}  // namespace
