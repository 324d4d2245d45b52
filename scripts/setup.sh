#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and ./run need; with "fuzz", also those of
# scripts/fuzz.sh (clang and its libFuzzer). Idempotent: quiet when all are there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-sqlite libqt6sql6-mysql
  qcoro-qt6-dev
  libcpp-httplib-dev nlohmann-json3-dev
  libsqlite3-dev libserialport-dev libzip-dev libssl-dev openssl zip
  libgtest-dev libgmock-dev libbenchmark-dev clang-format-14
  mariadb-server mariadb-client
  fonts-noto-cjk
  g++-mingw-w64-x86-64 wine wine64
  osslsigncode
)
if [ "${1:-}" = "fuzz" ]; then PACKAGES+=(clang-14 libclang-rt-14-dev); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The tests start their own MariaDB on a private socket; the packaged service is not needed.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now mariadb >/dev/null 2>&1 || true; fi
