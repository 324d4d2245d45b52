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
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

# Starts a stand-in and waits until it prints "listening on ...".
start_standin() {
  local name="$1"; shift
  [ -x "$BIN/$name" ] || return 0
  local log="$BIN/$name.log"
  "$BIN/$name" "$@" > "$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q "listening on" "$log" 2>/dev/null && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "run: $name did not start (see $log)" >&2
}

start_standin kwd-sim --host 127.0.0.1 --port 19999 --printers "$PWD/assets/sim/printers.json"

"$BIN/molv_console" "$@"
