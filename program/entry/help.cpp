#include "program/entry/help.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/messages.h"
#include "platform/module_state.h"
#include "platform/pckeys.h"
#include "platform/runtime.h"
#include "program/text_windows/legend.h"
#include "program/text_windows/screen.h"

HelpState help_state;
static const ModuleStateRegistration help_registration{"help_state", help_state};

namespace {

constexpr int page_lines = 20;
constexpr int max_pages = 4;
constexpr int max_volume_lines = page_lines * max_pages;
constexpr std::size_t line_width = 60;

// An I/O failure after the name check ends the program.
void check_io(const char* where) {
    int code = ioresult();
    if (code != 0) run_error(code, where);
}

// The line counts of line 1: as many leading decimal integers as it holds.
std::vector<long> read_counts(const std::string& line) {
    std::vector<long> counts;
    const char* p = line.c_str();
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
        if (*p == '\0') break;
        char* after = nullptr;
        errno = 0;
        long v = std::strtol(p, &after, 10);
        if (after == p || (*after != '\0' && *after != ' ' && *after != '\t' && *after != '\r')) break;
        if (errno == ERANGE) v = LONG_MAX;
        counts.push_back(v);
        p = after;
    }
    return counts;
}

// Of a line only this much is kept (the text is cut to 60 characters, the
// counts need a few dozen): a huge line is read past, never held.
constexpr std::size_t max_kept_line = 4096;

bool next_line(TextFile& f, std::string& line) {
    if (f.eof()) {
        check_io("help eof");
        return false;
    }
    check_io("help eof");
    bool ok = f.readln(line, max_kept_line);
    check_io("help read");
    if (!ok) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file written with CR LF line ends
    return true;
}

// Reads the lines of one volume (at most 80 of them, each cut to 60
// characters); false when the file does not hold them.
bool read_volume(int volume, std::vector<std::string>& lines) {
    TextFile f;
    f.assign(help_state.help_file_path);
    f.reset();
    check_io("help open");
    std::string line;
    bool ok = next_line(f, line);
    std::vector<long> counts;
    if (ok) counts = read_counts(line);
    ok = ok && static_cast<int>(counts.size()) >= volume;
    long n = 0;
    if (ok) {
        unsigned long long skip = 0;
        for (int v = 0; v < volume - 1 && ok; ++v) {
            if (counts[v] < 0)
                ok = false;
            else
                skip += static_cast<unsigned long long>(counts[v]);
        }
        n = counts[volume - 1];
        if (n < 0) ok = false;
        for (unsigned long long i = 0; ok && i < skip; ++i) {
            if (f.eof()) ok = false;
            check_io("help eof");
            if (ok) {
                f.skip_line();
                check_io("help skip");
            }
        }
    }
    long shown = n < max_volume_lines ? n : max_volume_lines;
    for (long i = 0; ok && i < shown; ++i) {
        ok = next_line(f, line);
        if (ok) lines.push_back(cut(line, line_width));
    }
    f.close();
    check_io("help close");
    return ok;
}

void legend_colours() {
    if (screen_state.is_mono) {
        textcolor(screen_state.normal_background);
        textbackground(screen_state.normal_foreground);
    } else {
        textcolor(0);
        textbackground(7);
    }
}

// Row 25: the legend centred in black on light grey, with its key names in
// the highlight attribute: spans of (offset from the first column, cells).
void help_legend(const std::string& text, std::initializer_list<std::pair<int, int>> spans) {
    legend_colours();
    gotoxy(1, 25);
    clreol();
    uint8_t x = 0;
    write_centred(text, 25, x);
    for (auto [offset, count] : spans)
        paint_attributes(static_cast<int16_t>(x + offset), 25, count, legend_state.legend_highlight);
}

void draw_lines(const std::vector<std::string>& lines, std::size_t first, std::size_t count) {
    int16_t h = static_cast<int16_t>(count / 2);
    int16_t k = static_cast<int16_t>(count - h);
    draw_box("", "", screen_state.help_colours, 9, 72, static_cast<int16_t>(12 - k),
             static_cast<int16_t>(13 + h));
    for (std::size_t i = 1; i <= count; ++i)
        write_at(11, static_cast<int16_t>(12 - k + i), lines[first + i - 1]);
}

