// Operating-system services of the emulated PC over Linux: arguments,
// environment, path search and splitting, text files with result codes and
// free memory.
//
// Text files follow the run-time's conventions:
//  - every operation sets the result code that ioresult() returns and clears;
//  - a text file ends at the physical end or at a Ctrl-Z byte;
//  - a line ends at LF, a CR just before it belongs to the line end;
//  - reading a line at the end of the file gives "" and no error (the result
//    of readln/skip_line is then false: nothing was read);
//  - read_int skips blanks and line ends and then needs an optional sign and
//    decimal digits (or "$" and hexadecimal digits) up to the next blank,
//    line end or end of file; anything else, or no number at all, is 106;
//  - opening for reading never blocks: anything but a regular file (a FIFO,
//    a device, a socket, a directory) is refused with 5 (access denied).
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/module_state.h"

namespace {

// The program's command line, where its file lies and the result of the
// last file operation (IOResult).  A reset of the machine keeps only the
// pinned path of the program's file, which the installation gives.
struct DosState {
    std::vector<std::string> args;
    std::string argv0;
    std::string pinned_program_path;
    int last_io_result = 0;
    bool operator==(const DosState&) const = default;
};
DosState dos;
const ModuleStateRegistration dos_registration{"dos", dos, &DosState::pinned_program_path};

enum IoCode : int {
    io_ok = 0,
    io_file_not_found = 2,
    io_path_not_found = 3,
    io_too_many_open = 4,
    io_access_denied = 5,
    io_read_error = 100,
    io_write_error = 101,
    io_not_open = 103,
    io_bad_number = 106,
};

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The run-time code of a failed open, unlink or similar on path.
int code_of_errno(int err, const std::string& path) {
    switch (err) {
        case ENOENT: {
            // Name missing (2) or a directory on the way missing (3).
            std::size_t slash = path.rfind('/');
            if (slash != std::string::npos && slash > 0 && !is_directory(path.substr(0, slash)))
                return io_path_not_found;
            return io_file_not_found;
        }
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return io_path_not_found;
        case EMFILE:
        case ENFILE:
            return io_too_many_open;
        default:
            return io_access_denied;
    }
}

std::string current_directory() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    if (ec || p.empty()) return "/";
    return p.string();
}

bool is_blank_or_eol(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

constexpr int ctrl_z = 0x1A;

}  // namespace

// ---------------------------------------------------------------- command line and environment

void set_program_args(int argc, char** argv) {
    dos.args.clear();
    dos.argv0 = argc > 0 && argv && argv[0] ? argv[0] : "";
    for (int i = 1; i < argc; ++i) dos.args.emplace_back(argv[i] ? argv[i] : "");
}

const std::vector<std::string>& program_args() {
    return dos.args;
}

std::string program_path() {
    if (!dos.pinned_program_path.empty()) return dos.pinned_program_path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !p.empty()) return p.string();
    // Without /proc: the name the program was started by, when it has a directory.
    if (dos.argv0.find('/') != std::string::npos) return fexpand(dos.argv0);
    return "";
}

void set_program_path(const std::string& path) {
    dos.pinned_program_path = path;
}

std::string get_env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

