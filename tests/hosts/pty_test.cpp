// The terminal host in a terminal of our own (a pseudo-terminal whose other
// end this test plays): what it asks, what it does with the answers of a
// terminal with sixel graphics, and a terminal that grows when asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

class FakeTerminal {
  public:
    FakeTerminal(int cols, int rows, int cell_w, int cell_h) {
        struct winsize ws {};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_xpixel = static_cast<unsigned short>(cols * cell_w);
        ws.ws_ypixel = static_cast<unsigned short>(rows * cell_h);
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            unsetenv("OBRAVIK_TERMINAL_GRAPHICS");
            unsetenv("COLORTERM");
            unsetenv("DISPLAY");
            execl(OBRAVIK_BINARY, OBRAVIK_BINARY, "--host", "terminal", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~FakeTerminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Waits for the program to end: its wait status, -1 when it has not.
    int wait_end(double seconds) {
        auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < until) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                read_until([](const std::string&) { return false; }, 0.05);
                return st;
            }
            read_until([](const std::string&) { return false; }, 0.02);
        }
        return -1;
    }
    // The settings of the terminal as the program left them.
    bool settings(struct termios& t) const { return tcgetattr(master_, &t) == 0; }
    // Reads what the program writes until done(output) or the time is up;
    // answer is called on every new piece and may write replies.
    bool read_until(const std::function<bool(const std::string&)>& done, double seconds) {
        auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done(out_)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            struct pollfd p {
                master_, POLLIN, 0
            };
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[65536];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return false;
            out_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    bool saw(const std::string& s, std::size_t from = 0) {
        return read_until([&](const std::string& o) { return o.find(s, from) != std::string::npos; }, 10);
    }
    // The entry field is open: the cursor shown after from (only changed
    // cells are written, so the form's texts need not come whole).
    bool field_open(std::size_t from) { return saw("\x1b[?25h", from); }
    // Types s once the program has had time to reach its wait (it empties
    // the type-ahead buffer before it waits).
    void type(const std::string& s) {
        read_until([](const std::string&) { return false; }, 0.3);
        (void)!write(master_, s.data(), s.size());
    }
    void resize(int cols, int rows) {
        struct winsize ws {};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    std::string& output() { return out_; }

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::string out_;
};

// The raster attributes of the first sixel picture after from: width and height.
bool sixel_size(const std::string& out, std::size_t from, int& w, int& h) {
    std::size_t dcs = out.find("\x1bP", from);
    if (dcs == std::string::npos) return false;
    std::size_t q = out.find('q', dcs);
    if (q == std::string::npos || out.compare(q + 1, 1, "\"") != 0) return false;
    int pan = 0, pad = 0;
    return std::sscanf(out.c_str() + q + 2, "%d;%d;%d;%d", &pan, &pad, &w, &h) == 4;
}

// Through the form to the result screen for P = 0.3.
void to_result(FakeTerminal& t) {
    ASSERT_TRUE(t.saw("PROGRAM OBRAVIK"));
    t.type("\r");
    ASSERT_TRUE(t.saw("Informacje"));
    std::size_t from = t.output().size();
    t.type("S");
    ASSERT_TRUE(t.field_open(from));
    t.type("\x08");  // Ctrl+Backspace blanks the field
    t.type("0.3\r");
}

// An xterm with sixel graphics that takes pictures up to the size it
// answers; without an answer the picture keeps to xterm's default 1000x1000.
TEST(TerminalPty, SixelPictureKeepsWithinTheLargestGraphic) {
    if (access((std::string(OBRAVIK_BINARY).substr(0, std::string(OBRAVIK_BINARY).rfind('/')) +
                "/obravik-sixel.so")
                   .c_str(),
               F_OK) != 0)
        GTEST_SKIP() << "the sixel module is not built";
    struct Case {
        const char* reply;
        int max_w, max_h;
    } cases[] = {
        {"\x1b[?2;0;800;600S", 800, 600},
        {"", 1000, 1000},
        {"\x1b[?2;0;4096;4096S", 4096, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_w);
        FakeTerminal t(200, 60, 10, 20);  // 2000 x 1200 pixels
        ASSERT_TRUE(t.started());
        // It asks for the largest graphic before the device attributes.
        ASSERT_TRUE(t.saw("\x1b[c"));
        EXPECT_NE(t.output().find("\x1b[?2;1;0S"), std::string::npos);
        t.type(std::string(c.reply) + "\x1b[?62;4;22c");
        to_result(t);
        const std::size_t from = t.output().size();
        int w = 0, h = 0;
        ASSERT_TRUE(t.read_until(
            [&](const std::string& o) {
                return sixel_size(o, from, w, h) &&
                       o.find("\x1b\\", o.find("\x1bP", from)) != std::string::npos;
            },
            20));
        EXPECT_LE(w, c.max_w);
        EXPECT_LE(h, c.max_h);
        EXPECT_NEAR(w * 3.0 / 4.0, h, 6.0) << w << "x" << h;  // 4:3
        // The cells limit it too: 59 rows of 20 pixels (the last row stays free).
        EXPECT_LE(h, 59 * 20);
        if (c.max_w <= 1000) {
            EXPECT_EQ(w, c.max_w == 800 ? 800 : 1000);
        }
    }
}

// An 80x24 terminal that honours the request to grow gets the program's
// screens without the message.
TEST(TerminalPty, SmallTerminalThatGrowsWhenAsked) {
    FakeTerminal t(80, 24, 8, 16);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.saw("\x1b[c"));
    t.type("\x1b[?62;22c");
    ASSERT_TRUE(t.saw("\x1b[8;25;80t"));
    t.resize(80, 25);
    ASSERT_TRUE(t.saw("PROGRAM OBRAVIK"));
    EXPECT_EQ(t.output().find("za male"), std::string::npos);
}

