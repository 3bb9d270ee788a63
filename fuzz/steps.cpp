// The stable step sizes of --steps: the first line is P, the rest an
// eigenvalue file (one eigenvalue a line, or two columns), read from a file
// as the option reads it and each line also as one eigenvalue of the command
// line.  Every accepted set gives its intervals and their text and JSON.
#include "batch/steps.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/options.h"
#include "fuzz_support.h"
#include "platform/runtime.h"

namespace {

void check_intervals(const std::vector<StepInterval>& steps) {
    Real80 last = -1;
    for (const StepInterval& s : steps) {
        FUZZ_CHECK(std::isfinite(s.lo) && !std::isnan(s.hi), "an interval of step sizes has a finite start");
        FUZZ_CHECK(s.lo >= 0 && s.lo <= s.hi, "0 <= lo <= hi");
        FUZZ_CHECK(s.lo > last || (last < 0 && s.lo == 0), "the intervals are in increasing order, apart");
        last = s.hi;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = input.find('\n');
    const std::string p_text = input.substr(0, nl);
    const std::string rest = nl == std::string::npos ? std::string() : input.substr(nl + 1);
    long double p = 0;
    std::string error;
    if (!parse_p_value(p_text, p, error)) return 0;

    const std::string path = fuzz_scratch_dir() + "/eigenvalues.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << rest;
        FUZZ_CHECK(static_cast<bool>(out), "the scratch eigenvalue file is written");
    }
    std::vector<Eigenvalue> lambdas;
    if (!read_eigenvalue_file(path, lambdas, error)) {
        FUZZ_CHECK(!error.empty(), "a refused file names its fault");
        lambdas.clear();
    }
    // Each line as the command line's --steps gives one eigenvalue.
    std::istringstream lines(rest);
    std::string line;
    for (int n = 0; n < 4 && std::getline(lines, line); ++n) {
        Eigenvalue e;
        if (parse_eigenvalue(line, e, error)) lambdas.push_back(e);
    }
    if (lambdas.size() > 6) lambdas.resize(6);
    try {
        fp_clear();
        for (const Eigenvalue& e : lambdas) {
            FUZZ_CHECK(std::isfinite(e.re) && std::isfinite(e.im), "an accepted eigenvalue is finite");
            check_intervals(stable_steps(p, e));
        }
        if (!lambdas.empty()) {
            const std::string text = steps_text(p, lambdas);
            const std::string json = steps_json(p, lambdas);
            FUZZ_CHECK(!json.empty() && json.front() == '{', "one JSON object");
        }
    } catch (const RunError& e) {
        FUZZ_CHECK(e.where != "number_text", "a non-finite figure reached a numeric output");
    }
    return 0;
}
