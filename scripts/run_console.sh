#!/usr/bin/env bash
# Runs the built console beside its stand-ins. Writes build/bin/settings.ini on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$PWD/build/bin"
SETTINGS="$BIN/settings.ini"

if [ ! -f "$SETTINGS" ]; then
  password="$(openssl rand -base64 12 | tr -d '/+=' | cut -c1-12)"
  marker="$(openssl rand -hex 6)"
  umask 077
  cat > "$SETTINGS" <<INI
[device_service]
host=127.0.0.1
port=19999

[update_service]
base=http://127.0.0.1:19990

[test_endpoint]
base=http://127.0.0.1:19990

[test_mode]
marker=$marker

[admin]
initial_password=$password
INI
  chmod 600 "$SETTINGS"
  echo "First run: the initial administrator password is: $password (kept in $SETTINGS)"
fi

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

"$BIN/molv_console" "$@" {standin_hold}>&-
