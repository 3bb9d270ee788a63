// Output files that are never seen half written.
//
// A file is written to a new temporary file beside it (same directory, so
// the rename stays on one file system) and renamed over the name when all
// of it is written; a failure removes only that temporary file, so whatever
// was at the name before stays as it was.  An output file is a regular file
// or a name still free: a directory, a FIFO, a device or a socket is
// refused, as writing one could block or reach something that is no file.
// A symbolic link at the name is replaced by the new file; the file it
// points to is never written through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct AtomicWriteOptions {
    bool keep_existing = false;  // never replace: a name already in use fails with EEXIST
    bool sync = false;           // fsync the file (and its directory) before it counts as written
};

// Checks that path may take an output file; false with a message naming the
// path otherwise.
bool output_path_acceptable(const std::string& path, std::string& error);

// Writes bytes as the file path.  false when it could not be written:
// error names the path and the cause, errno holds the cause.  Termination
// signals and the file size limit are held back while the file is written,
// so a kill leaves either the old file or the whole new one.
bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& error,
                           const AtomicWriteOptions& options = {});

// Several files written as one output: each goes to its temporary file
// first, and only when all of them are written are they renamed over their
// names, so a failure leaves every name as it was.
struct OutputFile {
    std::string path;
    std::string_view bytes;
};
bool write_files_atomically(const std::vector<OutputFile>& files, std::string& error);

// The outputs of one task, written as they are made and kept all or none.
// Each file is prepared in a temporary file beside its name, and commit
// renames them all over their names only when every one is whole; until
// then a failure, a destroyed set or a terminating signal (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT) removes every temporary file and leaves every name as it
// was.  Temporary files are named .NAME.XXXXXX.tmp; one of those left by a
// killed run (SIGKILL), older than any run takes, is removed when its name
// is written again.  The standard output ("-") gets its bytes after the
// files are renamed; past standard_output_held_bytes it takes them as they
// are made (the memory stays bounded and a reader of a pipe sees them at
// once), since what a stream has taken cannot be taken back.
class OutputSet {
  public:
    OutputSet() = default;
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Prepares an output; its number, or -1 with a message naming the path.
    int add(const std::string& path, std::string& error);
    // Appends bytes to output i; false with a message naming its path.
    bool write(int i, std::string_view bytes, std::string& error);
    // Output i is whole: its file is closed (a set of many files keeps few
    // open); commit closes what is still open.
    bool finish(int i, std::string& error);
    // Gives every file its name; the terminating signals wait while it does
    // (a run that must end as it succeeded holds them to its end:
    // hold_termination_signals).  false with a message when a file could
    // not be kept (every file is closed whole before the first rename, so
    // that is a rename refused); each name then holds what it held before:
    // what a name held is linked beside it first and put back when a later
    // rename is refused.
    bool commit(std::string& error);

    std::size_t size() const { return outputs_.size(); }
    const std::string& path(int i) const { return outputs_[static_cast<std::size_t>(i)].path; }

  private:
    struct Output {
        std::string path, temp;  // temp is empty for the standard output (fd 1)
        int fd = -1;
        bool renamed = false;
        std::string pending;     // the standard output's bytes held until commit
        bool streaming = false;  // the standard output past the bound: written as made
    };
    void discard();
    std::vector<Output> outputs_;
};

// Writes n bytes to fd whatever the number of calls it takes; 0 or the errno
// of the failure (EIO when the file takes nothing).
int write_all(int fd, const void* data, std::size_t n);

// Holds back SIGTERM, SIGINT, SIGHUP and SIGQUIT for the rest of the
// process (it ends as the outputs it has put in place say), and makes a
// closed pipe a failed write (EPIPE) in place of a death by SIGPIPE.
void hold_termination_signals();

// What the standard output of a set holds back until the commit.
constexpr std::size_t standard_output_held_bytes = 1 << 20;

// How old a temporary file of ours must be before a later run removes it:
// far longer than the bounded work of one run takes.
constexpr long stale_temporary_seconds = 3600;

// Appends bytes to the file at path (created when missing) in one write
// under an exclusive advisory lock (flock), so that writers that lock the
// same way follow each other whole.  A write that fails half way is taken
// back (the file is cut to its length before).  Same report as above.
bool append_file_locked(const std::string& path, std::string_view bytes, std::string& error);
// The same on a file already open for appending.
bool append_locked(int fd, const std::string& path, std::string_view bytes, std::string& error);
