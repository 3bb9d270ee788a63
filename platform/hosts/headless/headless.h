// The headless host: a virtual clock, a key script typed whenever the
// program waits for a key, snapshots of every screen waited on, a tone log.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"

// One step of a key script.
struct ScriptStep {
    std::vector<std::pair<uint8_t, uint8_t>> keys;  // typed together at one wait
    bool busy = false;                              // "~": typed while the program is busy
};

// Key scripts.  Tokens are separated by blanks:
//   a single character 33..126     that key ("a", "5", "/"); the space bar is Space
//   "text"                         one key per character, blanks included; \" and \\ escape
//   Enter Esc Space Bksp Tab Up Down Left Right Home End PgUp PgDn Ins Del F1..F10
//   Ctrl+Left Ctrl+Right Ctrl+Enter Ctrl+Bksp Alt+A..Alt+Z   named keys (case-sensitive)
//   { ... }                        keys typed together, in one burst, at one wait
//   ~token                         typed while the program is busy (~Esc, ~x, ~{ a b }, ~"ab");
//                                  "~" alone is the key ~
//   # ...                          a "#" that starts a token begins a comment to the end of
//                                  the line; the key # itself is written "#" (quoted)
// Every normal step is typed when the program waits for a key with an empty
// type-ahead buffer.  Busy steps (the "~" steps that follow a normal step)
// are typed while the program works, at the first of:
//   - the second non-blocking poll (keypressed) after the wait that typed the
//     previous step: the drain loop of a key reader right after its wait does
//     not see them, the next poll of a busy program does;
//   - an emptying of the type-ahead buffer (flush; so read_key discards them);
//   - a delay (sleep_ms);
//   - the start of the next wait (so read_key_code delivers them).
// Parse a key script; on an unknown token returns false and names it in error.
bool parse_key_script(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

struct ToneEvent {
    uint64_t start_ms;
    int hz;          // 0: silence from here
};

// Thrown when the script is used up while the program waits for a key.
struct ScriptExhausted {};

class HeadlessHost : public Host {
public:
    HeadlessHost() = default;
    explicit HeadlessHost(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
    void set_script(std::vector<ScriptStep> steps) { steps_ = std::move(steps); next_ = 0; }
    void set_snapshot_dir(const std::string& dir) { snapshot_dir_ = dir; }

    void present(const Machine&) override {}
    void pump(Machine& m, bool wait) override;
    void tone(int hz) override;
    void sleep_ms(Machine& m, int ms) override;
    void flush(Machine& m) override;

    const std::vector<ToneEvent>& tones() const { return tones_; }
    int snapshot_count() const { return snapshots_; }
    std::size_t steps_left() const { return steps_.size() - next_; }
    // Write the current screen as snapshot NNN (000, 001, ...) into the snapshot
    // directory, created when missing (text: .txt and .attr; graphics: .png).
    // Without a snapshot directory nothing is written or counted.  A write
    // failure is reported on stderr once and the run goes on.
    void snapshot(const Machine& m);

private:
    void inject_busy(Machine& m);
    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    int polls_since_wait_ = 0;
    std::string snapshot_dir_;
    int snapshots_ = 0;
    bool snapshot_error_reported_ = false;  // a write failure is reported once
    std::vector<ToneEvent> tones_;
    uint64_t now_ms_ = 0;
};

// Text screen as 25 lines of UTF-8 (code page 437) and as hexadecimal attributes.
std::string text_screen_utf8(const Machine& m);
std::string text_screen_attrs(const Machine& m);
// Code page 437 to Unicode, all 256 entries (the control range as its glyphs).
extern const char32_t cp437_unicode[256];
std::string utf8_of(char32_t c);
