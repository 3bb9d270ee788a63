// The terminal host: ties together taking the terminal and giving it back
// (term_restore), what the terminal can do (term_query), what it shows
// (term_screen) and its keys (term_input); the console bell and the beeps
// ring the terminal's bell, and play on this machine only when asked.
#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "hosts/shared/host_texts.h"
#include "hosts/terminal/term_input.h"
#include "hosts/terminal/term_query.h"
#include "hosts/terminal/term_restore.h"
#include "hosts/terminal/term_screen.h"

namespace {

constexpr int query_timeout_ms = 400;
constexpr int resize_wait_ms = 600;
constexpr int blink_ms = 270;
constexpr int busy_present_ms = 40;

// The program's screen: the terminal's title saved on its title stack, the
// alternate screen, no cursor, no autowrap.
constexpr const char* enter_bytes = "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Keys as the PC has them: modifyOtherKeys and the kitty keyboard flags.
constexpr const char* key_mode_bytes = "\x1b[>4;2m\x1b[>1u";
// What gives the terminal back: any picture being sent ended, the kitty
// keyboard flags popped, modifyOtherKeys off, colours, autowrap, cursor shape
// and cursor back, the normal screen, the title as it was.
constexpr const char* leave_bytes =
    "\x1b\\\x1b[<u\x1b[>4;0m\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l\x1b[23;0t";

}  // namespace

std::string title_bytes(const std::string& title) {
    std::string out = "\x1b]2;";
    for (char c : title)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out + "\x07";
}

namespace {

class TerminalHost : public Host {
  public:
    explicit TerminalHost(std::unique_ptr<ToneOutput> tones) : audio_(std::move(tones)) {}
    ~TerminalHost() override {
        restore();
        if (wait_mark_fd_ >= 0) ::close(wait_mark_fd_);
    }

    bool start(bool& colour, std::string& error) {
        if (std::string why = terminal_unusable_reason(); !why.empty()) {
            error = why;
            return false;
        }
        const char* term = std::getenv("TERM");
        if (!read_terminal_settings(error)) return false;
        const ColourDepth depth = terminal_colour_depth();
        colour = depth != ColourDepth::mono;
        KeyDecodeOptions keys;
        keys.backspace_sends_del = saved_terminal_settings().c_cc[VERASE] != 0x08;
        input_.emplace(keys);
        if (!take_terminal(enter_bytes, leave_bytes, error)) return false;
        restored_ = false;
        std::string typed;
        TermCapabilities caps = query_capabilities(query_timeout_ms, typed);
        input_->add(typed);
        write_terminal(key_mode_bytes);
        if (!set_terminal_resume_bytes(std::string(enter_bytes) + key_mode_bytes)) {
            error = host_text::control_sequences_too_long();
            return false;
        }
        screen_.emplace(depth, choose_picture(caps, std::getenv("OBRAVIK_TERMINAL_GRAPHICS"), term), caps);
        screen_->update_size();
        if (screen_->too_small())
            ask_to_grow(true);
        else if (screen_->geometry().rows < 25)
            ask_to_grow(false);  // 24 rows show the screen; the 25th is welcome
        return true;
    }

    void present(const Machine& m) override { draw(m); }

    void pump(Machine& m, bool wait) override {
        if (restored_) return;
        read_input(m, 0);
        if (!wait) {
            if (monotonic_ms() - last_draw_ >= busy_present_ms) draw(m);
            return;
        }
        if (!m.keys.empty()) return;
        mark_wait('w');
        while (m.keys.empty()) {
            draw(m);
            if (audio_) audio_->keep_going();
            read_input(m, wait_timeout(m));
        }
        mark_wait('k');
    }

    void tone(int hz) override {
        // Each tone that starts rings the terminal's bell, where the user is.
        if (hz != 0 && tone_hz_ == 0 && !restored_) write_terminal("\a");
        tone_hz_ = hz;
        if (audio_) audio_->tone(hz);
    }

