// Helpers of the tests that drive the real program through a shell (tmux,
// Xvfb, copies of the program): a command's output and status, the tools
// there are, files and screens read back, quoting of our own paths, and
// waiting for a condition.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test_shell {

// Runs a shell command made of fixed text and our own paths; its output and exit status.
inline std::string run(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// A tool is on the PATH.
inline bool have(const std::string& tool) {
    int st = 0;
    run("command -v " + tool + " >/dev/null 2>&1", &st);
    return st == 0;
}

// The bytes of a file (empty when it cannot be read).
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The lines of a screen as text: blanks at their ends and empty lines at
// the end left out (a terminal's and a snapshot's rows read alike).
inline std::vector<std::string> screen_lines(const std::string& s) {
    std::vector<std::string> v;
    std::stringstream in(s);
    std::string l;
    while (std::getline(in, l)) {
        while (!l.empty() && l.back() == ' ') l.pop_back();
        v.push_back(l);
    }
    while (!v.empty() && v.back().empty()) v.pop_back();
    return v;
}

// s as one word of the shell.
inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Asks ok() every 50 ms until it holds or the time is up; its last answer.
template <class F>
bool poll_until(F ok, double seconds) {
    auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
        if (ok()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ok();
}

}  // namespace test_shell