// One key as a single code: the character, or the code of an extended key.
uint8_t read_code() {
    uint8_t c = readkey();
    return c == 0 ? readkey() : c;
}

const char* page_legend(int page, int pages) {
    if (page == 1) return "Esc - powrot   PgDn - strona nastepna";
    if (page == pages) return "Esc - powrot   PgUp - strona poprzednia";
    return "Esc - powrot   PgDn/PgUp - strona nastepna/strona poprzednia";
}

bool is_device_name(const std::string& name) {
    static const char* const devices[] = {"CON", "PRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "NUL", "AUX"};
    std::string dir, base, ext;
    fsplit(name, dir, base, ext);
    std::string up;
    for (char c : base.substr(0, 8)) up.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    for (const char* d : devices)
        if (up == d) return true;
    return false;
}

// A help file that is there but cannot be read (no permission, a directory
// in its place) is told apart from a missing one.
bool help_file_unreadable(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode)) return false;
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == EACCES || errno == EPERM || errno == EISDIR || errno == EIO;
    ::close(fd);
    return false;
}

}  // namespace

uint8_t classify_file(const std::string& name) {
    // The whole name is used: a path of more than 80 characters is common on
    // Linux and must not turn an existing file into a missing one.
    if (name.empty() || name == " " || name == "..") return 0;

    // Devices, FIFOs and sockets are never opened: opening one can block.
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
            return 3;
        if (S_ISDIR(st.st_mode)) return 0;
    }

    TextFile f;
    f.assign(name);
    f.reset();
    if (ioresult() == 0) {
        f.close();
        ioresult();
        return is_device_name(name) ? 3 : 1;
    }
    // Missing (or unreadable): can it be created?  Only a file that this
    // call creates itself is erased again; an existing file is never touched.
    f.create_new();
    if (ioresult() != 0) return 0;
    f.close();
    check_io("classify close");
    f.erase();
    check_io("classify erase");
    return 2;
}

void show_help(uint8_t topic) {
    if (topic > 22) run_error(rt_range_check, "show_help topic");
    int volume = help_state.help_topic[topic];
    if (volume <= 0) return;
    if (help_file_unreadable(help_state.help_file_path)) {
        message_wait_esc(tr("Brak dostepu do pliku ") + help_state.help_file_path);
        return;
    }
    if (classify_file(help_state.help_file_path) != 1) {
        message_wait_esc(tr("Brak pliku ") + help_state.help_file_path);
        return;
    }
    std::vector<std::string> lines;
    if (!read_volume(volume, lines)) {
        message_wait_esc(tr("Uszkodzony plik pomocy ") + help_state.help_file_path);
        return;
    }

    bool was_visible = screen_state.cursor_visible == 1;
    set_cursor_visible(false);
    legend_colours();

    const int n = static_cast<int>(lines.size());
    if (n <= page_lines) {
        save_screen();
        help_legend(tr("Esc - powrot"), {{0, 3}});
        draw_lines(lines, 0, lines.size());
        empty_type_ahead();
        while (read_code() != 27) {
        }
        restore_screen();
    } else {
        const int pages = (n + page_lines - 1) / page_lines;
        int page = 1;
        save_screen();
        for (;;) {
            save_screen();
            if (page == 1 || page == pages)
                help_legend(tr(page_legend(page, pages)), {{0, 3}, {15, 4}});
            else
                help_legend(tr(page_legend(page, pages)), {{0, 3}, {15, 4}, {19, 5}});
            std::size_t first = static_cast<std::size_t>((page - 1) * page_lines);
            std::size_t count = std::min<std::size_t>(page_lines, lines.size() - first);
            draw_lines(lines, first, count);
            empty_type_ahead();
            int next = page;
            uint8_t code = 0;
            while (next == page) {
                code = read_code();
                if (code == pckey::esc) break;
                if (code == pckey::pgdn && page < pages) next = page + 1;  // (and "Q")
                if (code == pckey::pgup && page > 1) next = page - 1;      // (and "I")
            }
            restore_screen();
            if (code == pckey::esc) break;
            page = next;
        }
        restore_screen();
    }

    textbackground(screen_state.normal_background);
    textcolor(screen_state.normal_foreground);
    set_cursor_visible(was_visible);
}
