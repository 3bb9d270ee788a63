// The printer on the first parallel port and the targets that stand in for
// the printer on this machine: a printer device, a file, a command that
// takes the stream on its standard input, and the virtual printer that keeps
// each printout as the raw stream and as a picture of the printed page.
//
// A device or a command gets every byte in the call that receives it (no
// buffering beyond one call); a file and the virtual printer keep the
// stream of a printout and write it whole when the printout is over.  The
// status of a target is a byte in the PC printer-port layout.  A fault found
// while a printout is being sent fails every further write of that
// printout; once the printout is over the fault is reported by the next
// status query (the printer dialog then shows it) and the next printout
// tries the target afresh, as after a printer has been seen to.
#include "services/printer_targets.h"

#include <fcntl.h>
#ifdef __EMSCRIPTEN__
// No printer ports in the browser: a device is never found there, and these
// are the Linux printer driver's values.
#define LPGETSTATUS 0x060b
#define LP_PERRORP 0x08
#define LP_PACK 0x40
#else
#include <linux/lp.h>
#endif
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "services/outfile.h"
#include "services/png.h"
#include "services/printout_page.h"

extern char** environ;

namespace {

constexpr uint8_t status_ready = prn_selected | prn_not_busy;
// A port whose printer cannot be reached: time-out and I/O error, as the
// BIOS reports a port with nothing behind it.
constexpr uint8_t status_absent = prn_timeout | prn_io_error;
// A printer that failed while printing.
constexpr uint8_t status_fault = prn_io_error | prn_not_busy;

// A target is opened without blocking (a FIFO without a reader, a device
// that does not answer) and written blocking once it is open.
void take_blocking(int fd) {
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

std::string errno_text(int err) {
    return system_error_text(err);
}

// Opens a printer's device or file for writing without waiting (a FIFO
// without a reader would block); -1 with the reason in reason.
int open_for_printing(const std::string& path, int flags, std::string& reason) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) reason = tr("nie mozna otworzyc: %s", {errno_text(errno)});
    return fd;
}

// The longest printout kept in memory until it is complete (a whole screen
// takes about 30 KB).
constexpr std::size_t max_printout_bytes = 64u << 20;

