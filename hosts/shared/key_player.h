// The player of a key script: it types a script's steps as the program
// polls and waits, the same way for every host that plays one (the
// headless host and the web page's links).  The rules of when a step is
// typed are those of keyscript.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "hosts/shared/keyscript.h"

class KeyScriptPlayer {
  public:
    // Where the keys go (the type-ahead buffer of the machine the host is handed).
    using Typist = std::function<void(uint8_t ch, uint8_t scan)>;

    void load(std::vector<ScriptStep> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        polls_since_step_ = 0;
    }
    std::size_t steps_left() const { return steps_.size() - next_; }

    // A poll that does not wait (keypressed): from the second one after the
    // wait that typed the last step, the busy steps that follow it are typed.
    void poll(const Typist& type);
    // An emptying of the type-ahead buffer, a delay, the start of a wait:
    // the busy steps that follow the last step are typed.
    void type_busy_steps(const Typist& type);
    // A wait that finds the type-ahead buffer empty: the next step is typed.
    // False when the script is used up.
    bool type_next_step(const Typist& type);

  private:
    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    int polls_since_step_ = 0;
};
