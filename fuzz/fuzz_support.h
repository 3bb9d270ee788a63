// What the fuzz targets share: a fault that the sanitizers would not see is
// reported and ends the run, so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#define FUZZ_CHECK(cond, what)                                                                 \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// A scratch directory of this process, made at its first use and removed
// when the run ends normally (an input that ends the run leaves it behind).
inline std::string fuzz_scratch_dir() {
    // A plain array, which no destructor takes away before the handler at
    // exit has used it.
    static char dir[4096] = "";
    if (!dir[0]) {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/obravik-fuzz-XXXXXX";
        if (templ.size() >= sizeof dir || !mkdtemp(templ.data())) {
            std::perror("obravik fuzz: mkdtemp");
            std::abort();
        }
        std::snprintf(dir, sizeof dir, "%s", templ.c_str());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
    }
    return dir;
}