// Writes all n bytes, over partial writes and interrupted calls; 0 or the
// errno of the failure.  SIGPIPE is held back while writing, so a reader that
// went away shows as EPIPE and never ends the program; a SIGPIPE raised here
// is taken off again (unless one was already pending before).
int write_all_holding_pipe(int fd, const uint8_t* p, std::size_t n) {
    sigset_t pipe_set, old_set, pending;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
    sigemptyset(&pending);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    const int err = write_all(fd, p, n);
    if (err == EPIPE && !was_pending) {
        struct timespec zero {};
        while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
    return err;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void sleep_short() {
    struct timespec t {
        0, 5'000'000
    };
    nanosleep(&t, nullptr);
}

// ---------------------------------------------------------------- device and file

// A printer behind a path, opened when first needed and again after it went
// away: its descriptor, the fault of the printout under way (reported once,
// then the next printout tries again) and why it failed, for describe().
class PathPrinter : public PrinterTarget {
  public:
    ~PathPrinter() override { close_fd(fd_); }
    std::string describe() const override { return reason_.empty() ? path_ : path_ + " (" + reason_ + ")"; }

  protected:
    explicit PathPrinter(std::string path) : path_(std::move(path)) {}

    // Opens path_ into fd_ (reason_ says why not).
    virtual bool open_target() = 0;

    // A write of the printout under way may go on: no fault so far, and the
    // target open (a fault otherwise).
    bool may_write() {
        printing_ = true;
        if (fault_) return false;
        if (fd_ < 0 && !open_target()) {
            fault_ = true;
            return false;
        }
        return true;
    }

    // The status when the target is at fault or cannot be opened; nothing
    // when it is open and well.
    std::optional<uint8_t> trouble_status() {
        if (fault_) {
            if (!printing_) fault_ = false;  // reported; the next printout tries again
            return fd_ < 0 ? status_absent : status_fault;
        }
        if (fd_ < 0 && !open_target()) return status_absent;
        return std::nullopt;
    }

    std::string path_;
    int fd_ = -1;
    bool fault_ = false;
    bool printing_ = false;
    std::string reason_;
};

// A printer device (a character device, or a FIFO with a reader behind it):
// every byte goes out in the call that receives it.
class DevicePrinter final : public PathPrinter {
  public:
    explicit DevicePrinter(std::string path) : PathPrinter(std::move(path)) { open_target(); }

    int write(const uint8_t* bytes, std::size_t n) override {
        if (!may_write()) return rt_device_write_fault;
        if (n == 0) return 0;
        int err = write_all_holding_pipe(fd_, bytes, n);
        if (err == 0) return 0;
        fault_ = true;
        reason_ = tr("blad zapisu do urzadzenia: %s", {errno_text(err)});
        close_fd(fd_);  // a device that went away is opened again later
        return rt_device_write_fault;
    }

    uint8_t status() override {
        if (auto trouble = trouble_status()) return *trouble;
        int raw = 0;
        if (::ioctl(fd_, LPGETSTATUS, &raw) < 0) return status_ready;  // no printer port behind it
        return pc_printer_status(raw);
    }

    void idle() override { printing_ = false; }

  private:
    bool open_target() override {
        int fd = open_for_printing(path_, 0, reason_);
        if (fd < 0) return false;
        take_blocking(fd);
        fd_ = fd;
        reason_.clear();
        return true;
    }
};

// A file that collects the printouts.  The stream of one printout is kept
// until the printout is over and then appended whole, in one write under
// an exclusive lock: printouts of several programs into one file follow
// each other intact, and a printout cut short by the end of the program
// leaves nothing in the file (an unfinished printout is dropped).  A
// printout that could not be appended is taken out again and reported as a
// printer fault.
class FilePrinter final : public PathPrinter {
  public:
    explicit FilePrinter(std::string path) : PathPrinter(std::move(path)) { open_target(); }

    int write(const uint8_t* bytes, std::size_t n) override {
        if (!may_write()) return rt_disk_write;
        if (stream_.size() + n > max_printout_bytes) {
            fault_ = true;
            stream_.clear();
            reason_ = tr("wydruk jest za dlugi");
            return rt_disk_write;
        }
        stream_.insert(stream_.end(), bytes, bytes + n);
        return 0;
    }

    uint8_t status() override {
        if (auto trouble = trouble_status()) return *trouble;
        return status_ready;
    }

    void idle() override {
        if (!stream_.empty()) {
            std::string error;
            std::string_view whole(reinterpret_cast<const char*>(stream_.data()), stream_.size());
            if (!append_locked(fd_, path_, whole, error)) {
                fault_ = true;
                reason_ = tr("blad zapisu: %s", {errno_text(errno)});
                std::cerr << "obravik: " << tr("drukarka %s (wydruku nie zachowano)", {error}) << "\n";
            }
            stream_.clear();
            stream_.shrink_to_fit();
        }
        printing_ = false;
    }

  private:
    bool open_target() override {
        int fd = open_for_printing(path_, O_APPEND | O_CREAT, reason_);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // it changed since the target was chosen
            ::close(fd);
            reason_ = tr("nie mozna otworzyc: nie zwykly plik");
            return false;
        }
        take_blocking(fd);
        fd_ = fd;
        reason_.clear();
        return true;
    }

    std::vector<uint8_t> stream_;
};

// ---------------------------------------------------------------- command

std::vector<std::string> split_blanks(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string exit_text(int st) {
    if (WIFEXITED(st)) return tr("polecenie zakonczylo sie z kodem %s", {std::to_string(WEXITSTATUS(st))});
    if (WIFSIGNALED(st)) return tr("polecenie zakonczyl sygnal %s", {std::to_string(WTERMSIG(st))});
    return tr("polecenie zakonczylo sie nieprawidlowo");
}

// Each printout goes to the standard input of a new run of the command.  The
// command runs directly (no shell); its standard output is discarded, as it
// has no place on the emulated screen; its standard error stays.
class PipePrinter final : public PrinterTarget {
  public:
    explicit PipePrinter(std::string command) : command_(std::move(command)), argv_(split_blanks(command_)) {
        if (argv_.empty()) reason_ = tr("nie podano polecenia");
    }
    ~PipePrinter() override {
        finish_child(2000);
        reap_lingering(true);  // a command that never ends is left to itself
    }

    int write(const uint8_t* bytes, std::size_t n) override {
        printing_ = true;
        if (argv_.empty() || fault_) return rt_device_write_fault;
        if (pid_ < 0 && !start_child()) {
            fault_ = true;
            report();
            return rt_device_write_fault;
        }
        if (n == 0) return 0;
        int err = write_all_holding_pipe(fd_, bytes, n);
        if (err == 0) return 0;
        fault_ = true;
        reason_ = err == EPIPE ? tr("polecenie zakonczylo sie przed koncem wydruku")
                               : tr("blad zapisu do polecenia: %s", {errno_text(err)});
        report();
        finish_child(0);
        return rt_device_write_fault;
    }

    uint8_t status() override {
        reap_lingering(true);
        if (argv_.empty()) return status_absent;
        if (fault_) {
            if (!printing_) fault_ = false;
            return status_fault;
        }
        return status_ready;
    }

    void idle() override {
        if (pid_ >= 0) {
            // A command that is still busy with the printout is no fault;
            // it is reaped later.
            int st = finish_child(5000);
            if (st > 0 && !fault_) {
                fault_ = true;
                reason_ = exit_text(st);
                report();
            }
        }
        printing_ = false;
        reap_lingering(true);
    }

    std::string describe() const override {
        return "|" + command_ + (reason_.empty() ? "" : " (" + reason_ + ")");
    }

  private:
    // A printout that failed is named on the standard error, so that the
    // reason (a missing command, one that ended early) is not lost: the
    // printout itself only stops.
    void report() const { std::cerr << "obravik: " << tr("drukarka %s", {describe()}) << "\n"; }

    bool start_child() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) < 0) {
            reason_ = tr("nie mozna utworzyc potoku: %s", {errno_text(errno)});
            return false;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, pipe_set;
        sigemptyset(&none);
        sigemptyset(&pipe_set);
        sigaddset(&pipe_set, SIGPIPE);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &pipe_set);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<char*> argv;
        for (auto& a : argv_) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        int rc = posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        ::close(fds[0]);
        if (rc != 0) {
            ::close(fds[1]);
            reason_ = tr("nie mozna uruchomic %s: %s", {argv_[0], errno_text(rc)});
            return false;
        }
        pid_ = pid;
        fd_ = fds[1];
        reason_.clear();
        return true;
    }

    // Closes the command's input and waits up to wait_ms for it to end:
    // its wait status, or -1 when it still runs (it is reaped later).
    int finish_child(int wait_ms) {
        close_fd(fd_);
        if (pid_ < 0) return 0;
        pid_t pid = pid_;
        pid_ = -1;
        for (int waited = 0;; waited += 5) {
            int st = 0;
            pid_t r = ::waitpid(pid, &st, WNOHANG);
            if (r == pid) return st;
            if (r < 0 && errno != EINTR) return 0;  // not ours to wait for any more
            if (waited >= wait_ms) break;
            sleep_short();
        }
        lingering_.push_back(pid);
        return -1;
    }

    void reap_lingering(bool nohang) {
        std::erase_if(lingering_, [nohang](pid_t pid) {
            int st = 0;
            pid_t r = ::waitpid(pid, &st, nohang ? WNOHANG : 0);
            return r != 0;
        });
    }

    std::string command_;
    std::vector<std::string> argv_;
    pid_t pid_ = -1;
    int fd_ = -1;
    bool fault_ = false;
    bool printing_ = false;
    std::string reason_;
    std::vector<pid_t> lingering_;
};

