#!/usr/bin/env bash
# Makes the wine prefix of the Windows tests once; later calls return at once.
# Usage: wine_prefix.sh <prefix> [log file: the build's call, which never fails]
set -uo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ $# -ge 2 ]; then
  "$0" "$1" >"$2" 2>&1 || echo "wine prefix not made (the Windows tests will say why): see $2"
  exit 0
fi
[ -f "$WINEPREFIX/system.reg" ] && exit 0
command -v wineboot >/dev/null 2>&1 || { echo "wine is not installed"; exit 1; }
mkdir -p "$WINEPREFIX"
wineboot --init || exit 1
wineserver -w
[ -f "$WINEPREFIX/system.reg" ]
