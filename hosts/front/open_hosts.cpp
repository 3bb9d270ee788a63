// The full front end: the real hosts and the loadable modules.
#include "hosts/front/open_hosts.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/batchio.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/shared/display.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/messages.h"
#include "services/modules.h"

namespace {

// The system's loader, registered before main runs: the modules link
// against the platform this executable exports.
void* open_with_dlopen(const char* path, std::string& why) {
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* reason = dlerror();
        why = reason ? reason : "";
    }
    return h;
}

void* symbol_with_dlsym(void* module, const char* symbol) {
    dlerror();
    return dlsym(module, symbol);
}

const ModuleLoader system_loader{open_with_dlopen, symbol_with_dlsym};
[[maybe_unused]] const bool loader_registered = (set_module_loader(&system_loader), true);

constexpr const char* sdl_package = "libsdl2-2.0-0";

void* window_module(std::string& error) {
    return open_module("sdl", sdl_package, error);
}

// nullptr and a one-line reason in error when no window opens here (no
// display, the window module or SDL2 is not installed, SDL fails).
std::unique_ptr<Host> open_window_host(std::string& error) {
    if (!display_present()) {
        error = no_display_reason();
        return nullptr;
    }
    void* m = window_module(error);
    if (!m) return nullptr;
    auto make = module_function<decltype(&obravik_sdl_host)>(m, "obravik_sdl_host", error);
    if (!make) return nullptr;
    return std::unique_ptr<Host>(make(error));
}

// True when OBRAVIK_LOCAL_TONES asks for the beeps on this machine's
// loudspeaker as well as the terminal's bell.
bool local_tones_asked() {
    const char* v = std::getenv("OBRAVIK_LOCAL_TONES");
    return v && *v && std::string(v) != "0";
}

// The terminal host; nullptr and the reason in error when the terminal cannot
// be used.  colour is false on a terminal without colours.
std::unique_ptr<Host> open_terminal_host(bool& colour, std::string& error) {
    // The terminal's bell sounds where the user is (over SSH too); this
    // machine's loudspeaker plays the beeps only when asked.
    std::unique_ptr<ToneOutput> tones;
    std::string why;
    if (void* m = local_tones_asked() ? window_module(why) : nullptr) {
        if (auto make = module_function<decltype(&obravik_sdl_tones)>(m, "obravik_sdl_tones", why))
            tones.reset(make(why));
    }
    return make_terminal_host(colour, error, std::move(tones));
}

std::unique_ptr<Host> open_window(uint8_t&, std::string& why) {
    return open_window_host(why);
}

std::unique_ptr<Host> open_terminal(uint8_t& text_mode, std::string& why) {
    bool colour = true;
    std::unique_ptr<Host> host = open_terminal_host(colour, why);
    if (host && !colour) text_mode = 7;
    return host;
}

// The real hosts, in the order a run without --host tries them.  A new host
// is its folder and one row here.
struct RealHost {
    const char* name;     // its --host value
    const char* missing;  // the message's part when none opens (a msgid; %s: why)
    const char* refused;  // the message when it was asked for and cannot open (a msgid; %s: why)
    std::unique_ptr<Host> (*open)(uint8_t& text_mode, std::string& why);
    // Why it is not even tried by default ("" when it is; nullptr: always tried, and its failure
    // only one of the reasons).
    std::string (*unusable)();
};
// clang-format off
const RealHost real_hosts[] = {
    {"sdl",      "brak okna (%s)",      "nie mozna otworzyc okna: %s",   open_window,   nullptr},
    {"terminal", "brak terminala (%s)", "nie mozna uzyc terminala: %s", open_terminal, terminal_unusable_reason},
};
// clang-format on

}  // namespace

bool known_host(const std::string& host_name, std::string& error) {
    if (host_name == "headless") return true;
    std::string names;
    for (const RealHost& h : real_hosts) {
        if (host_name == h.name) return true;
        names += std::string(h.name) + ", ";
    }
    error = tr("nieznany host \"%s\" (do wyboru: %s lub headless)",
               {shown(host_name), names.substr(0, names.size() - 2)});
    return false;
}

bool hands_over(const CommandLine&, char**, std::string&) {
    return false;  // this executable runs everything
}

std::unique_ptr<Host> open_real_host(const std::string& host_name, uint8_t& text_mode, std::string& error) {
    const RealHost* asked = nullptr;
    for (const RealHost& h : real_hosts)
        if (host_name == h.name) asked = &h;
    if (!host_name.empty() && !known_host(host_name, error)) return nullptr;
    if (asked) {
        std::string why;
        std::unique_ptr<Host> host = asked->open(text_mode, why);
        if (!host) error = tr(asked->refused, {why});
        return host;
    }
    // By default each in turn, where it can be tried, and the reasons of all
    // when none opens.
    std::string reasons;
    for (const RealHost& h : real_hosts) {
        std::string why = h.unusable ? h.unusable() : std::string();
        if (why.empty()) {
            if (std::unique_ptr<Host> host = h.open(text_mode, why)) return host;
            if (h.unusable) {  // it could be tried but failed: say why
                error = tr(h.refused, {why});
                return nullptr;
            }
        }
        const std::string missing = tr(h.missing, {why});
        reasons = reasons.empty() ? missing : tr("%s i %s", {reasons, missing});
    }
    error =
        tr("%s; uruchom program w terminalu albo uzyj --host headless z --keys lub zadania wsadowego "
           "(zobacz obravik --help)",
           {reasons});
    return nullptr;
}
