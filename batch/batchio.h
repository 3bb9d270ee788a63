// What the batch tasks share: their one-line messages, the text of a
// run-time error, and a buffered stream into one of the task's outputs.
#pragma once

#include <string>
#include <string_view>

#include "batch/exit_status.h"
#include "services/outfile.h"

// Leading and trailing spaces (and tabs and carriage returns) taken off.
std::string trim(std::string_view s);
// A whole number from lo to hi written with digits only; false otherwise.
bool whole_number(std::string_view text, long lo, long hi, long& value);

// A value from outside (the command line, an eigenvalue file) as a message
// shows it: at most 60 characters (then "..."), bytes other than printable
// ASCII as \xNN, so that a message stays one short line and sends no
// terminal control.
std::string shown(std::string_view value);

// The whole message as it is printed: control bytes (C0, DEL, C1) and bytes
// that are no UTF-8 as \xNN; the rest (a file name in Polish) as it is.
std::string printable_message(std::string_view message);

// Prints "obravik: message" (printable_message) on the standard error and gives status.
int task_failure(const std::string& message, ExitStatus status);

// The name of a run-time error code in the current language: "nadmiar
// zmiennopozycyjny" ("floating-point overflow") for 205.
std::string run_error_text(int code);
// The message of a run-time error of a batch task for the P given as text.
std::string run_error_message(int code, const std::string& p_text);

// An output of a task that could not be written: the runner ends the task
// with status 5 and the message, and keeps none of the task's files.
struct OutputFailure {
    std::string message;
};

// Bytes into one output of the set, gathered into large writes.  A failed
// write throws OutputFailure.
class OutputStream {
  public:
    OutputStream(OutputSet& set, int index) : set_(set), index_(index) {}
    ~OutputStream() = default;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    void put(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= buffer_bytes) flush();
    }
    // Writes what is gathered; close also finishes the output's file.
    void flush();
    void close();

  private:
    static constexpr std::size_t buffer_bytes = 1 << 16;
    OutputSet& set_;
    int index_;
    std::string buffer_;
};

// Opens path in the set as a stream; OutputFailure when it cannot.
int open_output(OutputSet& set, const std::string& path);
