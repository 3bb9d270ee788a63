// The state structs of the modules, put back to their start values in one
// place.
//
// Every module keeps its mutable variables in one state struct whose default
// member initialisers are its start values, and registers it where it is
// defined:
//
//     KeyBarState key_bar_state;
//     static const ModuleStateRegistration key_bar_registration{"key_bar_state", key_bar_state};
//
// reset_machine() resets every registered state with the machine, so that
// nothing a run left behind survives into the next (a test's or the page's
// next start of the program).  Only the modules linked into a program
// register, so a test of the lower layers resets just those.  A state whose
// reset keeps part of it (the PC's pinned program path) names the part.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <vector>

struct ModuleStateEntry {
    const char* name;
    std::function<void()> reset;     // to the start value
    std::function<bool()> at_start;  // equal to the start value (what a reset keeps aside)
};

// The registered states, in the order they registered.
const std::vector<ModuleStateEntry>& module_states();
void register_module_state(ModuleStateEntry entry);
// Every registered state to its start value (called by reset_machine).
void reset_module_states();

struct ModuleStateRegistration {
    // The state goes back to T{}.
    template <std::equality_comparable T>
    ModuleStateRegistration(const char* name, T& state) {
        register_module_state({name, [&state] { state = T{}; }, [&state] { return state == T{}; }});
    }
    // The state goes back to T{} except for the member kept.
    template <std::equality_comparable T, class M>
    ModuleStateRegistration(const char* name, T& state, M T::*kept) {
        register_module_state({name,
                               [&state, kept] {
                                   M keep = std::move(state.*kept);
                                   state = T{};
                                   state.*kept = std::move(keep);
                               },
                               [&state, kept] {
                                   T start{};
                                   start.*kept = state.*kept;
                                   return state == start;
                               }});
    }
};
