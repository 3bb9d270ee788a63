// Several values of P for one batch task: a range FROM:TO:COUNT (COUNT
// values evenly spaced, both ends included), a list P1,P2,..., or one P;
// and the number tasks --ranges and --boundary over them.
#pragma once

#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/pvalues.h"
#include "platform/runtime.h"

// The --ranges outputs for several P: the text blocks one after another
// (a blank line between), a JSON array of the objects of ranges_json, and
// a CSV table with one row per P.
std::string ranges_text_all(const std::vector<Real80>& ps);
std::string ranges_json_all(const std::vector<Real80>& ps);
std::string ranges_csv(const std::vector<Real80>& ps);

// --boundary for several P: the samples of boundary_csv with P in a first
// column ("p,arc,kind,t,x,y").
std::string boundary_csv_all(const std::vector<Real80>& ps);

struct TaskRun;

// --ranges and --boundary; the exit status.
bool check_ranges_options(const CommandLine& cl, std::string& error);
int run_ranges_task(TaskRun& run);
int run_boundary_task(TaskRun& run);
