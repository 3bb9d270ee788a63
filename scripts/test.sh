#!/usr/bin/env bash
# Build OBRAVIK and run every test in three builds, each with warnings as
# errors: debug, release (optimised), and AddressSanitizer with
# UndefinedBehaviorSanitizer.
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
