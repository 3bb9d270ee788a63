// The terminal host: the text screen as cells with the 16 PC colours and code
// page 437, the graphics screen as a picture, raw keys decoded into PC codes,
// tones through the sound interface it is given; the terminal restored on every way out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/crt.h"
#include "hosts/terminal/cells.h"
#include "hosts/terminal/keydecode.h"
#include "hosts/terminal/term_graphics.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/png.h"
#include "platform/runtime.h"

namespace {

constexpr int esc_timeout_ms = 50;
constexpr int query_timeout_ms = 400;
constexpr int blink_ms = 270;
constexpr int busy_present_ms = 40;

// ---------------------------------------------------------------- restore on every way out
//
// The bytes that give the terminal back and the saved settings live in
// static storage, so that a signal handler can restore with write(2) and
// tcsetattr alone.
char restore_bytes[256];
std::size_t restore_len = 0;
struct termios saved_termios;
volatile sig_atomic_t terminal_taken = 0;
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;

void restore_terminal_now() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    std::size_t done = 0;
    while (done < restore_len) {
        ssize_t n = write(STDOUT_FILENO, restore_bytes + done, restore_len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_termios);
}

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    restore_terminal_now();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered with its default action once this handler returns
    errno = saved_errno;
}

void on_winch(int) {
    int saved_errno = errno;
    resized = 1;
    if (wake_pipe[1] >= 0) {
        char c = 1;
        ssize_t r = write(wake_pipe[1], &c, 1);
        (void)r;
    }
    errno = saved_errno;
}

void at_exit_restore() { restore_terminal_now(); }

const int fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void install_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int s : fatal_signals) {
        struct sigaction sa{};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(s, &sa, nullptr);
    }
    struct sigaction sa{};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    std::atexit(at_exit_restore);
}

uint64_t now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

bool write_all(const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (errno == EAGAIN) {
                struct pollfd p{STDOUT_FILENO, POLLOUT, 0};
                poll(&p, 1, 100);
            }
            continue;
        }
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Colour from the terminal's name and its terminfo entry.
bool terminal_has_colour() {
    const char* t = std::getenv("TERM");
    std::string term = t ? t : "";
    if (term.empty() || term == "dumb" || term.rfind("vt", 0) == 0) return false;
    if (term.size() > 2 && (term.compare(term.size() - 2, 2, "-m") == 0 || term.find("-mono") != std::string::npos))
        return false;
    if (FILE* p = popen("tput colors 2>/dev/null", "r")) {
        char buf[32] = {0};
        bool got = std::fgets(buf, sizeof buf, p) != nullptr;
        pclose(p);
        if (got) {
            int n = std::atoi(buf);
            if (n > 0 && n < 8) return false;
            if (n < 0) return false;  // tput says: no colours
        }
    }
    return true;
}

bool truecolor_terminal() {
    const char* c = std::getenv("COLORTERM");
    return c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0);
}

class TerminalHost : public Host {
public:
    ~TerminalHost() override { restore(); }

    bool start(bool& colour, std::string& error) {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            error = "standard input and output are not a terminal";
            return false;
        }
        if (tcgetattr(STDIN_FILENO, &saved_termios) != 0) {
            error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
            return false;
        }
        colour = terminal_has_colour();
        depth_ = !colour ? ColourDepth::mono : truecolor_terminal() ? ColourDepth::truecolor : ColourDepth::ansi16;
        keys_.backspace_sends_del = saved_termios.c_cc[VERASE] != 0x08;

        if (pipe(wake_pipe) == 0) {
            fcntl(wake_pipe[0], F_SETFL, O_NONBLOCK);
            fcntl(wake_pipe[1], F_SETFL, O_NONBLOCK);
            fcntl(wake_pipe[0], F_SETFD, FD_CLOEXEC);
            fcntl(wake_pipe[1], F_SETFD, FD_CLOEXEC);
        }

        struct termios raw = saved_termios;
        raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        raw.c_cflag |= CS8;
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;

