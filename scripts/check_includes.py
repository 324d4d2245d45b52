#!/usr/bin/env python3
"""Compiles each file of the checked build's batches on its own, as the plain build would see it.

The checked build (the `sanitize` preset) compiles batches of files as one translation unit: a file
that leans on the includes (or the declarations) of a file before it in its batch builds there and
breaks the plain build. This check takes the compile commands of such a build and compiles every
member of a batch but its first with its target's own command, but alone and with -fsyntax-only.
A file passes when it compiles without warnings.

The target's precompiled header stays (it is valid for these flags, and it saves most of the
parse): a file that leans on a header that only the precompiled one gives it passes here. With
--plain the check drops the precompiled header and the sanitizers and also compiles every header
that a checked file includes as the only include of a file of its own: complete, and several times
slower.

A file whose text, command and included files are as they were at its last pass is not compiled
again (the record is kept in the build folder).

    check_includes.py BUILD_DIR [--jobs N] [--plain] [--under DIR]... [--source-dir DIR] [--record FILE]
                      [--all] [FILE ...]

--under limits the check to the files below those folders, FILE names to those files (paths below
the source folder). Exit status 1 when a
file fails, 2 for a wrong call or a build folder without compile commands.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx")
HEADER_SUFFIXES = (".h", ".hpp")
# Folders whose headers are checked; headers elsewhere (the build's own) are not ours.
HEADER_FOLDERS = ("app", "platform", "runner", "tests", "bench", "fuzz")
# Flags of the checked build that the plain build has not, or that need a file the check does not make.
DROPPED_FLAGS = ("-fsanitize", "-fno-sanitize", "-fsanitize-recover", "-fno-omit-frame-pointer", "-Winvalid-pch")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Compiles each source file and header on its own.")
    parser.add_argument("build_dir")
    parser.add_argument("files", nargs="*", help="only these files (paths below the source folder)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--source-dir", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--record", help="where passes are recorded (default: BUILD_DIR/check_includes.json)")
    parser.add_argument("--all", action="store_true", help="compile every file, also those recorded as passed")
    parser.add_argument("--under", action="append", default=[],
                        help="only the files below this folder of the source tree (may be repeated)")
    parser.add_argument("--plain", action="store_true",
                        help="without the precompiled header and the sanitizers, and every included header too")
    return parser.parse_intermixed_args(argv)


def own_command(entry, source_dir, plain):
    """The entry's compiler and flags without its source and output; with plain, also without the
    precompiled header and the sanitizers."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    had_pch = False
    i = 0
    while i < len(words):
        w = words[i]
        if w in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if plain and w == "-include" and i + 1 < len(words) and "cmake_pch" in words[i + 1]:
            had_pch = True
            i += 2
            continue
        if w in ("-c", "-MD", "-MMD") or (plain and w.startswith(DROPPED_FLAGS)) or w == entry["file"]:
            i += 1
            continue
        out.append(w)
        i += 1
    if had_pch:
        # The precompiled header took the place of the header that every file of the build gets.
        out += ["-include", os.path.join(source_dir, "cmake", "json_assert.h")]
    return out + ["-fsyntax-only"]


def batch_members(entry):
    """The files of a batch that a file before them could hide an include from: all but the first.
    A file compiled on its own in the build is checked by the build itself."""
    path = entry["file"] if os.path.isabs(entry["file"]) else os.path.join(entry["directory"], entry["file"])
    if not re.search(r"/Unity/unity_\d+_\w+\.\w+$", path):
        return []
    with open(path, encoding="utf-8") as f:
        return UNITY_INCLUDE.findall(f.read())[1:]


