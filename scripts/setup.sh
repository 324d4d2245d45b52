#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and ./run need; with "fuzz", also those of
# scripts/fuzz.sh (clang and its libFuzzer). Idempotent: quiet when all are there.
set -euo pipefail

PACKAGES=(
  build-essential dpkg-dev cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-sqlite libqt6sql6-mysql libmariadb-dev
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

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  # The tests start their own MariaDB on a private socket; the packaged service is not needed.
  if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now mariadb >/dev/null 2>&1 || true; fi
fi

# The query engine builds cpp-httplib from its source, without TLS: the packaged library is the TLS
# build. The source package of the installed version is unpacked once (with its patches) where
# cmake looks for it; apt reads the source lists that mirror the system's own, in a folder of its own.
httplib_version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev)
httplib_upstream=${httplib_version#*:}
httplib_upstream=${httplib_upstream%%[+-]*}
httplib_dir=/usr/local/src/cpp-httplib-$httplib_upstream
if [ ! -f "$httplib_dir/httplib.h" ]; then
  echo "setup: unpacking the source of cpp-httplib $httplib_version"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/parts/$(basename "$f")"
  done
  { grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list || true; } | sed 's/^deb /deb-src /' \
    >"$work/sources.list"
  apt_src=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/parts"
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=root")
  apt-get -qq "${apt_src[@]}" update
  (cd "$work/src" && apt-get -qq "${apt_src[@]}" source "cpp-httplib=$httplib_version" >/dev/null 2>&1)
  unpacked=$(find "$work/src" -mindepth 2 -maxdepth 2 -name httplib.h | head -n 1)
  [ -n "$unpacked" ] || { echo "setup: the source of cpp-httplib could not be had" >&2; exit 1; }
  $SUDO mkdir -p "$httplib_dir"
  $SUDO cp "$unpacked" "$(dirname "$unpacked")/LICENSE" "$httplib_dir/"
fi