// The bell of a rejected P reaches the terminal as BEL.
TEST(TerminalPty, RejectedValueRingsTheBell) {
    FakeTerminal t(80, 25, 8, 16);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.saw("\x1b[c"));
    t.type("\x1b[?62;22c");
    ASSERT_TRUE(t.saw("PROGRAM OBRAVIK"));
    t.type("\r");
    ASSERT_TRUE(t.saw("Informacje"));
    std::size_t open = t.output().size();
    t.type("S");
    ASSERT_TRUE(t.field_open(open));
    t.type("\x08");
    t.type("1e12");
    t.read_until([](const std::string&) { return false; }, 0.3);
    const std::size_t from = t.output().size();
    t.type("\r");  // too large for the field: five beeps and a message
    auto bells = [&] {
        const std::string& o = t.output();
        return std::count(o.begin() + static_cast<std::ptrdiff_t>(from), o.end(), '\a');
    };
    t.read_until([&](const std::string&) { return bells() >= 5; }, 5);
    EXPECT_GE(bells(), 5);
}

// The terminal as the user had it: canonical mode and echo, the normal
// screen, the title taken back from the title stack.
void expect_given_back(FakeTerminal& t, const std::string& why) {
    struct termios tio {};
    ASSERT_TRUE(t.settings(tio)) << why;
    EXPECT_TRUE(tio.c_lflag & ICANON) << why;
    EXPECT_TRUE(tio.c_lflag & ECHO) << why;
    const std::string& o = t.output();
    const std::size_t leave = o.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << why;
    EXPECT_NE(o.find("\x1b[23;0t", leave), std::string::npos) << why;
    EXPECT_GT(leave, o.rfind("\x1b[?1049h")) << why;
}

// Every signal whose default action ends the process gives the terminal
// back first, and the process still ends by that signal.
TEST(TerminalPty, EveryEndingSignalRestoresTheTerminal) {
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGTERM, SIGVTALRM, SIGXCPU}) {
        FakeTerminal t(80, 25, 8, 16);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.saw("\x1b[c"));
        t.type("\x1b[?62;22c");
        ASSERT_TRUE(t.saw("PROGRAM OBRAVIK")) << strsignal(sig);
        kill(t.pid(), sig);
        const int st = t.wait_end(10);
        ASSERT_NE(st, -1) << strsignal(sig);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << strsignal(sig) << " " << st;
        expect_given_back(t, strsignal(sig));
    }
}

// Too small to show the program: Esc, q and Ctrl+C end it, the terminal
// given back, and nothing else does.
TEST(TerminalPty, TooSmallTerminalEndsOnEscQOrCtrlC) {
    for (const char* key : {"\x1b", "q", "\x03"}) {
        FakeTerminal t(60, 20, 8, 16);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.saw("\x1b[c"));
        t.type("\x1b[?62;22c");
        ASSERT_TRUE(t.saw("za male"));
        t.type("\r");  // unseen keys are dropped: the program goes on
        EXPECT_EQ(t.wait_end(0.5), -1);
        t.type(key);
        const int st = t.wait_end(10);
        ASSERT_NE(st, -1) << key + (key[0] == 0x1b);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
        expect_given_back(t, key[0] == 'q' ? "q" : key[0] == 3 ? "Ctrl+C" : "Esc");
    }
}

}  // namespace