        // What gives the terminal back: kitty keyboard flags popped,
        // modifyOtherKeys off, colours, autowrap, cursor shape and cursor
        // back, the normal screen.
        std::string r = "\x1b[<u\x1b[>4;0m\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
        std::memcpy(restore_bytes, r.data(), r.size());
        restore_len = r.size();
        install_handlers();
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
            error = std::string("cannot set the terminal to raw mode: ") + std::strerror(errno);
            return false;
        }
        terminal_taken = 1;
        restored_ = false;
        write_all("\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J");
        query_terminal();
        write_all("\x1b[>4;2m\x1b[>1u");
        update_size();
        return true;
    }

    void present(const Machine& m) override { draw(m); }

    void pump(Machine& m, bool wait) override {
        if (restored_) return;
        read_input(m, 0);
        if (!wait) {
            if (now_ms() - last_draw_ >= busy_present_ms) draw(m);
            return;
        }
        while (m.keys.empty()) {
            draw(m);
            keep_tone();
            read_input(m, wait_timeout(m));
        }
    }

    void tone(int hz) override {
        if (audio_) audio_->tone(hz);
    }

    void sleep_ms(Machine& m, int ms) override {
        if (ms <= 0) return;
        m.clock_ms += static_cast<uint64_t>(ms);
        if (audio_) audio_->elapse(ms);
        const uint64_t deadline = now_ms() + static_cast<uint64_t>(ms);
        for (;;) {
            uint64_t now = now_ms();
            if (now >= deadline) break;
            if (restored_) {
                struct timespec ts{0, static_cast<long>(deadline - now) * 1000000L};
                nanosleep(&ts, nullptr);
                continue;
            }
            if (now - last_draw_ >= busy_present_ms) draw(m);
            read_input(m, static_cast<int>(std::min<uint64_t>(deadline - now, busy_present_ms)));
        }
    }

    void flush(Machine&) override {
        if (restored_) return;
        tcflush(STDIN_FILENO, TCIFLUSH);
        input_.clear();
    }

    void restore() override {
        if (restored_) return;
        restored_ = true;
        if (kitty_image_shown_) write_all("\x1b_Ga=d,q=2\x1b\\");
        restore_terminal_now();
        if (audio_) audio_->close();
    }

