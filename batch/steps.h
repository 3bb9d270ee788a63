// --steps: eigenvalues read from the command line and from a file, the
// stable step sizes (core/steps.h) as text or JSON.
#pragma once

#include <string>
#include <vector>

#include "batch/command_line.h"
#include "core/steps.h"
#include "platform/runtime.h"

// Reads an eigenvalue written -2, -1+3i, -1-3i, 4i, -i, 2.5e-3-1e2i.
bool parse_eigenvalue(const std::string& text, Eigenvalue& e, std::string& error);

// Reads an eigenvalue file: one eigenvalue per line, as above or as two
// columns re and im; "#" starts a comment; blank lines are skipped.  The
// message of a bad line names the file and the line number.
bool read_eigenvalue_file(const std::string& path, std::vector<Eigenvalue>& out, std::string& error);

// Reads a square matrix from a file (core/matrix: one row a line, real or
// complex entries) and gives its eigenvalues; the message of a malformed or
// non-square matrix names the file and the line.
bool read_matrix_eigenvalues(const std::string& path, std::vector<Eigenvalue>& out, std::string& error);

// The outputs of --steps: lines of text, or one JSON object
// {"p":...,"eigenvalues":[{"re":...,"im":...,"intervals":[[lo,hi],...]},...],"all":[[lo,hi],...]}.
// The eigenvalues' intervals are made on jobs threads (the text is the same).
std::string steps_text(Real80 p, const std::vector<Eigenvalue>& lambdas, int jobs = 1);
std::string steps_json(Real80 p, const std::vector<Eigenvalue>& lambdas, int jobs = 1);

// Most step-size searches of one --steps task: values of P times eigenvalues.
constexpr long max_steps_work = 1000000;

struct TaskRun;

// --steps; the exit status.
bool check_steps_options(const CommandLine& cl, std::string& error);
int run_steps_task(TaskRun& run);
