#!/usr/bin/env bash
# Builds the optimised (default) preset, runs every benchmark program of the build and prints one
# table of the figures: what was measured (the median of a benchmark's runs), its target and the
# ratio of the two. Arguments are passed to every benchmark program (e.g. --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${BENCH_JOBS:-2}"
cmake --preset default >/dev/null
cmake --build build -j"$jobs" >/dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# A benchmark program that runs longer than this has hung.
limit="${BENCH_TIMEOUT:-1800}"
for program in build/bin/bench_*; do
  name="$(basename "$program")"
  # The bare window is the start-up bench's reference, not a benchmark.
  [ "$name" = bench_bare_window ] && continue
  [ -x "$program" ] || continue
  echo "bench: running $name" >&2
  # The program's benchmarks, listed before it runs: a program killed half-way still shows each of
  # them, as failed.
  "$program" --benchmark_list_tests=true "$@" >"$out/$name.list" 2>/dev/null || true
  status=0
  timeout --kill-after=10 "$limit" "$program" --benchmark_format=json --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json "$@" >"$out/$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    # Every figure of a program that did not end well reads "failed", whatever it wrote before.
    echo "$status" >"$out/$name.failed"
    echo "bench: $name failed with status $status (its output: below)" >&2
    tail -n 20 "$out/$name.log" >&2
  fi
done

python3 - "$out" <<'PY'
import json, math, os, re, statistics, sys

out = sys.argv[1]
# figure, program, benchmark (a prefix of its name), counter ("time": its time in ms), target
FIGURES = [
    # The fleet-scale figures and references the console is held to.
    ("device list, 20,000 printers: longest UI stall (ms)", "bench_fleet", "BM_DeviceListLoadAndScroll/20000/",
     "longest_stall_ms", 16),
    ("device list, 50,000 printers: longest UI stall (ms)", "bench_fleet", "BM_DeviceListLoadAndScroll/50000/",
     "longest_stall_ms", 16),
    ("device list, 50,000 printers: load to a shown table (ms)", "bench_fleet", "BM_DeviceListLoadAndScroll/50000/",
     "load_ms", 750),
    ("connect of 1,000 printers: longest UI stall, result dialog included (ms)", "bench_fleet", "BM_Connect",
     "longest_stall_ms", 16),
    ("connect of 1,000 printers / ideal", "bench_fleet", "BM_Connect", "ratio", 1.2),
    ("10,000 model documents: longest UI stall of a connect during the load (ms)", "bench_fleet",
     "BM_ConnectDuringModelLoad", "longest_stall_ms", 16),
    ("basic settings page opened with 5 printers connected: longest UI stall (ms)", "bench_basic_set",
     "BM_OpenBasicSettings", "longest_stall_ms", 16),
    ("start to login page complete / bare Qt window", "bench_login", "BM_RunnerStartToLoginPageVersusBareWindow",
     "complete_ratio", 1.5),
    ("start to the first frame of the login page / bare Qt window", "bench_login",
     "BM_RunnerStartToLoginPageVersusBareWindow", "ratio", 1.3),
    ("device-link round trip / bare client", "bench_link_roundtrip", "DeviceLinkRoundTrip", "vs_raw", 1.2),
    ("login look-up via client and engine / bare server in another process", "bench_store",
     "BM_FindFirstClientVersusBareExchange", "ratio", 2),
    ("idle memory 3 s after login / bare Qt window", "bench_login", "BM_IdleMemoryAfterLogin", "ratio", 1.8),
    # Figures of earlier rounds, kept so that none slips back.
    ("query engine: ready after start (ms)", "bench_engine_start", "BM_EngineReadyAndIdleMemory", "ready_ms", 15),
    ("query engine: resident memory idle (MiB)", "bench_engine_start", "BM_EngineReadyAndIdleMemory", "rss_idle_MiB",
     6),
    ("2,000 models: start to login page / shipped configuration", "bench_login", "BM_ManyModelsStartToLoginPage",
     "ratio", 2),
    ("2,000 models: peak resident memory (MiB)", "bench_login", "BM_ManyModelsStartToLoginPage", "peak_rss_MiB", 100),
    ("merge of 200 model documents, one model asked (ms)", "bench_config_merge", "BM_MergeModelDocuments/", "time", 50),
    ("batch of 100 re-opens / ideal", "bench_batch", "BM_ReopenBatch", "ratio", 1.10),
    ("batch of 100 re-opens: longest UI stall (ms)", "bench_batch", "BM_ReopenBatch", "longest_stall_ms", 16),
    ("5,000 printers: load to a shown table (ms)", "bench_fleet", "BM_DeviceListLoadAndScroll/5000/", "load_ms", 300),
    ("5,000 printers: longest UI stall, fill and scroll (ms)", "bench_fleet", "BM_DeviceListLoadAndScroll/5000/",
     "longest_stall_ms", 16),
    ("20,000 printers: load to a shown table (ms)", "bench_fleet", "BM_DeviceListLoadAndScroll/20000/", "load_ms",
     300),
    ("tools page: key press with 1 MiB of data (ms)", "bench_tools", "BM_ToolsKeyPress", "time", 16),
    ("tools page: import of 1 MiB, longest UI stall (ms)", "bench_tools", "BM_ToolsImport", "longest_stall_ms", 50),
    ("5,000 printers: select-all (ms)", "bench_fleet", "BM_SelectAll", "select_all_ms", 16),
    ("1,000 printers: status refresh / ideal", "bench_fleet", "BM_StatusRefresh", "ratio", 1.10),
    ("store query while 16 connections hold half-sent requests / alone", "bench_engine_held",
     "BM_QueryWhileConnectionsAreHeld", "ratio", 1.5),
    ("help page: widgets made per progress report", "bench_help_progress", "BM_HelpProgressReport",
     "widgets_per_report", 0),
    ("read of a 17-field form into its editors / the form built once", "bench_form_read", "BM_FormReadVersusBuild",
     "ratio", 1.5),
]

