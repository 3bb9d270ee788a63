// Output files that are never seen half written: a temporary file beside
// the target renamed over it, and whole appends under an advisory lock.
#include "services/outfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/messages.h"

namespace {

std::string cause(int err) {
    return system_error_text(err);
}

// Holds back the signals that would end the process or cut a write short
// while a file is being written; a SIGXFSZ or SIGPIPE raised by the write
// itself is taken off again, the rest arrive when the mask is given back.
class HeldSignals {
  public:
    HeldSignals() {
        sigemptyset(&set_);
        for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXFSZ, SIGPIPE}) sigaddset(&set_, s);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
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
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t set_, old_;
    bool xfsz_was_pending_ = false, pipe_was_pending_ = false;
};

constexpr int termination_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

sigset_t termination_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : termination_signals) sigaddset(&set, s);
    return set;
}

// The temporary files of the output sets that are not yet renamed.  A
// terminating signal removes them and then ends the process as it would
// have; the list changes only while those signals are held back, so the
// handler never sees it half changed.
std::vector<std::string>& pending_temporaries() {
    static std::vector<std::string> list;
    return list;
}

extern "C" void remove_temporaries_and_end(int sig) {
    for (const std::string& t : pending_temporaries()) ::unlink(t.c_str());
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered when the handler returns
}

// Installs the handler where the signal would end the process (a handler
// of another part, or an ignored signal, stays as it is).
void watch_termination_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int s : termination_signals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction act {};
        act.sa_handler = remove_temporaries_and_end;
        sigfillset(&act.sa_mask);
        ::sigaction(s, &act, nullptr);
    }
}

class HeldTermination {
  public:
    HeldTermination() {
        const sigset_t set = termination_set();
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~HeldTermination() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    HeldTermination(const HeldTermination&) = delete;
    HeldTermination& operator=(const HeldTermination&) = delete;

  private:
    sigset_t old_;
};

void forget_temporary(const std::string& temp) {
    std::vector<std::string>& list = pending_temporaries();
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i] == temp) {
            list[i].swap(list.back());
            list.pop_back();
            return;
        }
}

