// Taking the terminal and giving it back on every way out: the saved
// settings, the raw mode, the bytes that enter and leave the program's
// screen, the handlers of fatal signals, of a window size change and of job
// control (stopped: the terminal is given back first; continued: it is taken
// again and the whole screen is drawn anew).
#pragma once

#include <termios.h>

#include <string>
#include <vector>

// The settings the terminal had before the program took it.
bool read_terminal_settings(std::string& error);
const struct termios& saved_terminal_settings();

// Raw mode, the alternate screen and what enter writes; leave is what gives
// the rest back (written before the settings are restored).  Both stay for
// the signal handlers, so they must be short (at most 4096 bytes): false and
// the reason in error when either is longer.
bool take_terminal(const std::string& enter, const std::string& leave, std::string& error);
// What is written when the terminal is taken again after a stop; false (and
// the bytes before stay) when enter is longer than take_terminal allows.
bool set_terminal_resume_bytes(const std::string& enter);

// The signals whose default action ends the process: each gives the
// terminal back before the process ends.
std::vector<int> signals_that_end_the_process();
// Gives the terminal back; idempotent, safe in a signal handler.
void give_terminal_back();

// A descriptor that becomes readable when a signal wants the screen drawn
// (size change, continued after a stop); -1 when there is none.
int terminal_wake_fd();
void drain_terminal_wake();
// True once after the window size changed / after the program was continued.
bool terminal_resized();
bool terminal_resumed();

// Writes all of s to standard output (retrying on interrupts and a full pipe).
bool write_terminal(const std::string& s);