// ---------------------------------------------------------------- paths

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string join_path(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string fsearch(const std::string& name, const std::string& dir_list) {
    if (name.empty()) return "";
    if (is_regular_file(name)) return name;
    if (name.front() == '/') return "";  // an absolute name is not looked for elsewhere
    std::size_t start = 0;
    while (start <= dir_list.size()) {
        std::size_t end = dir_list.find(':', start);
        if (end == std::string::npos) end = dir_list.size();
        std::string dir = dir_list.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;  // the current directory was tried first
        std::string candidate = join_path(dir, name);
        if (is_regular_file(candidate)) return candidate;
    }
    return "";
}

std::string fexpand(const std::string& path) {
    std::string full = (!path.empty() && path.front() == '/') ? path : current_directory() + "/" + path;
    bool trailing_slash = !path.empty() && path.back() == '/';
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= full.size()) {
        std::size_t end = full.find('/', pos);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    if (out.empty()) return "/";
    if (trailing_slash) out += '/';
    return out;
}

void fsplit(const std::string& path, std::string& dir, std::string& name, std::string& ext) {
    std::size_t slash = path.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    dir = path.substr(0, base);
    std::string last = path.substr(base);
    std::size_t dot = last.rfind('.');
    if (dot == std::string::npos || last == "." || last == "..") {
        name = last;
        ext.clear();
    } else {
        name = last.substr(0, dot);
        ext = last.substr(dot);
    }
}

// ---------------------------------------------------------------- text files

int ioresult() {
    int r = dos.last_io_result;
    dos.last_io_result = 0;
    return r;
}

void set_ioresult(int code) {
    dos.last_io_result = code;
}

TextFile::~TextFile() {
    if (f_) std::fclose(f_);
}

void TextFile::assign(const std::string& name) {
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    name_ = name;
    set_ioresult(io_ok);
}

void TextFile::reset() {
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    int fd = ::open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        set_ioresult(code_of_errno(errno, name_));
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set_ioresult(io_access_denied);
        return;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    f_ = ::fdopen(fd, "r");
    if (!f_) {
        ::close(fd);
        set_ioresult(io_too_many_open);
        return;
    }
    set_ioresult(io_ok);
}

static std::FILE* open_for_writing(const std::string& name, int extra_flags) {
    // Non-blocking so that a FIFO without a reader cannot hang the program.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extra_flags, 0666);
    if (fd < 0) {
        set_ioresult(errno == EEXIST ? io_access_denied : code_of_errno(errno, name));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set_ioresult(io_access_denied);
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        set_ioresult(io_too_many_open);
        return nullptr;
    }
    set_ioresult(io_ok);
    return f;
}

void TextFile::rewrite() {
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    f_ = open_for_writing(name_, O_TRUNC);
}

void TextFile::create_new() {
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    f_ = open_for_writing(name_, O_EXCL);
}

bool TextFile::eof() {
    if (!f_) {
        set_ioresult(io_not_open);
        return true;
    }
    int c = std::getc(f_);
    if (c == EOF) {
        set_ioresult(std::ferror(f_) ? io_read_error : io_ok);
        std::clearerr(f_);
        return true;
    }
    std::ungetc(c, f_);
    set_ioresult(io_ok);
    return c == ctrl_z;
}

bool TextFile::readln(std::string& line, std::size_t keep) {
    line.clear();
    if (!f_) {
        set_ioresult(io_not_open);
        return false;
    }
    bool any = false;
    bool cut = false;
    for (;;) {
        int c = getc_unlocked(f_);
        if (c == EOF || c == ctrl_z) {
            if (c == ctrl_z) std::ungetc(c, f_);  // stays at the end
            if (c == EOF && std::ferror(f_)) {
                std::clearerr(f_);
                set_ioresult(io_read_error);
                return false;
            }
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line.size() < keep)
            line += static_cast<char>(c);
        else
            cut = true;
    }
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    set_ioresult(io_ok);
    return any;
}

bool TextFile::skip_line() {
    std::string ignored;
    return readln(ignored, 0);
}

bool TextFile::read_int(long& value) {
    if (!f_) {
        set_ioresult(io_not_open);
        return false;
    }
    int c;
    do c = std::getc(f_);
    while (c != EOF && is_blank_or_eol(c));
    if (c == EOF && std::ferror(f_)) {
        std::clearerr(f_);
        set_ioresult(io_read_error);
        return false;
    }
    std::string token;
    while (c != EOF && c != ctrl_z && !is_blank_or_eol(c)) {
        token += static_cast<char>(c);
        c = std::getc(f_);
    }
    if (c != EOF) std::ungetc(c, f_);  // the blank or line end after the number stays
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    int base = 10;
    if (i < token.size() && token[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= token.size()) {
        set_ioresult(io_bad_number);
        return false;
    }
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LONG_MAX) + 1 : LONG_MAX;
    for (; i < token.size(); ++i) {
        char d = token[i];
        int digit;
        if (d >= '0' && d <= '9')
            digit = d - '0';
        else if (base == 16 && d >= 'a' && d <= 'f')
            digit = d - 'a' + 10;
        else if (base == 16 && d >= 'A' && d <= 'F')
            digit = d - 'A' + 10;
        else {
            set_ioresult(io_bad_number);
            return false;
        }
        if (magnitude > (limit - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) {
            set_ioresult(io_bad_number);  // beyond the range of a long
            return false;
        }
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    if (negative)
        value = magnitude == static_cast<unsigned long long>(LONG_MAX) + 1 ? LONG_MIN
                                                                           : -static_cast<long>(magnitude);
    else
        value = static_cast<long>(magnitude);
    set_ioresult(io_ok);
    return true;
}

bool TextFile::write(const std::string& text) {
    if (!f_) {
        set_ioresult(io_not_open);
        return false;
    }
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f_) != text.size()) {
        std::clearerr(f_);
        set_ioresult(io_write_error);
        return false;
    }
    set_ioresult(io_ok);
    return true;
}

void TextFile::close() {
    if (!f_) {
        set_ioresult(io_not_open);
        return;
    }
    int r = std::fclose(f_);
    f_ = nullptr;
    set_ioresult(r == 0 ? io_ok : io_write_error);
}

void TextFile::erase() {
    if (f_) {  // an open file is not erased
        set_ioresult(io_access_denied);
        return;
    }
    if (::unlink(name_.c_str()) != 0) {
        set_ioresult(code_of_errno(errno, name_));
        return;
    }
    set_ioresult(io_ok);
}

// ---------------------------------------------------------------- memory

static long available_memory() {
    struct sysinfo si {};
    if (::sysinfo(&si) != 0) return 0;
    unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
    unsigned long long bytes = (static_cast<unsigned long long>(si.freeram) + si.bufferram) * unit;
    const unsigned long long cap = 0x7FFFFFFFull;  // a 32-bit long
    return static_cast<long>(bytes > cap ? cap : bytes);
}

long memavail() {
    return available_memory();
}
long maxavail() {
    return available_memory();
}
