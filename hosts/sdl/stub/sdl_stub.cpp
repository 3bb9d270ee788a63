// The window host when the program is built without SDL2.
#include "hosts/front/hosts.h"

std::unique_ptr<Host> make_sdl_host(std::string& error) {
    error = "built without SDL2";
    return nullptr;
}

bool sdl_host_available() { return false; }
