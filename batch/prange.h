// Several values of P for one batch task: a range FROM:TO:COUNT (COUNT
// values evenly spaced, both ends included), a list P1,P2,..., or one P;
// and the number tasks --ranges and --boundary over them.
#pragma once

#include <string>
#include <vector>

#include "batch/options.h"
#include "platform/runtime.h"

// Most values one task takes.
constexpr int max_p_count = 100000;

struct PValues {
    std::vector<Real80> values;
    bool single = true;  // one plain P, not a range or a list
};

// Reads P, a range or a list; every value as the entry field would accept
// it (any length of text).  false with a one-line message in error.
bool parse_p_values(const std::string& text, PValues& ps, std::string& error);

// The --ranges outputs for several P: the text blocks one after another
// (a blank line between), a JSON array of the objects of ranges_json, and
// a CSV table with one row per P.
std::string ranges_text_all(const std::vector<Real80>& ps);
std::string ranges_json_all(const std::vector<Real80>& ps);
std::string ranges_csv(const std::vector<Real80>& ps);

// --boundary for several P: the samples of boundary_csv with P in a first
// column ("p,arc,kind,t,x,y").
std::string boundary_csv_all(const std::vector<Real80>& ps);

// --ranges and --boundary; the exit status.
int run_numbers_task(const CommandLine& cl);
