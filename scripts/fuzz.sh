#!/usr/bin/env bash
# Runs the libFuzzer targets (clang build, preset `fuzz`) for a while each, starting from their
# checked-in corpus, several at once at a low priority. New inputs go to build-fuzz/corpus/<target>;
# a crash, or an input that runs for a minute, leaves its input in build-fuzz/findings/<target>.
# Copy an input into fuzz/corpus/<target> to keep it.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target...]   (targets: fuzz/*_fuzz.cpp)
# FUZZ_JOBS: how many targets run at once (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-4}
scripts/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/cmake/ubsan.supp}

# One target: its outcome is the file build-fuzz/<target>.failed when it found a fault.
fuzz_one() {
  local t=$1 work=build-fuzz/corpus/$1 findings=build-fuzz/findings/$1
  mkdir -p "$work" "$findings"
  rm -f "build-fuzz/$t.failed"
  echo "fuzz: $t for ${seconds}s"
  # The harnesses' diagnostics on standard output are muted (close_fd_mask=1); reports go to stderr.
  if ! nice -n 10 build-fuzz/bin/fuzz_"$t" "$work" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=60 \
      -rss_limit_mb=4096 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" \
      >"build-fuzz/$t.log" 2>&1; then
    touch "build-fuzz/$t.failed"
    echo "fuzz: $t found a fault: see build-fuzz/$t.log and $findings/"
  fi
  echo "fuzz: $t done: $(grep -E '^stat::(number_of_executed_units|new_units_added)' "build-fuzz/$t.log" |
    tr '\n' ' ')"
}

running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait

failed=()
for t in "${targets[@]}"; do [ -f "build-fuzz/$t.failed" ] && failed+=("$t"); done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults in ${failed[*]}"
  exit 1
fi
echo "fuzz: no fault found"
