// What the executable runs once its options are read: a batch task on a
// machine without a screen, or the program on the host that was chosen.
#pragma once

#include <cstdint>

#include "batch/command_line.h"

// The batch task of cl (cl.batch()); the process's exit status.  Reads P,
// checks every output, runs the task on the batch host, and keeps all of
// its files or none.  The process ends after it: what the task leaves (the
// emulated screen, its memory) is not put away.
int run_batch_task(const CommandLine& cl);

// Starts the modules in their order and runs the program on the host that
// is set (set_host), ending the way the program ends: the termination
// handler for a run-time error, the code of a deliberate end, 3 when the
// host ran out of keys.  Gives the exit status; the host is not restored.
int run_program_on_host(const CommandLine& cl, uint8_t text_mode);
