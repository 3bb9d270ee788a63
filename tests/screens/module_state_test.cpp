// Every module state goes back to its start value with the machine: nothing
// a run of the program leaves behind survives into the next start.
#include "platform/module_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "batch/options.h"
#include "batch/tasks.h"
#include "hosts/headless/headless.h"
#include "hosts/shared/keyscript.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"

namespace {

std::vector<std::string> states_not_at_start() {
    std::vector<std::string> names;
    for (const ModuleStateEntry& s : module_states())
        if (!s.at_start()) names.emplace_back(s.name);
    return names;
}

}  // namespace

// The program runs through the P form (typing in overwrite mode), the
// result screen and a failed graphics start on a second machine; after the
// reset that the program and the tests start from, every state is at its
// start value, the graphics library names no stale driver file, and every
// module of the program has registered its state.
TEST(ModuleState, EveryStateIsAtItsStartValueAfterTheReset) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_key_script("Enter S Ins Enter Esc Esc T", steps, error)) << error;
    HeadlessHost host(std::move(steps));
    machine().echo_stdout = false;
    set_host(&host);
    set_program_path(OBRAVIK_DATA_DIR "/obravik");  // the driver files lie beside it
    CommandLine cl;
    cl.program_args = {"/m"};
    EXPECT_EQ(run_program_on_host(cl, 3), 0) << machine().stdout_copy;

    // A driver file that is not there: its name goes into the message.
    int driver = VGA, mode = VGAHI;
    initgraph(driver, mode, "/nonexistent-driver-dir/");
    EXPECT_NE(grapherrormsg(grFileNotFound).find("("), std::string::npos);

    const std::vector<std::string> dirty = states_not_at_start();
    for (const char* name :
         {"field_state", "screen_state", "vports_state", "form_state", "dos", "graph library"})
        EXPECT_NE(std::find(dirty.begin(), dirty.end(), name), dirty.end()) << name << " was not used";

    reset_machine();
    EXPECT_EQ(states_not_at_start(), std::vector<std::string>{});
    EXPECT_EQ(grapherrormsg(grFileNotFound), "Graphics driver file not found");
    set_host(nullptr);
    set_program_path("");

    std::set<std::string> registered;
    for (const ModuleStateEntry& s : module_states()) registered.insert(s.name);
    for (const char* name :
         {"keys_state", "screen_state", "windows_state", "legend_state", "exit_state", "vports_state",
          "print_state", "print_margin_state", "gscreen_state", "key_bar_state", "menu_state", "field_state",
          "help_state", "form_state", "screens_state", "result_state", "dos", "graph library"})
        EXPECT_EQ(registered.count(name), 1u) << name;
}