    void sleep_ms(Machine& m, int ms) override {
        if (ms <= 0) return;
        m.clock_ms += static_cast<uint64_t>(ms);
        if (audio_) audio_->elapse(ms);
        const uint64_t deadline = monotonic_ms() + static_cast<uint64_t>(ms);
        for (;;) {
            uint64_t now = monotonic_ms();
            if (now >= deadline) break;
            if (restored_) {
                struct timespec ts = timespec_of_ms(deadline - now);
                nanosleep(&ts, nullptr);
                continue;
            }
            if (now - last_draw_ >= busy_present_ms) draw(m);
            read_input(m, static_cast<int>(std::min<uint64_t>(deadline - now, busy_present_ms)));
        }
    }

    void flush(Machine&) override {
        if (restored_) return;
        input_->flush();
    }

    void restore() override {
        if (restored_) return;
        restored_ = true;
        if (screen_) write_terminal(screen_->forget_picture());
        give_terminal_back();
        if (audio_) audio_->close();
    }

  private:
    // A terminal smaller than the screen is asked to grow (the window
    // manipulation that xterm-compatible terminals honour) and, with wait,
    // given a moment to do it.
    void ask_to_grow(bool wait) {
        const TermGeometry& g = screen_->geometry();
        write_terminal("\x1b[8;" + std::to_string(std::max(g.rows, 25)) + ";" +
                       std::to_string(std::max(g.cols, 80)) + "t");
        if (!wait) return;
        const uint64_t until = monotonic_ms() + resize_wait_ms;
        for (uint64_t now = monotonic_ms(); now < until; now = monotonic_ms()) {
            struct pollfd p {
                terminal_wake_fd(), POLLIN, 0
            };
            if (p.fd < 0) break;
            if (poll(&p, 1, static_cast<int>(until - now)) > 0) drain_terminal_wake();
            if (terminal_resized()) {
                screen_->update_size();
                if (!screen_->too_small()) break;
            }
        }
    }

    bool blink_phase() const { return (monotonic_ms() / blink_ms) % 2 == 0; }

    void draw(const Machine& m) {
        if (restored_) return;
        // Continued after a stop: the terminal shows what the shell left, and
        // may have another size.
        bool resumed = terminal_resumed();
        if (terminal_resized() || resumed) screen_->update_size();
        last_draw_ = monotonic_ms();
        // The files the machine kept (the virtual printer's): in the
        // terminal's title (any size of terminal), and on the status line
        // where the terminal has room for one.
        if (m.notice_serial != notice_serial_) {
            notice_serial_ = m.notice_serial;
            const std::string notice = host_text::printout_saved(m.notice_files);
            write_terminal(title_bytes(host_text::title_with(notice)));
            screen_->set_status(notice);
        }
        std::string out = screen_->draw(m, blink_phase());
        if (!out.empty()) write_terminal(out);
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
        if (blinks) t = static_cast<int>(blink_ms - monotonic_ms() % blink_ms) + 1;
        if (m.tone_hz) t = std::min(t, 20);
        return t;
    }

    // Programs that drive the terminal from outside (the tests under tmux)
    // learn when the program waits for a key: with OBRAVIK_TEST_WAIT_MARK
    // naming a file, each wait appends 'w' to it and its end 'k'.
    void mark_wait(char c) {
        if (wait_mark_fd_ == -2) {
            const char* path = std::getenv("OBRAVIK_TEST_WAIT_MARK");
            wait_mark_fd_ =
                path && *path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
        }
        if (wait_mark_fd_ >= 0 && ::write(wait_mark_fd_, &c, 1) < 0) wait_mark_fd_ = -1;
    }

    // While the screen cannot be shown, keys would act unseen: they are dropped.
    void read_input(Machine& m, int timeout) { input_->read(m, timeout, screen_->too_small()); }

    bool restored_ = true;
    std::optional<TermScreen> screen_;
    std::optional<TermInput> input_;
    uint64_t last_draw_ = 0;
    int tone_hz_ = 0;
    uint32_t notice_serial_ = 0;
    int wait_mark_fd_ = -2;  // not yet looked up
    std::unique_ptr<ToneOutput> audio_;
};

}  // namespace

std::string terminal_unusable_reason() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return host_text::not_a_terminal();
    return terminal_refusal(std::getenv("TERM"));
}

std::unique_ptr<Host> make_terminal_host(bool& colour, std::string& error,
                                         std::unique_ptr<ToneOutput> tones) {
    auto h = std::make_unique<TerminalHost>(std::move(tones));
    if (!h->start(colour, error)) {
        h->restore();
        return nullptr;
    }
    return h;
}
