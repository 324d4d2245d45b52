#!/usr/bin/env python3
"""Checks that every include of the application points down its layers.

Usage: check_layers.py LAYER_FILE SOURCE_ROOT STAMP

LAYER_FILE names the layers from the lowest up, each as a "[name]" line followed by its files
relative to SOURCE_ROOT; a line ending in "/" stands for every file below that folder. A file may
include files of its own layer and of the layers listed before it, nothing else. Every .h and .cpp
under app/ must belong to exactly one layer. On success STAMP is written; otherwise each offending
line is printed as "file:line: ..." and the exit code is 1, which fails the build.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')


def read_layers(path):
    layers = []  # (name, set of files, list of folders)
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                layers.append((line[1:-1], set(), []))
            elif not layers:
                raise SystemExit(f"{path}: a file before the first layer: {line}")
            elif line.endswith("/"):
                layers[-1][2].append(line)
            else:
                layers[-1][1].add(line)
    return layers


def layer_of(path, layers):
    """The index of the layer that holds path, or None."""
    for index, (_, files, folders) in enumerate(layers):
        if path in files or any(path.startswith(folder) for folder in folders):
            return index
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    layer_file, root, stamp = sys.argv[1:]
    layers = read_layers(layer_file)
    problems = []

    app_files = []
    for folder, _, names in os.walk(os.path.join(root, "app")):
        for name in names:
            if name.endswith((".h", ".cpp")):
                app_files.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    for path in sorted(app_files):
        owners = [name for name, files, _ in layers if path in files]
        if not owners and layer_of(path, layers) is None:
            problems.append(f"{path}: in no layer (list it in app/CMakeLists.txt)")
        elif len(owners) > 1:
            problems.append(f"{path}: listed in several layers: {', '.join(owners)}")

    for path in sorted(app_files):
        own = layer_of(path, layers)
        if own is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                target = match.group(1)
                if not target.startswith(("app/", "platform/", "runner/", "tests/")):
                    # Relative to the including file; a generated file (such as a .moc) is not ours.
                    local = os.path.normpath(os.path.join(os.path.dirname(path), target)).replace(os.sep, "/")
                    if not os.path.exists(os.path.join(root, local)):
                        continue
                    target = local
                if not os.path.exists(os.path.join(root, target)):
                    continue  # the compiler reports it
                other = layer_of(target, layers)
                if other is None:
                    problems.append(f"{path}:{number}: includes {target}, which no layer of the application may use")
                elif other > own:
                    problems.append(f"{path}:{number}: includes {target} of the layer {layers[other][0]} "
                                    f"from the layer {layers[own][0]} below it")

    if problems:
        print("The application's layers are broken:", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        if os.path.exists(stamp):
            os.remove(stamp)
        return 1
    with open(stamp, "w", encoding="utf-8") as f:
        f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
