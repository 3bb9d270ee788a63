// The program without its loadable modules, as a machine without SDL2 or the
// picture libraries, or a damaged install, has it: the window says which
// package to install, the terminal and the batch tasks work without them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/shell.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

using test_shell::poll_until;
using test_shell::quote;

// The installed module directories the program falls back to: a module
// there would stand in for the missing one.
bool installed_module(const std::string& file) {
    std::string list = OBRAVIK_MODULE_DIRS;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        std::string d = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!d.empty() && fs::exists(fs::path(d) / file)) return true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

fs::path built_module(const std::string& name) {
    return fs::path(OBRAVIK_BINARY).parent_path() / ("obravik-" + name + ".so");
}

// A copy of the program with its help and driver files and none of its modules.
fs::path bare_copy(const fs::path& dir) {
    fs::path bin = dir / "lib" / "obravik";
    fs::create_directories(bin);
    copy_program(bin);
    for (const auto& e : fs::directory_iterator(OBRAVIK_DATA_DIR))
        fs::copy_file(e.path(), bin / e.path().filename());
    return bin / "obravik";
}

}  // namespace

// --host sdl where the window module is missing, damaged or from another
// program: status 2 and one line that says what is wrong and what to install.
TEST(Modules, AWindowThatCannotLoadNamesThePackageToInstall) {
    if (installed_module("obravik-sdl.so"))
        GTEST_SKIP() << "an installed window module stands in for the missing one";
    struct Case {
        const char* what;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"missing", {"obravik-sdl.so is not installed", "looked in ", "install the Debian package obravik"}},
        {"damaged", {"obravik-sdl.so cannot load (", "reinstall the Debian package obravik"}},
        {"foreign", {"lacks its entry point obravik_sdl_host", "reinstall the Debian package obravik"}},
        {"without SDL2",
         {"needs a library that is not installed", "libSDL2-2.0.so.9",
          "install the Debian package libsdl2-2.0-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path d = fresh_dir(std::string("modules-window-") + std::to_string(&c - cases));
        fs::path program = bare_copy(d);
        fs::path module = program.parent_path() / "obravik-sdl.so";
        if (std::string(c.what) == "damaged") {
            std::ofstream(module) << "not a shared object\n";
        } else if (std::string(c.what) == "foreign") {
            // A real module, but one without the window's entry point.
            if (!fs::exists(built_module("chafa"))) continue;
            fs::copy_file(built_module("chafa"), module);
        } else if (std::string(c.what) == "without SDL2") {
            // The window module as a machine without SDL2 has it: the library it
            // needs (renamed in its dynamic section) is nowhere.
            if (!fs::exists(built_module("sdl"))) continue;
            std::string bytes = slurp(built_module("sdl"));
            std::size_t at = bytes.find("libSDL2-2.0.so.0");
            ASSERT_NE(at, std::string::npos);
            bytes[at + 15] = '9';
            std::ofstream(module, std::ios::binary) << bytes;
        }
        // A display is named, so the program gets as far as the module.
        RunResult r = run_binary(program.string(), {"--lang", "en", "--host", "sdl"}, d,
                                 {"DISPLAY=:99", "ASAN_OPTIONS=detect_leaks=0"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("obravik: cannot open a window: ", 0), 0u) << r.err;
        for (const auto& e : c.expected) EXPECT_NE(r.err.find(e), std::string::npos) << e << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The batch tasks need no module at all.
TEST(Modules, BatchTasksRunWithoutAnyModule) {
    fs::path d = fresh_dir("modules-batch");
    fs::path program = bare_copy(d);
    RunResult plot = run_binary(program.string(), {"--plot", "0.3", "--png", "p.png"}, d);
    EXPECT_EQ(plot.status, 0) << plot.err;
    EXPECT_EQ(slurp(d / "p.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    RunResult ranges = run_binary(program.string(), {"--ranges", "0.3"}, d);
    EXPECT_EQ(ranges.status, 0) << ranges.err;
    EXPECT_NE(ranges.out.find("Re_min"), std::string::npos) << ranges.out;
}

// The terminal host without the sixel and symbol modules: the result screen
// is reached and left again, whatever picture protocol is asked for, and no
// loader error reaches the screen.
TEST(Modules, TheTerminalWorksWithoutItsPictureModules) {
    if (test_shell::run("command -v tmux >/dev/null 2>&1; echo $?") != "0\n")
        GTEST_SKIP() << "tmux is not installed";
    if (installed_module("obravik-sixel.so") || installed_module("obravik-chafa.so"))
        GTEST_SKIP() << "installed picture modules stand in for the missing ones";
    for (const char* graphics : {"", "sixel", "symbols"}) {
        SCOPED_TRACE(std::string("OBRAVIK_TERMINAL_GRAPHICS=") + graphics);
        fs::path d = fresh_dir(std::string("modules-terminal-") + (*graphics ? graphics : "default"));
        fs::path program = bare_copy(d);
        std::string socket = "obravik-modules-" + std::to_string(getpid());
        {
            std::ofstream s(d / "run.sh");
            s << "#!/bin/sh\ncd " << quote(d.string()) << "\n"
              << "env ASAN_OPTIONS=detect_leaks=0 TERM=xterm-256color COLORTERM= "
                 "OBRAVIK_TEST_WAIT_MARK=waits "
              << "OBRAVIK_TERMINAL_GRAPHICS=" << graphics << " " << quote(program.string())
              << " --host terminal 2>err.txt\n"
              << "echo $? > status\nsleep 60\n";
        }
        fs::permissions(d / "run.sh", fs::perms::owner_all);
        auto tmux = [&](const std::string& args) {
            return test_shell::run("tmux -L " + socket + " " + args + " 2>/dev/null");
        };
        auto screen = [&] { return tmux("capture-pane -p"); };
        // The program waits for a key (the terminal host marks each wait in "waits").
        auto waits = [&] {
            std::string marks = slurp(d / "waits");
            return !marks.empty() && marks.back() == 'w';
        };
        auto wait_for = [&](const std::string& text) {
            return poll_until([&] { return screen().find(text) != std::string::npos && waits(); }, 10);
        };
        tmux("-f /dev/null new-session -d -x 80 -y 25 " + quote((d / "run.sh").string()));
        EXPECT_TRUE(wait_for("PROGRAM OBRAVIK")) << screen();
        tmux("send-keys Enter");
        EXPECT_TRUE(wait_for("Informacje")) << screen();
        tmux("send-keys S");
        EXPECT_TRUE(wait_for("Podaj wartosc parametru")) << screen();
        tmux("send-keys -H 08");  // Ctrl+Backspace blanks the field
        tmux("send-keys -l 0.3");
        tmux("send-keys Enter");
        EXPECT_TRUE(poll_until([&] { return screen().find("Podaj") == std::string::npos && waits(); }, 10))
            << screen();
        std::string result = screen();
        EXPECT_EQ(result.find("module"), std::string::npos) << result;
        EXPECT_EQ(result.find(".so"), std::string::npos) << result;
        tmux("send-keys Escape");
        EXPECT_TRUE(wait_for("Informacje")) << screen();
        tmux("send-keys Escape");
        EXPECT_TRUE(wait_for("Czy koniec")) << screen();
        tmux("send-keys T");
        EXPECT_TRUE(
            poll_until([&] { return fs::exists(d / "status") && fs::file_size(d / "status") > 0; }, 10))
            << screen();
        EXPECT_EQ(slurp(d / "status"), "0\n") << screen();
        EXPECT_EQ(slurp(d / "err.txt"), "");
        tmux("kill-server");
    }
}

// Where obravik is the batch front end, a run it cannot do itself goes to
// obravik-full with the same arguments; without obravik-full beside it, such
// a run says so in one line, and the batch tasks and the headless host still
// work.
TEST(Modules, TheBatchFrontEndHandsOtherRunsToTheFullExecutable) {
    if (!fs::exists(fs::path(OBRAVIK_BINARY).parent_path() / "obravik-full"))
        GTEST_SKIP() << "obravik is the full executable in this build";
    fs::path d = fresh_dir("modules-front");
    fs::path both = d / "both";
    fs::create_directories(both);
    fs::path program = copy_program(both);
    RunResult handed = run_binary(program.string(), {"--host", "sdl"}, d,
                                  {"DISPLAY=", "WAYLAND_DISPLAY=", "OBRAVIK_LANG=en"});
    EXPECT_EQ(handed.status, 2);
    EXPECT_EQ(handed.err,
              "obravik: cannot open a window: no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are "
              "not set)\n");

    fs::path alone = d / "alone";
    fs::create_directories(alone);
    fs::copy_file(OBRAVIK_BINARY, alone / "obravik");
    for (const auto& e : fs::directory_iterator(OBRAVIK_DATA_DIR))
        fs::copy_file(e.path(), alone / e.path().filename());
    const std::vector<std::string> need_full[] = {{"--host", "sdl"},
                                                  {"--host", "terminal"},
                                                  {"--figure", "0.25", "--svg", "f.svg"},
                                                  {"--plot", "0.1:0.2:3", "--gif", "a.gif"}};
    for (const auto& args : need_full) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        RunResult r = run_binary((alone / "obravik").string(), in_english(args), d, {"DISPLAY=:99"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("obravik: the window, the terminal, --gif and --figure are run by " +
                                  (alone / "obravik-full").string() + ", which cannot start (",
                              0),
                  0u)
            << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(d / "f.svg"));
    EXPECT_FALSE(fs::exists(d / "a.gif"));
    RunResult plot =
        run_binary((alone / "obravik").string(), {"--lang", "en", "--plot", "0.3", "--png", "p.png"}, d);
    EXPECT_EQ(plot.status, 0) << plot.err;
    EXPECT_EQ(slurp(d / "p.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    RunResult keys = run_binary((alone / "obravik").string(), {"--lang", "en", "--keys", "Esc"}, d);
    EXPECT_EQ(keys.status, 0) << keys.err;
}
