#include "hosts/front/open_hosts.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/sdl/sdl_host.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/modules.h"

namespace {

constexpr const char* sdl_package = "libsdl2-2.0-0";

void* window_module(std::string& error) {
    return open_module("sdl", sdl_package, error);
}

bool display_present() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

std::unique_ptr<Host> open_window_host(std::string& error) {
    if (!display_present()) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    void* m = window_module(error);
    if (!m) return nullptr;
    auto make = module_function<decltype(&obravik_sdl_host)>(m, "obravik_sdl_host", error);
    if (!make) return nullptr;
    return std::unique_ptr<Host>(make(error));
}

bool local_tones_asked() {
    const char* v = std::getenv("OBRAVIK_LOCAL_TONES");
    return v && *v && std::string(v) != "0";
}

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
