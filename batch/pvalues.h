// The P of a batch task: one P, a range FROM:TO:COUNT (COUNT values evenly
// spaced, both ends included) or a list P1,P2,..., read once for the task.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime.h"
#include "program/entry/field.h"

// Checks a P given on the command line exactly as the entry field would
// accept it (any length of text); an empty P is refused.  fault, when
// given, tells the kind of a refusal.
bool parse_p_value(const std::string& text, long double& p, std::string& error, TextFault* fault = nullptr);

// Most values one task takes.
constexpr int max_p_count = 100000;

struct PValues {
    std::vector<Real80> values;
    bool single = true;  // one plain P, not a range or a list
};

// Reads P, a range or a list; every value as the entry field would accept
// it (any length of text), except that an empty P is refused.  A decimal
// comma (digits, one comma, digits: "0,3") is refused with both spellings,
// never read as a list.  Each value of a range costs what one value costs,
// however far apart the exponents of its ends are.  false with a one-line
// message in error.
bool parse_p_values(const std::string& text, PValues& ps, std::string& error);
