#!/usr/bin/env bash
# Build OBRAVIK and run every test in four builds, each with warnings as
# errors: debug, release (optimised), AddressSanitizer with
# UndefinedBehaviorSanitizer, and the web page (its unit tests under node,
# the page itself in headless Chromium, compared with the debug build); then
# every fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs=$(nproc)
cmake --preset debug
cmake --build --preset debug -j"$jobs"
ctest --preset debug -j"$jobs"
cmake --preset release
cmake --build --preset release -j"$jobs"
ctest --preset release -j"$jobs"
cmake --preset asan
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"
export NODE_PATH=/usr/share/nodejs
cmake --preset web
cmake --build --preset web -j"$jobs"
ctest --preset web -j"$jobs"
# Every fuzz target for a few seconds from its seed corpus (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer; in build/fuzz).
OBRAVIK_FUZZ_BUILD_JOBS="$jobs" scripts/fuzz.sh --smoke --jobs 3
