/*
 * Finds out what the terminal can show, from its environment, from terminfo and from its own
 * replies. The colour depth is settled from TERM, COLORTERM and tput, without asking the terminal.
 * For pictures, a string of queries is written and standard input is read until the device
 * attributes reply arrives or time runs out. Keys typed meanwhile come in on the same stream, so
 * the parser separates them from the replies and hands them back to the caller.
 */
#include "hosts/terminal/term_query.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/shared/host_texts.h"
#include "hosts/terminal/term_restore.h"

namespace {

// The monotonic clock, so that setting the system time cannot stretch or cut the wait.
uint64_t now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

// The number of colours terminfo gives the terminal: 0 when it does not
// say, -1 for none.
int terminfo_colours() {
    int n = 0;
    if (FILE* p = popen("tput colors 2>/dev/null", "r")) {
        char buf[32] = {0};
        // When tput is missing or prints nothing, n stays 0, which counts as unknown and not as no
        // colours.
        if (std::fgets(buf, sizeof buf, p) != nullptr) n = std::atoi(buf);
        pclose(p);
    }
    return n;
}

// A count of 0 is unknown and passes as colour, 8 passes, 4 and -1 do not. The name is tested
// first, so vt100 or xterm-mono is refused whatever the count.
bool colour_terminal(const std::string& term, int colours) {
    if (term.empty() || term.rfind("vt", 0) == 0) return false;
    if (term.size() > 2 &&
        (term.compare(term.size() - 2, 2, "-m") == 0 || term.find("-mono") != std::string::npos))
        return false;
    return !(colours < 0 || (colours > 0 && colours < 8));  // none (-1), or a few
}

}  // namespace

// An empty result means the terminal is accepted; otherwise it is the text that tells the user why
// not.
std::string terminal_refusal(const char* term) {
    std::string t = term ? term : "";
    if (t.empty()) return host_text::term_not_set();
    if (t == "dumb" || t == "unknown" || t == "emacs" || t == "cons25-dumb" || t.rfind("dumb-", 0) == 0)
        return host_text::term_cannot_show(t);
    return {};
}

ColourDepth colour_depth(const char* term, const char* colorterm, int colours) {
    // Comes before COLORTERM, so a mono terminal stays mono even with COLORTERM=truecolor.
    if (!colour_terminal(term ? term : "", colours)) return ColourDepth::mono;
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColourDepth::truecolor;
    // The fixed colours of a 256-colour palette show the PC's colours as
    // they are; the first 16 are the terminal theme's (brown may be yellow).
    if (colours >= 256) return ColourDepth::ansi256;
    return ColourDepth::ansi16;
}

ColourDepth terminal_colour_depth() {
    return colour_depth(std::getenv("TERM"), std::getenv("COLORTERM"), terminfo_colours());
}

// Either sign is enough: a TMUX that is not empty, or a TERM such as screen-256color.
bool inside_multiplexer(const char* tmux, const char* term) {
    if (tmux && *tmux) return true;
    const std::string t = term ? term : "";
    return t.rfind("tmux", 0) == 0 || t.rfind("screen", 0) == 0;
}

std::string capability_queries(bool multiplexer) {
    // kitty graphics query (not through tmux or screen: they take the
    // sequence for a window title, and show no kitty pictures), cell size in
    // pixels, XTSMGRAPHICS (the sixel geometry now), primary device attributes.
    std::string q = multiplexer ? "" : "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    // The device attributes come last because nearly every terminal answers them, and in order:
    // once that reply is in, the others have come or will not come.
    return q + "\x1b[16t\x1b[?2;1;0S\x1b[c";
}

