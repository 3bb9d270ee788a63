// What the batch tasks share: their outputs (a file written whole, or the
// standard output for "-") and their one-line messages.
#pragma once

#include <string>
#include <string_view>

// Writes bytes to the standard output when path is "-", otherwise as the
// file path through a temporary file renamed when whole.  false with a
// message naming the file and the cause.
bool write_task_output(const std::string& path, std::string_view bytes, std::string& error);

// Prints "obravik: message" on the standard error and gives status.
int task_failure(const std::string& message, int status);

// The message of a run-time error of a batch task for the P given as text.
std::string run_error_message(int code, const std::string& p_text);
