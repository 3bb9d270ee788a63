/*
 * Keeps the one emulated machine, the list of module states and the current host. reset_machine
 * replaces the whole machine value, then runs the registered resets in the order they were added.
 */
#include "platform/machine.h"

#include "platform/host.h"
#include "platform/module_state.h"

const std::array<uint32_t, 16> pc_colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

std::vector<ModuleStateEntry>& state_registry() {
    // A local static is built on first use, so a registration that runs during the static
    // initialisation of another source file finds the list ready.
    static std::vector<ModuleStateEntry> states;
    return states;
}

}  // namespace

const std::vector<ModuleStateEntry>& module_states() {
    return state_registry();
}

void register_module_state(ModuleStateEntry entry) {
    state_registry().push_back(std::move(entry));
}

void reset_module_states() {
    for (const ModuleStateEntry& s : state_registry()) s.reset();
}

Machine& machine() {
    static Machine m;
    return m;
}

void reset_machine(Adapter adapter, uint8_t video_mode) {
    Machine& m = machine();
    auto printer = m.printer;  // the port keeps its printer
    bool echo = m.echo_stdout;
    m = Machine{};
    m.adapter = adapter;
    m.video_mode = video_mode;
    m.startup_mode = video_mode;
    m.printer = printer;
    m.echo_stdout = echo;
    if (video_mode == 7) {
        m.cursor_start = 12;
        m.cursor_end = 13;
    }
    // Machine{} leaves the cells zero, while a blank screen is spaces with attribute 7.
    for (std::size_t i = 0; i < m.text.size(); i += 2) {
        m.text[i] = ' ';
        m.text[i + 1] = 0x07;
    }
    reset_module_states();
}

namespace {

Host* current_host = nullptr;

}  // namespace

// Scopes nest: each puts back the host it found, so they must end in reverse order.
ScopedHost::ScopedHost(Host& h) : before_(current_host) {
    set_host(&h);
}

ScopedHost::~ScopedHost() {
    set_host(before_);
}

Host& host() {
    static VirtualClockHost fallback;
    return current_host ? *current_host : fallback;
}

void set_host(Host* h) {
    current_host = h;
}