// Starts from the beginning of got at each call and rebuilds typed, so it can be called again as
// got grows. True means the device attributes reply was found. Values in caps are set but never
// reset.
bool parse_replies(const std::string& got, TermCapabilities& caps, std::string& typed) {
    typed.clear();
    bool da = false;
    std::size_t i = 0;
    while (i < got.size()) {
        if (got.compare(i, 3, "\x1b_G") == 0) {
            std::size_t end = got.find("\x1b\\", i);
            if (end == std::string::npos) break;
            std::string body = got.substr(i + 3, end - i - 3);
            // 31 is the id sent in the query.
            if (body.find("i=31") != std::string::npos && body.find("OK") != std::string::npos)
                caps.kitty = true;
            i = end + 2;
            continue;
        }
        if (got.compare(i, 2, "\x1b[") == 0) {
            std::size_t j = i + 2;
            // Skips the parameter and intermediate bytes; the byte after them is the final one,
            // which tells the kind of reply.
            while (j < got.size() && static_cast<unsigned char>(got[j]) >= 0x20 &&
                   static_cast<unsigned char>(got[j]) <= 0x3F)
                ++j;
            if (j >= got.size()) break;
            std::string params = got.substr(i + 2, j - i - 2);
            char f = got[j];
            if (f == 'c' && !params.empty() && params[0] == '?') {
                // ?62;4;... : attribute 4 is sixel graphics
                std::string list = params.substr(1) + ";";
                std::size_t a = 0;
                while (a < list.size()) {
                    std::size_t b = list.find(';', a);
                    // Whole items are compared, so 64 or 14 does not pass for 4. The added
                    // semicolon ends the last item as well.
                    if (list.substr(a, b - a) == "4") caps.sixel = true;
                    a = b + 1;
                }
                da = true;
                i = j + 1;
                continue;
            }
            if (f == 't' && params.rfind("6;", 0) == 0) {
                int h = 0, w = 0;
                // Height comes before width: 6;16;8 is a cell 8 wide and 16 high. A size out of
                // range is ignored, but the reply is still removed from the typed bytes.
                if (std::sscanf(params.c_str(), "6;%d;%d", &h, &w) == 2 && h > 0 && w > 0 && h < 1000 &&
                    w < 1000) {
                    caps.cell_h = h;
                    caps.cell_w = w;
                }
                i = j + 1;
                continue;
            }
            if (f == 'S' && params.rfind("?2;", 0) == 0) {
                // ?2;0;W;H : the largest sixel picture now (status 0: success)
                int status = -1, w = 0, h = 0;
                if (std::sscanf(params.c_str(), "?2;%d;%d;%d", &status, &w, &h) == 3 && status == 0 &&
                    w > 0 && h > 0) {
                    caps.sixel_max_w = w;
                    caps.sixel_max_h = h;
                }
                i = j + 1;
                continue;
            }
        }
        // Anything else was typed. Of an arrow key's ESC [ A only the ESC is taken here, and the
        // rest follows in the next rounds.
        typed += got[i];
        ++i;
    }
    // An incomplete reply at the end stays with the typed bytes.
    if (i < got.size()) typed.append(got, i, std::string::npos);
    return da;
}

TermCapabilities query_capabilities(int timeout_ms, std::string& typed) {
    TermCapabilities caps;
    const bool multiplexer = inside_multiplexer(std::getenv("TMUX"), std::getenv("TERM"));
    write_terminal(capability_queries(multiplexer));
    std::string got;
    // One deadline for all the reads together, so steady typing cannot prolong the wait.
    const uint64_t until = now_ms() + static_cast<uint64_t>(timeout_ms);
    bool da = false;
    while (!da) {
        uint64_t now = now_ms();
        if (now >= until) break;
        struct pollfd p {
            STDIN_FILENO, POLLIN, 0
        };
        // A timeout or a signal ends up here; the clock at the top of the loop decides whether to
        // go on.
        if (poll(&p, 1, static_cast<int>(until - now)) <= 0) continue;
        char buf[512];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
        // A throwaway result: inside the loop only the end mark matters, and caps is filled once
        // from all the bytes below.
        TermCapabilities seen;
        da = parse_replies(got, seen, typed);
    }
    // Also runs after a timeout, so the replies that did come still count.
    parse_replies(got, caps, typed);
    if (multiplexer) caps.kitty = false;
    return caps;
}
