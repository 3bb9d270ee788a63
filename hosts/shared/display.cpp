/*
 * Looks for a display through environment variables alone; one that is set but empty counts as not
 * set.
 */
#include "hosts/shared/display.h"

#include <cstdlib>

#include "hosts/shared/host_texts.h"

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
    return host_text::no_display();
}
