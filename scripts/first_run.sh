#!/usr/bin/env bash
# The console's first run: writes the settings file for the stand-ins of ./run with a fresh initial
# administrator password, which it prints once. Does nothing when the file exists.
# usage: first_run.sh SETTINGS_FILE [DEVICE_SERVICE_PORT UPDATE_SERVICE_PORT]  (defaults 19999 19990)
set -euo pipefail
settings="$1"
device_port="${2:-19999}"
update_port="${3:-19990}"
for port in "$device_port" "$update_port"; do
  if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -gt 65535 ]; then
    echo "first_run: bad port $port" >&2
    exit 2
  fi
done

if [ ! -f "$settings" ]; then
  password="$(openssl rand -base64 12 | tr -d '/+=' | cut -c1-12)"
  marker="$(openssl rand -hex 6)"
  umask 077
  cat > "$settings" <<INI
[device_service]
host=127.0.0.1
port=$device_port

[update_service]
base=http://127.0.0.1:$update_port

[test_endpoint]
base=http://127.0.0.1:$update_port

[test_mode]
marker=$marker

[admin]
initial_password=$password
INI
  chmod 600 "$settings"
  echo "First run: the initial administrator password is: $password (kept in $settings)"
fi
