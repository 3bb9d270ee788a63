// Where the printer's bytes go on this machine: a printer device, a file, a
// command, or the virtual printer that keeps each printout as its stream and
// as a picture of the printed page.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

// Choose the printer: a device path or a FIFO (byte by byte), a regular file
// (each printout appended whole when it is over), "|command"
// (run without a shell, the stream on its standard input), or "" for the
// virtual printer that keeps each printout in dir as obravik-print-NNN.prn
// and .png.  A target that cannot be opened gives a printer that is not ready.
std::shared_ptr<PrinterTarget> make_printer_target(const std::string& target, const std::string& dir = ".");
// Printouts (obravik-print-NNN.prn and .png) and screenshots
// (obravik-screen-NNN.png) share one numbering in a directory, so that a
// number names one thing: the first number from `from` on that no file of
// either kind has, and the path of such a file (dir "." gives the bare name).
int next_output_number(const std::string& dir, int from);
std::string output_file_path(const std::string& dir, const char* kind, int number, const char* ext);

// One file of a numbered set: its extension and its bytes.
struct NumberedFile {
    const char* ext;
    std::string_view bytes;
};
// Saves the files as dir/obravik-KIND-NNN.EXT under the first number from
// next_number on that no printout or screenshot has and that every file of
// the set finds free; each appears only when whole and never replaces a file
// that is there (a name another program takes meanwhile moves the set to the
// next number), and a set that cannot be kept leaves none of its files.  The
// number used (next_number moves past it), or -1 with the reason in error.
int save_numbered(const std::string& dir, const char* kind, const std::vector<NumberedFile>& files,
                  int& next_number, std::string& error);