// What is at a path that takes no output, in the current language.
std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return tr("katalog");
    if (S_ISFIFO(mode)) return tr("FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return tr("urzadzenie");
    if (S_ISSOCK(mode)) return tr("gniazdo");
    return tr("nie zwykly plik");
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
// A name for a temporary file beside the target: .BASE.XXXXXX.tmp.
std::string temporary_name(const std::string& dir, const std::string& base) {
    static std::atomic<unsigned> counter{0};
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long tag = static_cast<unsigned long>(now.tv_nsec) ^
                        (static_cast<unsigned long>(::getpid()) << 20) ^ (counter.fetch_add(1) * 2654435761u);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%06lx.tmp", tag & 0xFFFFFFul);
    return (dir == "/" ? "/" : dir + "/") + "." + base + suffix;
}

// A new file beside the target, created exclusively with the mode the umask gives.
int create_temporary(const std::string& dir, const std::string& base, std::string& temp) {
    for (int tries = 0; tries < 100; ++tries) {
        temp = temporary_name(dir, base);
        int fd;
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A second name for what is at path (a hard link beside it), so that a
// commit that fails half way can put it back.  0, ENOENT when nothing is
// at path, or the errno of the link.
int link_backup(const std::string& path, std::string& backup) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return ENOENT;
    std::string dir, base;
    split_path(path, dir, base);
    for (int tries = 0; tries < 100; ++tries) {
        backup = temporary_name(dir, base);
        if (::link(path.c_str(), backup.c_str()) == 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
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

int write_all(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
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

bool output_path_acceptable(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = tr("nie podano nazwy pliku");
        errno = ENOENT;
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;  // a free name (a missing directory shows when writing)
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode)) return true;
        error = tr("%s: dowiazanie symboliczne do: %s, nie plik wynikowy", {path, kind_of(target.st_mode)});
        errno = EINVAL;
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    error = tr("%s: %s, nie plik wynikowy", {path, kind_of(st.st_mode)});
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
    if (fd < 0) return fail(error, tr("%s: nie mozna utworzyc pliku w %s", {path, dir}), errno);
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
    OutputSet set;
    for (const OutputFile& f : files) {
        const int i = set.add(f.path, error);
        if (i < 0 || !set.write(i, f.bytes, error)) return false;
    }
    return set.commit(error);
}

// ---------------------------------------------------------------- one task's outputs

namespace {

bool is_hex6(const std::string& s, std::size_t at) {
    for (std::size_t i = at; i < at + 6; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i])) ||
            std::isupper(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// The names in dir that are temporary files of ours left by a run that
// was killed: .NAME.XXXXXX.tmp, regular, owned by this user, untouched for
// longer than a run takes.  Read once per directory.
std::set<std::string>& stale_temporaries_in(const std::string& dir) {
    static std::map<std::string, std::set<std::string>> found;
    auto [it, fresh] = found.try_emplace(dir);
    if (!fresh) return it->second;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return it->second;
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() < 13 || n[0] != '.' || n.compare(n.size() - 4, 4, ".tmp") != 0 ||
            n[n.size() - 11] != '.' || !is_hex6(n, n.size() - 10))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && now - st.st_mtime > stale_temporary_seconds)
            it->second.insert(n);
    }
    ::closedir(d);
    return it->second;
}

void remove_stale_temporaries(const std::string& dir, const std::string& base) {
    std::set<std::string>& stale = stale_temporaries_in(dir);
    const std::string prefix = "." + base + ".";
    for (auto it = stale.lower_bound(prefix);
         it != stale.end() && it->compare(0, prefix.size(), prefix) == 0;) {
        if (it->size() == prefix.size() + 10) {
            ::unlink(((dir == "/" ? "/" : dir + "/") + *it).c_str());
            it = stale.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void hold_termination_signals() {
    sigset_t set = termination_set();
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

OutputSet::~OutputSet() {
    discard();
}

void OutputSet::discard() {
    HeldTermination held;
    for (Output& o : outputs_) {
        if (o.fd >= 0 && !o.temp.empty()) ::close(o.fd);
        o.fd = -1;
        if (!o.renamed && !o.temp.empty()) {
            ::unlink(o.temp.c_str());
            forget_temporary(o.temp);
        }
    }
    outputs_.clear();
}

int OutputSet::add(const std::string& path, std::string& error) {
    Output o;
    o.path = path;
    if (path == "-") {
        o.fd = 1;
        std::fflush(stdout);
    } else {
        if (!output_path_acceptable(path, error)) return -1;
        std::string dir, base;
        split_path(path, dir, base);
        if (base.empty() || base == "." || base == "..") return fail(error, path, EISDIR), -1;
        remove_stale_temporaries(dir, base);
        watch_termination_signals();
        HeldTermination held;
        o.fd = create_temporary(dir, base, o.temp);
        if (o.fd < 0) return fail(error, tr("%s: nie mozna utworzyc pliku w %s", {path, dir}), errno), -1;
        pending_temporaries().push_back(o.temp);
    }
    outputs_.push_back(std::move(o));
    return static_cast<int>(outputs_.size() - 1);
}

bool OutputSet::write(int i, std::string_view bytes, std::string& error) {
    Output& o = outputs_[static_cast<std::size_t>(i)];
    if (o.temp.empty() && !o.streaming) {
        // The standard output waits for the files up to a bound, then
        // streams what it has and all that follows.
        o.pending.append(bytes);
        if (o.pending.size() <= standard_output_held_bytes) return true;
        o.streaming = true;
        std::string held = std::move(o.pending);
        o.pending.clear();
        return write(i, held, error);
    }
    HeldSignals held;  // a full disk or a file size limit fails the write, not the process
    const int err = write_all(o.fd, bytes.data(), bytes.size());
    if (err == 0) return true;
    return fail(error, o.temp.empty() ? tr("nie mozna pisac na standardowe wyjscie") : o.path, err);
}

bool OutputSet::finish(int i, std::string& error) {
    Output& o = outputs_[static_cast<std::size_t>(i)];
    if (o.temp.empty() || o.fd < 0) return true;
    const int fd = o.fd;
    o.fd = -1;
    return ::close(fd) == 0 || fail(error, o.path, errno);
}

bool OutputSet::commit(std::string& error) {
    HeldSignals held;
    bool ok = true;
    for (std::size_t i = 0; i < outputs_.size() && ok; ++i) ok = finish(static_cast<int>(i), error);
    // Each file that a name holds gets a second name first, so that a
    // rename refused half way (an immutable file, a name that became a
    // directory) puts back the files already replaced.  A file that cannot
    // even be linked (immutable) cannot be replaced either.
    std::vector<std::string> backups(outputs_.size());
    for (std::size_t i = 0; i < outputs_.size() && ok; ++i) {
        if (outputs_[i].temp.empty()) continue;
        const int err = link_backup(outputs_[i].path, backups[i]);
        if (err != 0) backups[i].clear();
        if (err == EPERM || err == EACCES) ok = fail(error, outputs_[i].path, err);
    }
    std::size_t renamed = 0;
    for (; renamed < outputs_.size() && ok; ++renamed) {
        Output& o = outputs_[renamed];
        if (o.temp.empty()) continue;
        if (::rename(o.temp.c_str(), o.path.c_str()) != 0) {
            ok = fail(error, o.path, errno);
            break;
        }
        forget_temporary(o.temp);
        o.temp.clear();
        o.renamed = true;
    }
    if (!ok) {
        for (std::size_t i = 0; i < renamed; ++i) {
            if (!outputs_[i].renamed) continue;
            if (!backups[i].empty())
                ::rename(backups[i].c_str(), outputs_[i].path.c_str());
            else
                ::unlink(outputs_[i].path.c_str());  // the name held nothing before
            backups[i].clear();
        }
    }
    for (const std::string& b : backups)
        if (!b.empty()) ::unlink(b.c_str());
    // The standard output's bytes that waited, once the files are in place.
    for (std::size_t i = 0; i < outputs_.size() && ok; ++i) {
        Output& o = outputs_[i];
        if (!o.temp.empty() || o.renamed || o.pending.empty()) continue;
        o.streaming = true;
        const std::string bytes = std::move(o.pending);
        o.pending.clear();
        ok = write(static_cast<int>(i), bytes, error);
    }
    discard();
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
        error = tr("%s: %s, nie plik do dopisywania", {path, kind_of(st.st_mode)});
        errno = EINVAL;
        return false;
    }
    bool ok = append_locked(fd, path, bytes, error);
    int saved = errno;
    if (::close(fd) != 0 && ok) return fail(error, path, errno);
    errno = saved;
    return ok;
}
