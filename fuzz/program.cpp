// The whole program on the headless machine, typed at by the input: every
// byte one key of the program's (the low seven bits choose it, the high bit
// types it while the program is busy).  The help file and the driver files
// are the program's own; printouts go to a printer in memory.  The program
// must end in one of its ways: a deliberate end, the termination handler of
// a run-time error, or a wait for a key after the last key.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "batch/options.h"
#include "batch/startup.h"
#include "fuzz_support.h"
#include "hosts/headless/headless.h"
#include "hosts/shared/keyscript.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "program/driver/driver.h"
#include "program/text_windows/exitproc.h"

namespace {

// The keys that the program's screens know, and a few that they do not.
const char* const key_tokens[] = {
    "Enter",
    "Esc",
    "Space",
    "Bksp",
    "Tab",
    "Up",
    "Down",
    "Left",
    "Right",
    "Home",
    "End",
    "PgUp",
    "PgDn",
    "Ins",
    "Del",
    "F1",
    "F2",
    "F3",
    "F10",
    "Ctrl+Left",
    "Ctrl+Right",
    "Ctrl+Enter",
    "Ctrl+Bksp",
    "Alt+G",
    "Alt+D",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    ".",
    "-",
    "+",
    "e",
    "E",
    ",",
    "S",
    "I",
    "K",
    "T",
    "D",
    "N",
    "s",
    "i",
    "k",
    "t",
    "d",
    "n",
    "x",
    "Q",
    "/",
    "\"#\"",
    "{ Enter Esc }",
    "{ 0 . 3 Enter }",
};
constexpr std::size_t key_token_count = sizeof key_tokens / sizeof key_tokens[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 400) return 0;  // long enough to reach every screen several times
    std::string script;
    std::size_t prints = 0;  // presses of D: each asks for one printout at most
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] & 0x80) script += '~';
        const std::string token = key_tokens[(data[i] & 0x7F) % key_token_count];
        if (token == "D" || token == "d") ++prints;
        script += token;
        script += ' ';
    }
    std::vector<ScriptStep> steps;
    std::string error;
    FUZZ_CHECK(parse_key_script(script, steps, error), "the keys parse");

    machine().echo_stdout = false;
    HeadlessHost host(std::move(steps));
    set_host(&host);
    CommandLine cl;
    set_program_path(OBRAVIK_DATA_DIR "/obravik");
    start_modules(cl, 3);
    auto printer = std::make_shared<CapturePrinter>();
    machine().printer = printer;
    try {
        try {
            run_program();
        } catch (const RunError& e) {
            exit_handler(e.code);
        } catch (const std::bad_alloc&) {
            exit_handler(rt_heap_overflow);
        }
    } catch (const ProgramExit&) {
    } catch (const ScriptExhausted&) {
    }
    // A printout of the 640x350 screen is about 31 kB; none may run away
    // beyond what the presses of D asked for.
    constexpr std::size_t printout_bound = 64 * 1024;
    FUZZ_CHECK(printer->bytes.size() <= prints * printout_bound, "no printout runs away");
    set_host(nullptr);
    set_program_path("");
    return 0;
}