def to_ms(run):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
    return run["real_time"] * scale

# A program that ended badly, or whose report is not whole, fails every figure it has.
failed_programs = {f[:-7] for f in os.listdir(out) if f.endswith(".failed")}
runs = {}
for file in sorted(os.listdir(out)):
    if not file.endswith(".json"):
        continue
    try:
        with open(os.path.join(out, file)) as f:
            data = json.load(f)
    except (OSError, ValueError):
        failed_programs.add(file[:-5])
        continue
    runs[file[:-5]] = [b for b in data.get("benchmarks", []) if b.get("run_type") == "iteration"]

def measured(program, bench, counter):
    """The median of the counter over the benchmark's runs; None when any run failed, or when it
    measured nothing (no run, a run without the counter, a value that is not a number)."""
    if program in failed_programs:
        return None
    chosen = [run for run in runs.get(program, []) if run["name"].startswith(bench)]
    if not chosen or any(run.get("error_occurred") for run in chosen):
        return None
    values = []
    for run in chosen:
        value = to_ms(run) if counter == "time" else run.get(counter)
        if not isinstance(value, (int, float)) or not math.isfinite(value):
            return None
        values.append(value)
    return statistics.median(values)

rows = [("figure", "measured", "target", "ratio")]
used = set()
failures = 0
for figure, program, bench, counter, target in FIGURES:
    value = measured(program, bench, counter)
    used.add((program, bench))
    if value is None:
        failures += 1
        rows.append((figure, "failed", f"<= {target:g}", "-"))
    else:
        ratio = f"{value / target:.2f}" if target else ("0.00" if value == 0 else "inf")
        rows.append((figure, f"{value:.3g}", f"<= {target:g}", ratio))
def base_name(name):
    """A benchmark's name without the options the library adds to it (iterations, repeats, ...)."""
    return re.sub(r"/(iterations|repeats|min_time|manual_time|real_time)(:[^/]*)?", "", name)

# Every benchmark of a program: those it listed before it ran and those it reported, so that a
# program killed half-way still shows each of its benchmarks.
listed = {}
for file in os.listdir(out):
    if file.endswith(".list"):
        with open(os.path.join(out, file)) as f:
            listed.setdefault(file[:-5], set()).update(base_name(line.strip()) for line in f if line.strip())
for program, program_runs in runs.items():
    listed.setdefault(program, set()).update(base_name(r["name"]) for r in program_runs)
# The benchmarks that no figure names, with their time and no target.
for program, names in sorted(listed.items()):
    for name in sorted(names):
        if any(p == program and (name + "/").startswith(b) for p, b in used):
            continue
        value = measured(program, name, "time")
        if value is None:
            failures += 1
        rows.append((f"{program} {name} (ms)", "failed" if value is None else f"{value:.3g}", "-", "-"))
# A failed program that listed nothing, reported nothing and that no figure names.
for program in sorted(failed_programs - {p for p, _ in used} - set(listed)):
    failures += 1
    rows.append((f"{program} (ms)", "failed", "-", "-"))

widths = [max(len(r[i]) for r in rows) for i in range(4)]
for i, row in enumerate(rows):
    print("  ".join(cell.ljust(widths[j]) if j == 0 else cell.rjust(widths[j]) for j, cell in enumerate(row)))
    if i == 0:
        print("  ".join("-" * w for w in widths))
if failures:
    print(f"bench: {failures} figure(s) failed", file=sys.stderr)
    sys.exit(1)
PY
