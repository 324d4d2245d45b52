#!/usr/bin/env bash
# Runs the built console beside its stand-ins. Writes build/bin/settings.ini on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$PWD/build/bin"
SETTINGS="$BIN/settings.ini"

scripts/first_run.sh "$SETTINGS"

pids=()
# Stand-ins read their standard input from a pipe that only this script holds open for writing:
# when the script ends in any way, even killed, they see end of input and stop. (Without it, a
# background command of a script reads /dev/null.)
standin_dir="$(mktemp -d)"
mkfifo "$standin_dir/stdin"
exec {standin_hold}<>"$standin_dir/stdin"
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$standin_dir"
}
trap cleanup EXIT

# Starts a stand-in and waits until it prints "listening on ...".
start_standin() {
  local name="$1"; shift
  [ -x "$BIN/$name" ] || return 0
  local log="$BIN/$name.log"
  "$BIN/$name" "$@" < "$standin_dir/stdin" {standin_hold}>&- > "$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q "listening on" "$log" 2>/dev/null && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "run: $name did not start (see $log)" >&2
}

start_standin kwd-sim --host 127.0.0.1 --port 19999 --printers "$PWD/assets/sim/printers.json"

# The update-service stand-in serves the model configuration documents that the build wrote, and a
# small placeholder installer.
UPDATE_DIR="$PWD/build/update-service"
mkdir -p "$UPDATE_DIR/configs"
rm -f "$UPDATE_DIR/configs/"*.dll
for f in "$BIN/configAll/"*.dll; do
  if [ -f "$f" ]; then cp "$f" "$UPDATE_DIR/configs/"; fi
done
echo "placeholder installer of the update-service stand-in" > "$UPDATE_DIR/QLV_install.exe"
start_standin update-sim --host 127.0.0.1 --port 19990 --configs "$UPDATE_DIR/configs" --installer "$UPDATE_DIR/QLV_install.exe" \
  --offer-model KL-880

# The simulated serial printers' ports, which no system lists, so that the COM printer can be added.
sim_ports="$(python3 -c 'import json,sys; print(",".join(p["serialPort"] for p in json.load(open(sys.argv[1]))["printers"] if p.get("serialPort")))' "$PWD/assets/sim/printers.json")"

"$BIN/molv_console" --sim-serial-ports="$sim_ports" "$@" {standin_hold}>&-
