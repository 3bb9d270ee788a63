// The key-script parser, and the headless host typing what it parsed: every
// normal step at a wait, every busy step at the polls and delays between.
#include "hosts/shared/keyscript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hosts/headless/headless.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "platform/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_key_script(text, steps, error)) {
        FUZZ_CHECK(!error.empty(), "a refused script names its fault");
        return 0;
    }
    std::size_t keys = 0;
    for (const ScriptStep& s : steps) keys += s.keys.size();
    FUZZ_CHECK(keys <= size * 16 + 16, "no token makes more keys than a text of its length could");

    machine().echo_stdout = false;
    reset_machine(Adapter::vga, 3);
    HeadlessHost host(steps);
    set_host(&host);
    // Waits and polls in a fixed rhythm until the script is used up; each
    // wait takes at least one step, so this ends within steps.size() waits.
    std::size_t waits = 0;
    try {
        for (;;) {
            FUZZ_CHECK(waits <= steps.size(), "every wait takes a step");
            host.pump(machine(), true);
            ++waits;
            host.pump(machine(), false);
            host.pump(machine(), false);
            host.sleep_ms(machine(), 1);
            machine().keys.clear();
        }
    } catch (const ScriptExhausted&) {
    }
    FUZZ_CHECK(host.steps_left() == 0, "a used-up script has no steps left");
    set_host(nullptr);
    return 0;
}
