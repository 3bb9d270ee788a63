// Key scripts: keys typed by a script whenever the program waits, for the
// headless host, the tests and the web page's links.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
// Parses a key script; on an unknown token returns false and names it in error.
bool parse_key_script(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);