// ---------------------------------------------------------------- virtual printer

class VirtualPrinter final : public PrinterTarget {
  public:
    explicit VirtualPrinter(std::string dir) : dir_(dir.empty() ? std::string(".") : std::move(dir)) {}
    ~VirtualPrinter() override {
        try {
            idle();
        } catch (...) {
        }
    }

    int write(const uint8_t* bytes, std::size_t n) override {
        if (stream_.size() + n > max_printout_bytes) {
            fault_ = true;
            reason_ = tr("wydruk jest za dlugi");
            return rt_device_write_fault;
        }
        stream_.insert(stream_.end(), bytes, bytes + n);
        return 0;
    }

    uint8_t status() override {
        if (fault_ && stream_.empty()) {
            fault_ = false;
            return status_fault;
        }
        return fault_ ? status_fault : status_ready;
    }

    void idle() override {
        if (stream_.empty()) return;
        std::vector<uint8_t> stream;
        stream.swap(stream_);
        std::string error;
        if (!save(stream, error)) {
            fault_ = true;
            reason_ = error;
            std::cerr << "obravik: " << tr("drukarka wirtualna stracila wydruk: %s", {error}) << "\n";
        }
    }

    std::string describe() const override {
        std::string d = tr("drukarka wirtualna (%s/obravik-print-NNN.prn i .png)", {dir_});
        return reason_.empty() ? d : d + " (" + reason_ + ")";
    }

