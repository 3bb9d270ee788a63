// The terminal's keys: waits for input (or a signal that wants the screen
// drawn), decodes the bytes into PC keys and puts them in the type-ahead
// buffer.  A terminal that has gone ends the program as its own exit does.
#pragma once

#include <time.h>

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
    // and moves the keys into m's buffer; with drop (the screen cannot be
    // seen), they are read and dropped, and Esc, q or Ctrl+C end the program.
    void read(Machine& m, int timeout_ms, bool drop);
    // The type-ahead is emptied: what the terminal holds and what is undecoded.
    void flush();

  private:
    void decode(Machine& m, bool drop);

    KeyDecodeOptions options_;
    std::string pending_;
    uint64_t last_input_ = 0;
};

// The keys that end the program while the screen cannot be shown.
bool ends_while_unseen(const PcKey& k);

uint64_t monotonic_ms();
// A wait of ms milliseconds for nanosleep (whole seconds and the rest).
struct timespec timespec_of_ms(uint64_t ms);
