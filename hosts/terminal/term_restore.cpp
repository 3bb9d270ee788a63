#include "hosts/terminal/term_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hosts/shared/host_texts.h"

namespace {

// Everything the handlers touch lives in static storage, so that they can
// restore with write(2) and tcsetattr alone.
constexpr std::size_t kept_bytes_max = 4096;
char leave_bytes[kept_bytes_max];
std::size_t leave_len = 0;
char enter_bytes[kept_bytes_max];
std::size_t enter_len = 0;
struct termios saved_termios;
struct termios raw_termios;
volatile sig_atomic_t terminal_taken = 0;
// Given back by a stop: taken again when the program continues.
volatile sig_atomic_t given_back_by_stop = 0;
volatile sig_atomic_t resized_flag = 0;
volatile sig_atomic_t resumed_flag = 0;
int wake_pipe[2] = {-1, -1};

void write_raw(const char* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = write(STDOUT_FILENO, p + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
}

void wake() {
    if (wake_pipe[1] < 0) return;
    char c = 1;
    ssize_t r = write(wake_pipe[1], &c, 1);
    (void)r;
}

void give_back_now() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    write_raw(leave_bytes, leave_len);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_termios);
}

// False when the settings could not be set (continued in the background,
// the attempt stopped by SIGTTOU and interrupted): the next SIGCONT tries again.
bool take_again_now() {
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw_termios) != 0) return false;
    write_raw(enter_bytes, enter_len);
    terminal_taken = 1;
    return true;
}

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    give_back_now();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered with its default action once this handler returns
    errno = saved_errno;
}

void on_winch(int) {
    int saved_errno = errno;
    resized_flag = 1;
    wake();
    errno = saved_errno;
}

void on_stop(int);

void install_stop_handler() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
}

// Stopped (kill -TSTP, or the suspend key where the terminal sends it): the
// terminal is given back, then the process stops with the default action.
void on_stop(int) {
    int saved_errno = errno;
    if (terminal_taken) {
        give_back_now();
        given_back_by_stop = 1;
    }
    signal(SIGTSTP, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    install_stop_handler();
    // A process group without a parent shell is not stopped: nothing
    // continued it, so the terminal is taken back here.
    if (given_back_by_stop) {
        if (take_again_now()) given_back_by_stop = 0;
        resumed_flag = 1;
        wake();
    }
    errno = saved_errno;
}

// Continued: the terminal taken again (a shell may have reset its settings
// even after a SIGSTOP that gave nothing back) and the screen drawn anew.
void on_continue(int) {
    int saved_errno = errno;
    if (given_back_by_stop || terminal_taken) {
        if (take_again_now()) given_back_by_stop = 0;
        resumed_flag = 1;
        wake();
    }
    errno = saved_errno;
}

void at_exit_give_back() {
    give_back_now();
}

void install_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Every signal whose default action ends the process gives the terminal
    // back first; one the process was started with ignored stays ignored.
    for (int s : signals_that_end_the_process()) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(s, &sa, nullptr);
    }
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = on_continue;
    sigaction(SIGCONT, &sa, nullptr);
    install_stop_handler();
    std::atexit(at_exit_give_back);
}

bool keep(const std::string& s, char* buf, std::size_t& len) {
    if (s.size() > kept_bytes_max) return false;
    std::memcpy(buf, s.data(), s.size());
    len = s.size();
    return true;
}

// Blocks the job-control signals while the bytes they write are changed.
struct BlockJobSignals {
    sigset_t old;
    BlockJobSignals() {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGTSTP);
        sigaddset(&s, SIGCONT);
        pthread_sigmask(SIG_BLOCK, &s, &old);
    }
    ~BlockJobSignals() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
};

}  // namespace

std::vector<int> signals_that_end_the_process() {
    std::vector<int> s = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                          SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                          SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
#ifdef SIGSTKFLT
    s.push_back(SIGSTKFLT);
#endif
    for (int r = SIGRTMIN; r <= SIGRTMAX; ++r) s.push_back(r);
    return s;
}

bool read_terminal_settings(std::string& error) {
    if (tcgetattr(STDIN_FILENO, &saved_termios) != 0) {
        error = host_text::cannot_read_terminal(std::strerror(errno));
        return false;
    }
    return true;
}

const struct termios& saved_terminal_settings() {
    return saved_termios;
}

bool take_terminal(const std::string& enter, const std::string& leave, std::string& error) {
    if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct termios raw = saved_termios;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    {
        BlockJobSignals block;
        raw_termios = raw;
        if (!keep(leave, leave_bytes, leave_len) || !keep(enter, enter_bytes, enter_len)) {
            error = host_text::control_sequences_too_long();
            return false;
        }
    }
    install_handlers();
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
        error = host_text::cannot_take_terminal(std::strerror(errno));
        return false;
    }
    terminal_taken = 1;
    write_terminal(enter);
    return true;
}

bool set_terminal_resume_bytes(const std::string& enter) {
    BlockJobSignals block;
    return keep(enter, enter_bytes, enter_len);
}

void give_terminal_back() {
    BlockJobSignals block;
    given_back_by_stop = 0;
    give_back_now();
}

int terminal_wake_fd() {
    return wake_pipe[0];
}

void drain_terminal_wake() {
    if (wake_pipe[0] < 0) return;
    char buf[64];
    while (read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

bool terminal_resized() {
    if (!resized_flag) return false;
    resized_flag = 0;
    return true;
}

bool terminal_resumed() {
    if (!resumed_flag) return false;
    resumed_flag = 0;
    return true;
}

bool write_terminal(const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (errno == EAGAIN) {
                struct pollfd p {
                    STDOUT_FILENO, POLLOUT, 0
                };
                poll(&p, 1, 100);
            }
            continue;
        }
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
