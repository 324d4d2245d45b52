#!/usr/bin/env bash
# Runs the cross-built Windows tests under wine, in the build's own wine prefix, with the stand-in
# device service installed as "KWD". Exit code 77 (a skip for ctest) only when wine cannot start.
# Usage: wine_test.sh <folder of the cross-built programs> <wine prefix> [gtest arguments...]
set -uo pipefail
bin_dir=$(cd "$1" && pwd)
mkdir -p "$2" && prefix=$(cd "$2" && pwd)
shift 2

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
logs=$bin_dir/wine-logs
mkdir -p "$logs"

skip() {
  echo "SKIPPED: the Windows tests need wine: $*"
  exit 77
}

command -v wine >/dev/null 2>&1 || skip "wine is not installed (scripts/setup.sh installs it)"
"$(dirname "$0")/wine_prefix.sh" "$prefix" >"$logs/prefix.txt" 2>&1 || skip "the wine prefix could not be made (see $logs/prefix.txt)"

# One wine server for every command below; services live as long as it does.
wineserver -p >"$logs/wineserver.txt" 2>&1
trap 'wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1' EXIT
wine cmd /c exit 0 >"$logs/start.txt" 2>&1 || skip "wine cannot start a program (see $logs/start.txt)"

# A fresh, stopped stand-in service for the service-start tests.
wine sc stop KWD >"$logs/sc.txt" 2>&1
wine sc delete KWD >>"$logs/sc.txt" 2>&1
standin=$(winepath -w "$bin_dir/kwd_standin.exe" 2>>"$logs/sc.txt")
if ! wine sc create KWD binpath= "$standin 700" >>"$logs/sc.txt" 2>&1; then
  echo "could not install the stand-in service:"
  cat "$logs/sc.txt"
  exit 1
fi

# Output to files: wine's console handling of pipes differs from a real console.
# Bounded below ctest's own limit, so that a hang still ends the wine server through the trap.
timeout 150 wine "$bin_dir/os_win_tests.exe" "$@" >"$logs/tests.txt" 2>"$logs/tests-stderr.txt"
rc=$?
[ $rc -eq 124 ] && echo "the Windows tests did not finish within 150 s"
cat "$logs/tests.txt"
[ $rc -eq 0 ] || cat "$logs/tests-stderr.txt"
exit $rc
