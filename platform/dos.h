// Operating-system services of the emulated PC with Linux conventions:
// "/" separates directories and ":" the entries of PATH.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Command line and environment
void set_program_args(int argc, char** argv);    // the arguments left for the program (argv[0] first)
const std::vector<std::string>& program_args();  // argument 1 onwards
std::string program_path();                      // full path of the running executable
void set_program_path(const std::string& path);  // tests and installs may pin it
std::string get_env(const std::string& name);

// Paths
std::string fsearch(const std::string& name, const std::string& dir_list);  // "" when not found
std::string fexpand(const std::string& path);
void fsplit(const std::string& path, std::string& dir, std::string& name,
            std::string& ext);  // dir ends in "/"
bool is_regular_file(const std::string& path);
std::string join_path(const std::string& dir, const std::string& name);  // one "/" between, none after ""

// Text files with result codes: every operation sets the result that
// ioresult() returns (and clears) — 0 success, else a run-time I/O code.
class TextFile {
  public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    void assign(const std::string& name);
    void reset();                // open for reading
    void rewrite();              // create or truncate for writing
    void create_new();           // create exclusively, never touching an existing file
    bool read_int(long& value);  // skips blanks and line ends
    // The rest of the current line, of which the first keep characters are
    // kept (the rest is read past, so a huge line costs no memory); moves to
    // the next line.
    bool readln(std::string& line, std::size_t keep = std::string::npos);
    bool skip_line();
    bool eof();
    bool write(const std::string& text);
    void close();
    void erase();  // the assigned file must be closed
    const std::string& name() const { return name_; }
    bool is_open() const { return f_ != nullptr; }

  private:
    std::string name_;
    std::FILE* f_ = nullptr;
};
int ioresult();
void set_ioresult(int code);

// Memory
long memavail();
long maxavail();
