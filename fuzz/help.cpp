// The help-file reader and viewer: a help file of any contents, one of its
// volumes shown for a topic and paged by PgDn/PgUp until Esc.  The first
// byte chooses the volume, the second the eight page keys (bit set: PgDn,
// clear: PgUp); the rest is the file.
#include "program/entry/help.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hosts/headless/headless.h"
#include "hosts/shared/keyscript.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "program/text_windows/legend.h"
#include "program/text_windows/screen.h"
#include "program/text_windows/twindows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int volume = 1 + data[0] % 8;
    std::string script;
    for (int bit = 0; bit < 8; ++bit) script += (data[1] >> bit) & 1 ? "PgDn " : "PgUp ";
    script += "Esc Esc Esc";

    const std::string path = fuzz_scratch_dir() + "/OBRAVIK.HLP";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 2, static_cast<std::streamsize>(size - 2));
        FUZZ_CHECK(static_cast<bool>(out), "the scratch help file is written");
    }

    std::vector<ScriptStep> steps;
    std::string error;
    FUZZ_CHECK(parse_key_script(script, steps, error), "the page keys parse");
    machine().echo_stdout = false;
    reset_machine(Adapter::vga, 3);
    HeadlessHost host(std::move(steps));
    set_host(&host);
    init_text_toolkit();
    init_windows();
    show_key_legend(17);
    help_state = HelpState{};
    help_state.help_topic[1] = static_cast<int8_t>(volume);
    help_state.help_file_path = path;
    const int stack = screen_state.saved_screen_count;
    bool closed = false;
    try {
        show_help(1);
        closed = true;
    } catch (const RunError&) {
        // An I/O failure while reading ends the program through its handler.
    } catch (const ScriptExhausted&) {
        FUZZ_CHECK(false, "the viewer closes on Esc");
    }
    if (closed)
        FUZZ_CHECK(screen_state.saved_screen_count == stack, "the viewer gives back every screen it saved");
    set_host(nullptr);
    return 0;
}
