// The full front end: the real hosts and the loadable modules.
#include "hosts/front/open_hosts.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/sdl/sdl_host.h"
#include "hosts/shared/display.h"
#include "hosts/terminal/terminal_host.h"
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

}  // namespace

bool hands_over(const CommandLine&, char**, std::string&) {
    return false;  // this executable runs everything
}

std::unique_ptr<Host> open_real_host(const std::string& host_name, uint8_t& text_mode, std::string& error) {
    std::unique_ptr<Host> host;
    std::string why_sdl, why_term;
    if (host_name.empty() || host_name == "sdl") {
        host = open_window_host(why_sdl);
        if (!host && host_name == "sdl") {
            error = "cannot open a window: " + why_sdl;
            return nullptr;
        }
    }
    // By default the terminal is chosen only when it can be driven.
    std::string terminal_refused = terminal_unusable_reason();
    if (!host && (host_name == "terminal" || (host_name.empty() && terminal_refused.empty()))) {
        bool colour = true;
        host = open_terminal_host(colour, why_term);
        if (!host) {
            error = "cannot use the terminal: " + why_term;
            return nullptr;
        }
        if (!colour) text_mode = 7;
    }
    if (!host)
        error = "no window (" + why_sdl + ") and no terminal (" + terminal_refused +
                "); run it in a terminal, or use --host headless with --keys,"
                " or a batch option (see obravik --help)";
    return host;
}
