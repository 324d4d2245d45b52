#!/usr/bin/env bash
# Runs clang-tidy-14 with .clang-tidy over the sources of the three application libraries (or over
# the files named), using the default build's compile_commands.json; the findings are printed once
# each and the script fails when there is any. Configure the default preset first.
set -euo pipefail
cd "$(dirname "$0")/.."
tidy="$(command -v clang-tidy-14 || command -v clang-tidy || true)"
if [ -z "$tidy" ]; then
  echo "tidy: clang-tidy-14 is not installed (apt-get install clang-tidy-14)" >&2
  exit 1
fi
[ -f build/compile_commands.json ] || { echo "tidy: no build/compile_commands.json; run cmake --preset default" >&2; exit 1; }
# clang does not know GCC's -fcoroutines (C++20 turns coroutines on for it): a copy of the
# database without it.
db="$(mktemp -d)"
trap 'rm -rf "$db"' EXIT
python3 - "$db" "$@" <<'PY'
import json, os, sys
out, wanted = sys.argv[1], [os.path.abspath(f) for f in sys.argv[2:]]
entries = json.load(open("build/compile_commands.json"))
libs = ("/app_foundation.dir/", "/app_store.dir/", "/app_screens.dir/")
keep = []
for e in entries:
    cmd = e.get("command", "")
    if not any(l in cmd for l in libs) or "_autogen/" in e["file"] or "/build/" in e["file"]:
        continue
    if wanted and os.path.abspath(e["file"]) not in wanted:
        continue
    e["command"] = cmd.replace(" -fcoroutines", "")
    keep.append(e)
json.dump(keep, open(os.path.join(out, "compile_commands.json"), "w"))
with open(os.path.join(out, "files"), "w") as f:
    f.write("".join(e["file"] + "\n" for e in keep))
PY
report="$db/report"
xargs -a "$db/files" -P "${TIDY_JOBS:-3}" -n 4 "$tidy" -p "$db" --quiet 2>/dev/null >"$report" || true
# A header's findings come once for every source that includes it.
findings="$(grep -E '^[^ ].*: (warning|error): ' "$report" | sort -u || true)"
if [ -n "$findings" ]; then
  printf '%s\n' "$findings"
  echo "tidy: $(printf '%s\n' "$findings" | wc -l) findings" >&2
  exit 1
fi
echo "tidy: no findings ($(wc -l <"$db/files") files)"
