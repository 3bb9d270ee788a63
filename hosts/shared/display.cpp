#include "hosts/shared/display.h"

#include <cstdlib>

namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool display_present() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

std::string no_display_reason() {
    return "no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are not set)";
}
