#!/usr/bin/env bash
# Build OBRAVIK (release) and start it; extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target obravik
exec build/release/obravik "$@"