  private:
    std::string path_of(int number, const char* ext) const {
        return output_file_path(dir_, "print", number, ext);
    }

    // Each printout takes the next number whose two files are both free;
    // either file appears only when complete, and a printout that could
    // not be kept leaves neither.
    bool save(const std::vector<uint8_t>& stream, std::string& error) {
        std::vector<uint8_t> png = encode_png(render_printout(stream));
        auto view = [](const std::vector<uint8_t>& b) {
            return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
        };
        const int number =
            save_numbered(dir_, "print", {{"prn", view(stream)}, {"png", view(png)}}, next_number_, error);
        if (number < 0) return false;
        Machine& m = machine();
        const std::string prn_path = path_of(number, "prn"), png_path = path_of(number, "png");
        m.notice_files = {prn_path, png_path};
        ++m.notice_serial;
        return true;
    }

    std::string dir_;
    std::vector<uint8_t> stream_;
    int next_number_ = 0;
    bool fault_ = false;
    std::string reason_;
};

}  // namespace

// ---------------------------------------------------------------- numbering of kept files

std::string output_file_path(const std::string& dir, const char* kind, int number, const char* ext) {
    char name[64];
    std::snprintf(name, sizeof name, "obravik-%s-%03d.%s", kind, number, ext);
    if (dir.empty() || dir == ".") return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

int next_output_number(const std::string& dir, int from) {
    auto taken = [&](const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    };
    int n = std::max(from, 0);
    while (n < 999999 && (taken(output_file_path(dir, "print", n, "prn")) ||
                          taken(output_file_path(dir, "print", n, "png")) ||
                          taken(output_file_path(dir, "screen", n, "png"))))
        ++n;
    return n;
}

int save_numbered(const std::string& dir, const char* kind, const std::vector<NumberedFile>& files,
                  int& next_number, std::string& error) {
    AtomicWriteOptions new_only;
    new_only.keep_existing = true;
    for (int tries = 0; tries < 100000; ++tries, ++next_number) {
        next_number = next_output_number(dir, next_number);
        bool free = true;
        for (const NumberedFile& f : files)
            free = free && ::access(output_file_path(dir, kind, next_number, f.ext).c_str(), F_OK) != 0;
        if (!free) continue;
        std::vector<std::string> written;
        bool kept = true, taken = false;
        for (const NumberedFile& f : files) {
            const std::string path = output_file_path(dir, kind, next_number, f.ext);
            if (!write_file_atomically(path, f.bytes, error, new_only)) {
                taken = errno == EEXIST;
                kept = false;
                break;
            }
            written.push_back(path);
        }
        if (kept) return next_number++;
        for (const std::string& w : written) ::unlink(w.c_str());
        if (!taken) return -1;
    }
    error = tr("brak wolnego numeru pliku w %s", {dir});
    return -1;
}

std::shared_ptr<PrinterTarget> make_printer_target(const std::string& target, const std::string& dir) {
    if (target.empty()) return std::make_shared<VirtualPrinter>(dir);
    if (target.front() == '|') return std::make_shared<PipePrinter>(target.substr(1));
    // A name under /dev is a device even while it is missing (a printer
    // switched off or unplugged): it is never created as a file there.
    // A FIFO is a pipe to a program that stands for the printer.
    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    bool device = (exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode))) ||
                  target.rfind("/dev/", 0) == 0;
    if (device) return std::make_shared<DevicePrinter>(target);
    return std::make_shared<FilePrinter>(target);
}
