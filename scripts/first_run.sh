#!/usr/bin/env bash
# The console's first run: writes the settings file for the stand-ins of ./run with a fresh initial
# administrator password, which it prints once. Does nothing when the file exists.
set -euo pipefail
settings="$1"

if [ ! -f "$settings" ]; then
  password="$(openssl rand -base64 12 | tr -d '/+=' | cut -c1-12)"
  marker="$(openssl rand -hex 6)"
  umask 077
  cat > "$settings" <<INI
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
  chmod 600 "$settings"
  echo "First run: the initial administrator password is: $password (kept in $settings)"
fi
