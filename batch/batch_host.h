// The host of the batch tasks: a machine without a screen, on a virtual
// clock; a wait for a key (the graphics diagnostic holds its message until
// a key) is answered with Esc, and a program that keeps waiting ends as a
// used-up key script would.
#pragma once

#include <cstdint>

#include "platform/crt.h"
#include "platform/host.h"
#include "platform/machine.h"

class BatchHost : public Host {
  public:
    void present(const Machine&) override {}
    void pump(Machine& m, bool wait) override {
        if (wait && m.keys.empty()) {
            if (++waits_ > 1000) throw ScriptExhausted{};
            push_key(27);
        }
    }
    void tone(int) override {}
    void sleep_ms(Machine& m, int ms) override {
        if (ms > 0) m.clock_ms += static_cast<uint64_t>(ms);
    }

  private:
    int waits_ = 0;
};
