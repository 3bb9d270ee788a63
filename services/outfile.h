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

// Appends bytes to the file at path (created when missing) in one write
// under an exclusive advisory lock (flock), so that writers that lock the
// same way follow each other whole.  A write that fails half way is taken
// back (the file is cut to its length before).  Same report as above.
bool append_file_locked(const std::string& path, std::string_view bytes, std::string& error);
// The same on a file already open for appending.
bool append_locked(int fd, const std::string& path, std::string_view bytes, std::string& error);
