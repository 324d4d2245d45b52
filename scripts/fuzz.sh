#!/usr/bin/env bash
# Runs the libFuzzer targets (clang build, preset `fuzz`) for a while each, starting from their
# checked-in corpus. New inputs go to build-fuzz/corpus/<target>; a crash leaves its input in
# build-fuzz/findings/<target>. Copy an input into fuzz/corpus/<target> to keep it.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target...]   (targets: fuzz/*_fuzz.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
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
failed=()
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t findings=build-fuzz/findings/$t
  mkdir -p "$work" "$findings"
  echo "fuzz: $t for ${seconds}s"
  # The harnesses' diagnostics on standard output are muted (close_fd_mask=1); reports go to stderr.
  if ! build-fuzz/bin/fuzz_"$t" "$work" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=4096 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" \
      >"build-fuzz/$t.log" 2>&1; then
    failed+=("$t")
    echo "fuzz: $t found a fault: see build-fuzz/$t.log and $findings/"
  fi
  tail -n 12 "build-fuzz/$t.log" | grep -E "^stat::(number_of_executed_units|new_units_added)" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults in ${failed[*]}"
  exit 1
fi
echo "fuzz: no fault found"