def collect(build_dir, source_dir, plain):
    """(flags, directory) for every file to check, and the flags for each folder's headers."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    jobs = {}
    folder_flags = {}
    for entry in entries:
        flags = own_command(entry, source_dir, plain)
        for source in batch_members(entry):
            source = os.path.realpath(source)
            if not source.endswith(SOURCE_SUFFIXES) or source in jobs:
                continue
            jobs[source] = (flags, entry["directory"])
            folder_flags.setdefault(os.path.dirname(source), (flags, entry["directory"]))
    return jobs, folder_flags


def header_flags(header, folder_flags, source_dir):
    """The flags of the target whose sources are nearest to the header: its folder, then up."""
    folder = os.path.dirname(header)
    while folder.startswith(source_dir) and folder != source_dir:
        if folder in folder_flags:
            return folder_flags[folder]
        # A folder of headers only: any target of a folder below it.
        below = sorted(f for f in folder_flags if f.startswith(folder + os.sep))
        if below:
            return folder_flags[below[0]]
        folder = os.path.dirname(folder)
    return None


def digest(path, cache):
    if path not in cache:
        try:
            with open(path, "rb") as f:
                cache[path] = hashlib.sha1(f.read()).hexdigest()
        except OSError:
            cache[path] = None
    return cache[path]


def unchanged(record, key, flags, cache):
    seen = record.get(key)
    if not seen or seen["flags"] != flags:
        return False
    return all(digest(dep, cache) == sha for dep, sha in seen["deps"].items())


def read_deps(dep_file):
    with open(dep_file, encoding="utf-8") as f:
        text = f.read().replace("\\\n", " ")
    _, _, rest = text.partition(":")
    return [d.replace("\\ ", " ") for d in re.findall(r"(?:\\ |\S)+", rest)]


def check(path, flags, directory, is_header, source_dir):
    """Compiles one file; (path, flags, failure text or None, its dependencies)."""
    with tempfile.TemporaryDirectory() as tmp:
        dep_file = os.path.join(tmp, "deps.d")
        if is_header:
            rel = os.path.relpath(path, source_dir)
            command = flags + ["-MD", "-MF", dep_file, "-MT", "x", "-x", "c++", "-"]
            stdin = '#include "%s"\n' % rel
        else:
            command = flags + ["-MD", "-MF", dep_file, "-MT", "x", path]
            stdin = ""
        run = subprocess.run(command, cwd=directory, input=stdin, capture_output=True, text=True)
        if run.returncode != 0 or run.stderr.strip():
            return path, flags, (run.stdout + run.stderr).strip() or "exit status %d" % run.returncode, []
        deps = read_deps(dep_file) if os.path.exists(dep_file) else [path]
        return path, flags, None, [os.path.realpath(os.path.join(directory, d)) for d in deps if d != "-"]


def main(argv):
    args = parse_args(argv)
    build_dir = os.path.realpath(args.build_dir)
    source_dir = os.path.realpath(args.source_dir)
    if not os.path.exists(os.path.join(build_dir, "compile_commands.json")):
        print("check_includes: %s has no compile_commands.json" % build_dir, file=sys.stderr)
        return 2
    jobs, folder_flags = collect(build_dir, source_dir, args.plain)
    wanted = {os.path.realpath(os.path.join(source_dir, f)) for f in args.files}
    folders = tuple(os.path.join(source_dir, u.strip("/")) + os.sep for u in args.under)
    if folders:
        jobs = {path: job for path, job in jobs.items() if path.startswith(folders)}
    record_path = args.record or os.path.join(build_dir, "check_includes.json")
    try:
        with open(record_path, encoding="utf-8") as f:
            record = json.load(f)
    except (OSError, ValueError):
        record = {}
    cache = {}
    started = time.monotonic()
    before = os.times()
    failures = []
    counts = {"checked": 0, "passed before": 0}

    def run_all(work):
        todo = [w for w in work if (not wanted or w[0] in wanted)]
        counts["passed before"] += len(todo)
        todo = [w for w in todo if args.all or not unchanged(record, w[0], w[1], cache)]
        counts["passed before"] -= len(todo)
        counts["checked"] += len(todo)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for path, flags, failure, deps in pool.map(lambda w: check(*w, source_dir), todo):
                if failure:
                    failures.append((path, failure))
                    record.pop(path, None)
                else:
                    record[path] = {"flags": flags, "deps": {d: digest(d, cache) for d in deps}}

    # The sources first; then, with --plain, every header of ours that one of them includes, with
    # the flags of the target nearest to it (a header for another system is never included here).
    run_all([(path, flags, directory, False) for path, (flags, directory) in sorted(jobs.items())])
    included = set()
    if args.plain:
        for path in jobs:
            included.update(record.get(path, {}).get("deps", {}))
    tops = tuple(os.path.join(source_dir, top) + os.sep for top in HEADER_FOLDERS)
    header_work = []
    for header in sorted(included):
        if header.endswith(HEADER_SUFFIXES) and header.startswith(tops):
            found = header_flags(header, folder_flags, source_dir)
            if found:
                header_work.append((header, found[0], found[1], True))
    run_all(header_work)

    with open(record_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(record, f)
    os.replace(record_path + ".tmp", record_path)
    after = os.times()
    cpu_total = (after.children_user - before.children_user) + (after.children_system - before.children_system)

    for path, failure in failures:
        print("check_includes: %s does not compile on its own:\n%s\n" % (os.path.relpath(path, source_dir), failure))
    print("check_includes: %d files compiled on their own, %d unchanged since they passed, %d failed; "
          "%.0f s, %.0f s of processor time" % (counts["checked"], counts["passed before"], len(failures),
                                               time.monotonic() - started, cpu_total))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
