#!/usr/bin/env bash
# Build OBRAVIK and run every test in four builds, each with warnings as
# errors: debug, release (optimised), AddressSanitizer with
# UndefinedBehaviorSanitizer, and the web page (its unit tests under node,
# the page itself in headless Chromium, compared with the release build);
# then every fuzz target for a few seconds.  Every stage runs even when an
# earlier one failed; the last line counts the tests that passed and failed
# (a build that fails counts as one failed test), and the exit status is 0
# only when none failed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests || exit 1
jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs
log=$(mktemp -d "${TMPDIR:-/tmp}/obravik-test.XXXXXX")
trap 'rm -rf "$log"' EXIT
passed=0
failed=0

# A build directory made by another generator is made afresh.
fresh_tree() {
  local cache="build/$1/CMakeCache.txt"
  if [ -f "$cache" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache"; then
    rm -rf "build/$1"
  fi
}

preset() {  # configure, build and test one preset
  local p=$1
  echo "==== $p"
  fresh_tree "$p"
  if ! cmake --preset "$p" >"$log/$p-configure.log" 2>&1 || ! cmake --build --preset "$p" -j"$jobs"; then
    cat "$log/$p-configure.log"
    echo "==== $p: the build failed"
    failed=$((failed + 1))
    return
  fi
  ctest --preset "$p" -j"$jobs" 2>&1 | tee "$log/$p-ctest.log"
  # "97% tests passed, 3 tests failed out of 100"
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log/$p-ctest.log" | tail -1)
  if [ -z "$line" ]; then
    echo "==== $p: ctest gave no summary"
    failed=$((failed + 1))
    return
  fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

preset debug
preset release  # before the web page, which is compared with it
preset asan
preset web

# Every fuzz target for a few seconds from its seed corpus (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer; in build/fuzz).
echo "==== fuzz"
fresh_tree fuzz
OBRAVIK_FUZZ_BUILD_JOBS="$jobs" scripts/fuzz.sh --smoke --jobs 3 | tee "$log/fuzz.log"
fuzz_status=${PIPESTATUS[0]}
fuzz_ok=$(grep -cE '^[a-z]+ +[0-9?]+ .* ok$' "$log/fuzz.log" || true)
fuzz_bad=$(grep -cE ' FAILED \(' "$log/fuzz.log" || true)
passed=$((passed + fuzz_ok))
failed=$((failed + fuzz_bad))
if [ "$fuzz_status" -ne 0 ] && [ "$fuzz_bad" -eq 0 ]; then failed=$((failed + 1)); fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
