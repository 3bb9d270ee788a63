// The program in a tmux session of its own, for the tests of the terminal
// host: a folder and a server per test, the program started by a script in
// its pane, the pane read back, and everything ended (server, shells,
// program) before the folder goes.  The terminal host marks each wait for a
// key in the folder's file "waits" (OBRAVIK_TEST_WAIT_MARK, which the tmux
// server started here hands to every program in its panes).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell.h"

class TmuxSession : public ::testing::Test {
  protected:
    // A fresh folder OBRAVIK_TEST_TMP/hosts-NAME-PID and the socket's name;
    // false (the test skipped) without tmux.
    bool open_session(const std::string& name) {
        int st = 0;
        test_shell::run("command -v tmux >/dev/null 2>&1", &st);
        if (st != 0) {
            skip_without_tmux();
            return false;
        }
        dir_ = std::filesystem::path(OBRAVIK_TEST_TMP) / ("hosts-" + name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        socket_ = "obravik-" + name + "-" + std::to_string(getpid());
        setenv("OBRAVIK_TEST_WAIT_MARK", (dir_ / "waits").c_str(), 1);
        return true;
    }

    // dir_/run.sh: in the folder, the program with env (assignments put
    // before it) and options on the terminal host; its pid in "pid", its
    // exit status in "status", then after (more shell lines) and a pause
    // that keeps the pane open.
    void write_run_script(const std::string& env, const std::string& options = "",
                          const std::string& after = "") {
        using test_shell::quote;
        std::ofstream s(dir_ / "run.sh");
        s << "#!/bin/sh\ncd " << quote(dir_.string()) << "\n"
          << "sh -c 'echo $$ > pid; exec env ASAN_OPTIONS=detect_leaks=0 " << env << " "
          << quote(OBRAVIK_BINARY) << " --host terminal " << options << "'\n"
          << "echo $? > status\n"
          << after << "sleep 60\n";
        s.close();
        std::filesystem::permissions(dir_ / "run.sh", std::filesystem::perms::owner_all);
    }

    // A cols x rows session running command in its pane.
    bool start_command(int cols, int rows, const std::string& command) {
        int st = 0;
        test_shell::run("tmux -L " + socket_ + " -f /dev/null new-session -d -x " + std::to_string(cols) +
                            " -y " + std::to_string(rows) + " " + test_shell::quote(command),
                        &st);
        return st == 0;
    }
    // The session running run.sh; titled: the pane's title is "before"
    // when the program starts.
    bool start_script(int cols, int rows, bool titled) {
        const std::string script = test_shell::quote((dir_ / "run.sh").string());
        return start_command(cols, rows,
                             titled ? "printf '\\033]2;before\\033\\\\'; sleep 0.2; exec " + script : script);
    }

    std::string tmux(const std::string& args) {
        return test_shell::run("tmux -L " + socket_ + " " + args + " 2>/dev/null");
    }
    std::string screen() { return tmux("capture-pane -p"); }
    std::string title() {
        std::string t = tmux("display -p '#{pane_title}'");
        while (!t.empty() && t.back() == '\n') t.pop_back();
        return t;
    }
    std::string file(const std::string& name) { return test_shell::read_file(dir_ / name); }
    // The program waits for a key now (its last mark is a wait).
    bool program_waits() {
        const std::string marks = file("waits");
        return !marks.empty() && marks.back() == 'w';
    }
    // The program has ended: its exit status is written.
    bool ended(double seconds = 10) {
        return test_shell::poll_until(
            [&] {
                return std::filesystem::exists(dir_ / "status") &&
                       std::filesystem::file_size(dir_ / "status") > 0;
            },
            seconds);
    }

    void TearDown() override {
        if (!socket_.empty()) {
            // Every process of the session ends before its folder goes: the
            // server, the shells of its panes and the program (a shell that
            // gets SIGHUP may still write there).
            std::vector<pid_t> pids;
            std::stringstream list(tmux("list-panes -a -F '#{pid} #{pane_pid}'"));
            for (long p; list >> p;) pids.push_back(static_cast<pid_t>(p));
            if (long p = std::atol(file("pid").c_str()); p > 0) pids.push_back(static_cast<pid_t>(p));
            tmux("kill-server");
            for (pid_t p : pids) {
                if (!test_shell::poll_until([&] { return ::kill(p, 0) != 0; }, 10)) ::kill(p, SIGKILL);
                test_shell::poll_until([&] { return ::kill(p, 0) != 0; }, 5);
            }
        }
        if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::string socket_;

  private:
    static void skip_without_tmux() { GTEST_SKIP() << "tmux is not installed"; }
};
