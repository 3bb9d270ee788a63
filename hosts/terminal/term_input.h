// The terminal's keys: waits for input (or a signal that wants the screen
// drawn), decodes the bytes into PC keys and puts them in the type-ahead
// buffer.  A terminal that has gone ends the program as its own exit does.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/keydecode.h"
#include "platform/machine.h"

class TermInput {
  public:
    explicit TermInput(KeyDecodeOptions options) : options_(options) {}

    // Bytes that came before the input was read (typed during the queries).
    void add(const std::string& bytes);
    // Waits up to timeout ms (less while an escape sequence is incomplete)
    // and moves the keys into the buffer; with drop, they are read and dropped.
    void read(int timeout_ms, bool drop);
    // The type-ahead is emptied: what the terminal holds and what is undecoded.
    void flush();

  private:
    void decode(bool drop);

    KeyDecodeOptions options_;
    std::string pending_;
    uint64_t last_input_ = 0;
};

uint64_t monotonic_ms();
