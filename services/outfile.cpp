// Output files that are never seen half written: a temporary file beside
// the target renamed over it, and whole appends under an advisory lock.
#include "services/outfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string cause(int err) {
    return std::strerror(err);
}

// Holds back the signals that would end the process or cut a write short
// while a file is being written; a SIGXFSZ or SIGPIPE raised by the write
// itself is taken off again, the rest arrive when the mask is given back.
class HeldSignals {
  public:
    HeldSignals() {
        sigemptyset(&set_);
        for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXFSZ, SIGPIPE}) sigaddset(&set_, s);
        sigprocmask(SIG_BLOCK, &set_, &old_);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        xfsz_was_pending_ = sigismember(&pending, SIGXFSZ) == 1;
        pipe_was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~HeldSignals() {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        for (auto [sig, was] :
             {std::pair{SIGXFSZ, xfsz_was_pending_}, std::pair{SIGPIPE, pipe_was_pending_}}) {
            if (was || sigismember(&pending, sig) != 1) continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            struct timespec zero {};
            while (sigtimedwait(&one, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        sigprocmask(SIG_SETMASK, &old_, nullptr);
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t set_, old_;
    bool xfsz_was_pending_ = false, pipe_was_pending_ = false;
};

// 0 or the errno of the failure.
int write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

void split_path(const std::string& path, std::string& dir, std::string& base) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

// A new file beside the target, created exclusively with the mode the umask gives.
int create_temporary(const std::string& dir, const std::string& base, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    for (int tries = 0; tries < 100; ++tries) {
        unsigned long tag = static_cast<unsigned long>(now.tv_nsec) ^
                            (static_cast<unsigned long>(::getpid()) << 20) ^
                            (counter.fetch_add(1) * 2654435761u);
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%06lx.tmp", tag & 0xFFFFFFul);
        temp = (dir == "/" ? "/" : dir + "/") + "." + base + suffix;
        int fd;
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool fail(std::string& error, const std::string& text, int err) {
    error = text + ": " + cause(err);
    errno = err;
    return false;
}

}  // namespace

bool output_path_acceptable(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no file name given";
        errno = ENOENT;
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;  // a free name (a missing directory shows when writing)
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode)) return true;
        error = path + ": a symbolic link to " + kind_of(target.st_mode) + ", not an output file";
        errno = EINVAL;
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    error = path + ": " + kind_of(st.st_mode) + ", not an output file";
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
}

namespace {

// A rename that never replaces the target; where the system has no such
// call, ENOSYS (the caller falls back to a hard link).
int rename_noreplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

// Writes bytes to a new temporary file beside path; its name in temp.
bool write_temporary(const std::string& path, std::string_view bytes, bool sync, std::string& temp,
                     std::string& error) {
    if (!output_path_acceptable(path, error)) return false;
    std::string dir, base;
    split_path(path, dir, base);
    if (base.empty() || base == "." || base == "..") return fail(error, path, EISDIR);
    int fd = create_temporary(dir, base, temp);
    if (fd < 0) return fail(error, path + ": cannot create a file in " + dir, errno);
    int err = write_all(fd, bytes.data(), bytes.size());
    if (err == 0 && sync && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return fail(error, path, err);
    }
    return true;
}

// Gives the written temporary file its name.
bool commit_temporary(const std::string& temp, const std::string& path, const AtomicWriteOptions& options,
                      std::string& error) {
    int err = 0;
    if (options.keep_existing) {
        if (rename_noreplace(temp.c_str(), path.c_str()) != 0) {
            err = errno;
            if (err == EINVAL ||
                err == ENOSYS) {  // a file system without it: a hard link never replaces either
                err = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
                if (err == 0) ::unlink(temp.c_str());
            }
        }
    } else if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
    }
    if (err != 0) {
        ::unlink(temp.c_str());
        return fail(error, path, err);
    }
    if (options.sync) {
        std::string dir, base;
        split_path(path, dir, base);
        sync_directory(dir);
    }
    return true;
}

}  // namespace

bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& error,
                           const AtomicWriteOptions& options) {
    HeldSignals held;
    std::string temp;
    return write_temporary(path, bytes, options.sync, temp, error) &&
           commit_temporary(temp, path, options, error);
}

bool write_files_atomically(const std::vector<OutputFile>& files, std::string& error) {
    HeldSignals held;
    std::vector<std::string> temps;
    for (const OutputFile& f : files) {
        std::string temp;
        if (!write_temporary(f.path, f.bytes, false, temp, error)) {
            int err = errno;
            for (const std::string& t : temps) ::unlink(t.c_str());
            errno = err;
            return false;
        }
        temps.push_back(temp);
    }
    bool ok = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!ok) {
            ::unlink(temps[i].c_str());
            continue;
        }
        ok = commit_temporary(temps[i], files[i].path, {}, error);
    }
    return ok;
}

bool append_locked(int fd, const std::string& path, std::string_view bytes, std::string& error) {
    HeldSignals held;
    // Without a lock (a file system that has none) the append still goes out in one write.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int err = write_all(fd, bytes.data(), bytes.size());
    if (err != 0 && sized) {
        // Nothing of a printout that did not fit stays in the file.
        while (::ftruncate(fd, st.st_size) != 0 && errno == EINTR) {
        }
    }
    ::flock(fd, LOCK_UN);
    if (err != 0) return fail(error, path, err);
    return true;
}

bool append_file_locked(const std::string& path, std::string_view bytes, std::string& error) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(error, path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": " + kind_of(st.st_mode) + ", not a file to append to";
        errno = EINVAL;
        return false;
    }
    bool ok = append_locked(fd, path, bytes, error);
    int saved = errno;
    if (::close(fd) != 0 && ok) return fail(error, path, errno);
    errno = saved;
    return ok;
}
