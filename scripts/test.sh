#!/usr/bin/env bash
# Build OBRAVIK and run every test: a normal build with warnings as errors,
# then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs=$(nproc)
cmake --preset debug
cmake --build --preset debug -j"$jobs"
ctest --preset debug -j"$jobs"
cmake --preset asan
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"
