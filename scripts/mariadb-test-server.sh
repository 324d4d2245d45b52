#!/usr/bin/env bash
# A throwaway MariaDB for the tests: private data folder under a temporary folder, private socket,
# loopback port, bounded waits.
#   mariadb-test-server.sh start <state-file>   starts it and writes shell exports into <state-file>
#   mariadb-test-server.sh stop  <state-file>   stops it and removes its folder
set -euo pipefail

cmd="${1:-}"
state="${2:-}"
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|stop <state-file>" >&2; exit 2; }

find_bin() { for b in "$@"; do command -v "$b" >/dev/null 2>&1 && { command -v "$b"; return; }; [ -x "/usr/sbin/$b" ] && { echo "/usr/sbin/$b"; return; }; done; return 1; }

start() {
  local server install
  server="$(find_bin mariadbd mysqld)" || { echo "mariadb-test-server: no mariadbd" >&2; return 1; }
  install="$(find_bin mariadb-install-db mysql_install_db)" || { echo "mariadb-test-server: no mariadb-install-db" >&2; return 1; }
  local dir port password user_opt=()
  dir="$(mktemp -d "${TMPDIR:-/tmp}/molv-mariadb.XXXXXX")"
  [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')"
  password="$(python3 -c 'import secrets; print(secrets.token_hex(16))')"
  # Written first, so that a failed start is still cleaned up by stop.
  printf 'MOLV_MARIADB_DIR=%q\n' "$dir" > "$state"

  "$install" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --auth-root-authentication-method=socket \
    --skip-test-db >"$dir/install.log" 2>&1 || { echo "mariadb-test-server: install failed (see $dir/install.log)" >&2; return 1; }
  "$server" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
    --pid-file="$dir/mysqld.pid" --port="$port" --bind-address=127.0.0.1 --skip-log-bin \
    --log-error="$dir/error.log" --innodb-buffer-pool-size=32M --max-connections=300 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci >/dev/null 2>&1 &
  echo "MOLV_MARIADB_PID=$!" >> "$state"
  local client
  client="$(find_bin mariadb mysql)"
  for _ in $(seq 1 300); do
    "$client" --no-defaults --socket="$dir/mysqld.sock" -uroot -e "SELECT 1" >/dev/null 2>&1 && break
    sleep 0.1
  done
  "$client" --no-defaults --socket="$dir/mysqld.sock" -uroot >/dev/null 2>&1 <<SQL || { echo "mariadb-test-server: not ready (see $dir/error.log)" >&2; return 1; }
CREATE DATABASE molv_test CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER 'molv_test'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'molv_test'@'127.0.0.1' WITH GRANT OPTION;
SQL
  {
    printf 'MOLV_TEST_MYSQL_URL=%q\n' "mysql://molv_test:$password@127.0.0.1:$port/molv_test"
    printf 'MOLV_TEST_MYSQL_SOCKET=%q\n' "$dir/mysqld.sock"
  } >> "$state"
}

stop() {
  [ -f "$state" ] || return 0
  local MOLV_MARIADB_DIR="" MOLV_MARIADB_PID=""
  # shellcheck disable=SC1090
  source "$state"
  if [ -n "$MOLV_MARIADB_PID" ] && kill -0 "$MOLV_MARIADB_PID" 2>/dev/null; then
    kill -TERM "$MOLV_MARIADB_PID" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$MOLV_MARIADB_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$MOLV_MARIADB_PID" 2>/dev/null || true
  fi
  case "$MOLV_MARIADB_DIR" in
    */molv-mariadb.*) rm -rf "$MOLV_MARIADB_DIR" ;;
  esac
  rm -f "$state"
}

case "$cmd" in
  start) start || { stop; exit 1; } ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop <state-file>" >&2; exit 2 ;;
esac