private:
    // ---------------------------------------------------------------- start-up queries

    // Asks what the terminal can show: the kitty graphics query, the cell
    // size and the primary device attributes, which every terminal answers
    // (and so ends the wait).  Never waits longer than the query timeout.
    void query_terminal() {
        const char* forced = std::getenv("OBRAVIK_TERMINAL_GRAPHICS");
        write_all("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c");
        std::string got;
        const uint64_t until = now_ms() + query_timeout_ms;
        bool da = false;
        while (!da) {
            uint64_t now = now_ms();
            if (now >= until) break;
            struct pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(until - now)) <= 0) continue;
            char buf[512];
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
            da = parse_replies(got);
        }
        parse_replies(got);
        input_ += leftover_;
        protocol_ = GraphicsProtocol::symbols;
        if (sixel_ && sixel_built_in()) protocol_ = GraphicsProtocol::sixel;
        else if (kitty_) protocol_ = GraphicsProtocol::kitty;
        if (forced) {
            std::string f = forced;
            if (f == "sixel" && sixel_built_in()) protocol_ = GraphicsProtocol::sixel;
            if (f == "kitty") protocol_ = GraphicsProtocol::kitty;
            if (f == "symbols") protocol_ = GraphicsProtocol::symbols;
        }
    }

    // Picks the replies out of what came back; the rest is typed input.
    // True once the device attributes have been seen.
    bool parse_replies(const std::string& got) {
        leftover_.clear();
        bool da = false;
        std::size_t i = 0;
        while (i < got.size()) {
            if (got.compare(i, 3, "\x1b_G") == 0) {
                std::size_t end = got.find("\x1b\\", i);
                if (end == std::string::npos) return false;
                std::string body = got.substr(i + 3, end - i - 3);
                if (body.find("i=31") != std::string::npos && body.find("OK") != std::string::npos) kitty_ = true;
                i = end + 2;
                continue;
            }
            if (got.compare(i, 2, "\x1b[") == 0) {
                std::size_t j = i + 2;
                while (j < got.size() && static_cast<unsigned char>(got[j]) >= 0x20 &&
                       static_cast<unsigned char>(got[j]) <= 0x3F)
                    ++j;
                if (j >= got.size()) return false;
                std::string params = got.substr(i + 2, j - i - 2);
                char f = got[j];
                if (f == 'c' && !params.empty() && params[0] == '?') {
                    // ?62;4;... : attribute 4 is sixel graphics
                    std::string list = params.substr(1) + ";";
                    std::size_t a = 0;
                    while (a < list.size()) {
                        std::size_t b = list.find(';', a);
                        if (list.substr(a, b - a) == "4") sixel_ = true;
                        a = b + 1;
                    }
                    da = true;
                    i = j + 1;
                    continue;
                }
                if (f == 't' && params.rfind("6;", 0) == 0) {
                    int h = 0, w = 0;
                    if (std::sscanf(params.c_str(), "6;%d;%d", &h, &w) == 2 && h > 0 && w > 0) {
                        cell_h_ = h;
                        cell_w_ = w;
                    }
                    i = j + 1;
                    continue;
                }
            }
            leftover_ += got[i];
            ++i;
        }
        return da;
    }

    // ---------------------------------------------------------------- size

    void update_size() {
        struct winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            geometry_.cols = ws.ws_col;
            geometry_.rows = ws.ws_row;
            if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
                geometry_.cell_w = ws.ws_xpixel / ws.ws_col;
                geometry_.cell_h = ws.ws_ypixel / ws.ws_row;
            } else {
                geometry_.cell_w = cell_w_;
                geometry_.cell_h = cell_h_;
            }
        }
        too_small_ = geometry_.cols < 80 || geometry_.rows < 25;
        invalidate();
    }

    void invalidate() {
        grid_.valid = false;
        picture_shown_ = false;
        message_shown_ = false;
        cleared_ = false;
    }

    // ---------------------------------------------------------------- output

    bool blink_phase() const { return (now_ms() / blink_ms) % 2 == 0; }

    void draw(const Machine& m) {
        if (restored_) return;
        if (resized) {
            resized = 0;
            update_size();
        }
        last_draw_ = now_ms();
        std::string out;
        if (too_small_) {
            if (!message_shown_) {
                if (kitty_image_shown_) out += "\x1b_Ga=d,q=2\x1b\\";
                kitty_image_shown_ = false;
                char msg[96];
                std::snprintf(msg, sizeof msg, "Terminal too small: 80x25 needed, have %dx%d", geometry_.cols,
                              geometry_.rows);
                int row = std::max(1, (geometry_.rows + 1) / 2);
                int col = std::max(1, (geometry_.cols - static_cast<int>(std::strlen(msg))) / 2 + 1);
                out += "\x1b[0m\x1b[2J\x1b[?25l\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H" + msg;
                message_shown_ = true;
                grid_.valid = false;
                picture_shown_ = false;
            }
            write_all(out);
            return;
        }
        if (m.g.active) {
            IndexedImage img = graphics_screen_image();
            if (!picture_shown_ || img.pixels != picture_.pixels || img.width != picture_.width ||
                img.palette != picture_.palette) {
                out += "\x1b[?25l";
                out += graphics_picture(img, protocol_, depth_, geometry_);
                kitty_image_shown_ = protocol_ == GraphicsProtocol::kitty;
                picture_ = std::move(img);
                picture_shown_ = true;
                grid_.valid = false;
                cursor_shown_ = false;
            }
            write_all(out);
            return;
        }
        if (picture_shown_ || !cleared_) {
            if (kitty_image_shown_) out += "\x1b_Ga=d,q=2\x1b\\";
            kitty_image_shown_ = false;
            out += "\x1b[0m\x1b[2J";
            picture_shown_ = false;
            cleared_ = true;
            grid_.valid = false;
        }
        std::string cells = render_cells(m.text.data(), m.video_mode, blink_phase(), grid_, depth_);
        // The hardware cursor: at its place with its shape while it is visible.
        bool visible = !(m.cursor_start & 0x20) && m.cursor_col < 80 && m.cursor_row < 25;
        int shape = (m.cursor_start & 0x1F) <= 2 ? 2 : 4;  // steady block or underline
        if (!cells.empty() || visible != cursor_shown_ || m.cursor_col != cursor_col_ || m.cursor_row != cursor_row_ ||
            shape != cursor_shape_) {
            out += "\x1b[?25l" + cells;
            if (visible) {
                out += "\x1b[" + std::to_string(shape) + " q";
                out += "\x1b[" + std::to_string(m.cursor_row + 1) + ";" + std::to_string(m.cursor_col + 1) + "H";
                out += "\x1b[?25h";
            }
            cursor_shown_ = visible;
            cursor_col_ = m.cursor_col;
            cursor_row_ = m.cursor_row;
            cursor_shape_ = shape;
        }
        if (!out.empty()) write_all(out);
    }

    int wait_timeout(const Machine& m) const {
        int t = 1000;
        bool blinks = false;
        if (!m.g.active)
            for (std::size_t o = 1; o < m.text.size(); o += 2)
                if (m.text[o] & 0x80) {
                    blinks = true;
                    break;
                }
        if (blinks) t = static_cast<int>(blink_ms - now_ms() % blink_ms) + 1;
        if (m.tone_hz) t = std::min(t, 20);
        return t;
    }

    void keep_tone() {
        if (audio_) audio_->keep_going();
    }

    // ---------------------------------------------------------------- input

    // Waits up to timeout ms for input (less while an escape sequence is
    // incomplete) and moves the keys it makes into the type-ahead buffer.
    void read_input(Machine& m, int timeout) {
        if (!input_.empty()) timeout = std::min(timeout, esc_timeout_ms);
        struct pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        int n = poll(p, wake_pipe[0] >= 0 ? 2 : 1, std::max(timeout, 0));
        if (n > 0 && (p[1].revents & POLLIN)) {
            char buf[64];
            while (read(wake_pipe[0], buf, sizeof buf) > 0) {
            }
        }
        if (n > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p[0].revents & POLLIN)) {
            // The terminal has gone: the program ends as on its own exit.
            throw ProgramExit{0};
        }
        if (n > 0 && (p[0].revents & POLLIN)) {
            char buf[1024];
            ssize_t r = read(STDIN_FILENO, buf, sizeof buf);
            if (r > 0) {
                input_.append(buf, static_cast<std::size_t>(r));
                last_input_ = now_ms();
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                throw ProgramExit{0};
            }
        }
        decode(m);
    }

    void decode(Machine& m) {
        while (!input_.empty()) {
            bool timed_out = now_ms() - last_input_ >= esc_timeout_ms;
            KeyDecodeResult r = decode_key(input_, timed_out, keys_);
            if (r.consumed == 0) break;
            input_.erase(0, r.consumed);
            // While the screen cannot be shown, keys would act unseen: they are dropped.
            if (too_small_) continue;
            for (auto [ch, scan] : r.keys) push_key(ch, scan);
        }
        (void)m;
    }

    bool restored_ = true;
    ColourDepth depth_ = ColourDepth::ansi16;
    KeyDecodeOptions keys_;
    GraphicsProtocol protocol_ = GraphicsProtocol::symbols;
    bool sixel_ = false, kitty_ = false;
    int cell_w_ = 0, cell_h_ = 0;
    std::string leftover_;
    TermGeometry geometry_;
    bool too_small_ = false;
    bool message_shown_ = false, picture_shown_ = false, cleared_ = false, kitty_image_shown_ = false;
    IndexedImage picture_;
    CellGrid grid_;
    bool cursor_shown_ = false;
    int cursor_col_ = -1, cursor_row_ = -1, cursor_shape_ = -1;
    std::string input_;
    uint64_t last_input_ = 0;
    uint64_t last_draw_ = 0;

public:
    std::unique_ptr<ToneOutput> audio_;
};

}  // namespace

std::unique_ptr<Host> make_terminal_host(bool& colour, std::string& error, std::unique_ptr<ToneOutput> tones) {
    auto h = std::make_unique<TerminalHost>();
    h->audio_ = std::move(tones);
    if (!h->start(colour, error)) {
        h->restore();
        return nullptr;
    }
    return h;
}
