#include "hosts/terminal/term_input.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "hosts/terminal/term_restore.h"
#include "platform/crt.h"
#include "platform/runtime.h"

namespace {

constexpr int esc_timeout_ms = 50;

}  // namespace

uint64_t monotonic_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

struct timespec timespec_of_ms(uint64_t ms) {
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    return ts;
}

void TermInput::add(const std::string& bytes) {
    if (bytes.empty()) return;
    pending_ += bytes;
    last_input_ = monotonic_ms();
}

void TermInput::read(Machine& m, int timeout, bool drop) {
    if (!pending_.empty()) timeout = std::min(timeout, esc_timeout_ms);
    const int wake = terminal_wake_fd();
    struct pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
    int n = poll(p, wake >= 0 ? 2 : 1, std::max(timeout, 0));
    if (n > 0 && (p[1].revents & POLLIN)) drain_terminal_wake();
    if (n > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p[0].revents & POLLIN)) {
        // The terminal has gone: the program ends as on its own exit.
        throw ProgramExit{0};
    }
    if (n > 0 && (p[0].revents & POLLIN)) {
        char buf[1024];
        ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
        if (r > 0) {
            pending_.append(buf, static_cast<std::size_t>(r));
            last_input_ = monotonic_ms();
        } else if (r == 0) {
            // In raw mode a read that finds nothing returns 0 too: the input
            // was flushed between poll and read (the settings are set again
            // when the program continues after a stop).  Only a hangup ends.
            if (p[0].revents & POLLHUP) throw ProgramExit{0};
        } else if (errno == EIO && tcgetpgrp(STDIN_FILENO) != getpgrp()) {
            // Not in the foreground (continued in the background): wait to be brought back.
            poll(nullptr, 0, 50);
        } else if (errno != EINTR && errno != EAGAIN) {
            throw ProgramExit{0};
        }
    }
    decode(m, drop);
}

void TermInput::flush() {
    tcflush(STDIN_FILENO, TCIFLUSH);
    pending_.clear();
}

bool ends_while_unseen(const PcKey& k) {
    return k == PcKey{27, 1} || k.first == 'q' || k.first == 'Q' || k.first == 3;
}

void TermInput::decode(Machine& m, bool drop) {
    while (!pending_.empty()) {
        bool timed_out = monotonic_ms() - last_input_ >= esc_timeout_ms;
        KeyDecodeResult r = decode_key(pending_, timed_out, options_);
        if (r.consumed == 0) break;
        pending_.erase(0, r.consumed);
        if (drop) {
            // Nothing is seen: Esc, q and Ctrl+C end the program.
            for (const PcKey& k : r.keys)
                if (ends_while_unseen(k)) throw ProgramExit{0};
            continue;
        }
        for (auto [ch, scan] : r.keys) push_key(m, ch, scan);
    }
}
