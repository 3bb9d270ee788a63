#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer; the preset fuzz, in build/fuzz) and runs them.
#
#   scripts/fuzz.sh [--smoke] [--time SECONDS] [--jobs N] [--no-build] [TARGET...]
#
#   --time SECONDS  how long each target runs (default 60)
#   --jobs N        how many targets run at once (default 1)
#   --smoke         a few seconds each from the seed corpora alone, nothing kept
#                   (the step of scripts/test.sh)
#   --no-build      run what is built
#   TARGET          a source's name in fuzz/: keyscript keydecode pvalue help
#                   driver printout program steps (default: all)
#
# A long run keeps what it finds in build/fuzz/corpus/TARGET and starts from
# it the next time; the seeds in fuzz/corpus/TARGET are only read.  An input
# that crashes a target, trips a sanitizer, fails a check of the target or
# runs too long is kept as build/fuzz/artifacts/TARGET-*; the script then
# ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# The targets are the sources in fuzz/ (fuzz/CMakeLists.txt names their layers).
all_targets=()
for f in fuzz/*.cpp; do all_targets+=("$(basename "$f" .cpp)"); done
seconds=60
jobs=1
smoke=0
build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; seconds=3 ;;
    --time) seconds="$2"; shift ;;
    --time=*) seconds="${1#--time=}" ;;
    --jobs|-j) jobs="$2"; shift ;;
    --jobs=*) jobs="${1#--jobs=}" ;;
    --no-build) build=0 ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *)
      if [[ " ${all_targets[*]} " != *" $1 "* ]]; then
        echo "fuzz.sh: no target $1 (targets: ${all_targets[*]})" >&2
        exit 2
      fi
      targets+=("$1") ;;
  esac
  shift
done
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
if ! [[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 && "$jobs" =~ ^[0-9]+$ && "$jobs" -gt 0 ]]; then
  echo "fuzz.sh: --time and --jobs take a positive whole number" >&2
  exit 2
fi

if [ $build -eq 1 ]; then
  scripts/deps.sh --fuzz
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"${OBRAVIK_FUZZ_BUILD_JOBS:-6}"
fi

out="$root/build/fuzz"
bin="$out/fuzz"
artifacts="$out/artifacts"
logs="$out/logs"
run_dir="$out/run"  # a working directory without driver files of its own
mkdir -p "$artifacts" "$logs" "$run_dir"
if [ $smoke -eq 1 ]; then
  corpus_root=$(mktemp -d "${TMPDIR:-/tmp}/obravik-fuzz-smoke.XXXXXX")
  trap 'rm -rf "$corpus_root"' EXIT
else
  corpus_root="$out/corpus"
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_target() {
  local t=$1
  local corpus="$corpus_root/$t"
  mkdir -p "$corpus"
  local status=0
  (cd "$run_dir" && exec "$bin/obravik-fuzz-$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$corpus" "$root/fuzz/corpus/$t") \
    >"$logs/$t.log" 2>&1 || status=$?
  echo "$status" >"$logs/$t.status"
}

running=0
for t in "${targets[@]}"; do
  if [ ! -x "$bin/obravik-fuzz-$t" ]; then
    echo "fuzz.sh: $bin/obravik-fuzz-$t is not built" >&2
    exit 2
  fi
  rm -f "$logs/$t.status"
  run_target "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

final_stat() {  # final_stat NAME LOG: a figure of libFuzzer's final statistics
  sed -n "s/^stat::$1: *//p" "$2" | tail -1 || true
}

failed=0
total_runs=0
printf '%-10s %12s %9s %7s %7s %8s  %s\n' target runs "runs/s" cov corpus "rss MB" result
for t in "${targets[@]}"; do
  log="$logs/$t.log"
  status=$(cat "$logs/$t.status" 2>/dev/null || echo 99)
  runs=$(final_stat number_of_executed_units "$log")
  speed=$(final_stat average_exec_per_sec "$log")
  rss=$(final_stat peak_rss_mb "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  corp=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  result=ok
  if [ "$status" != 0 ]; then
    failed=1
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1 || true)
    result="FAILED (status $status; ${artifact:-see $log})"
  fi
  total_runs=$((total_runs + ${runs:-0}))
  printf '%-10s %12s %9s %7s %7s %8s  %s\n' "$t" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${corp:-?}" "${rss:-?}" "$result"
done
echo "total: $total_runs runs, ${seconds} s per target; logs in $logs"
if [ $failed -ne 0 ]; then
  echo "fuzz.sh: a target failed; the log names the input, kept in $artifacts" >&2
  exit 1
fi
