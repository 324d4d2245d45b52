#!/usr/bin/env python3
"""Checks that every include of the application points down its layers and its folders.

Usage: check_layers.py LAYER_FILE SOURCE_ROOT STAMP

LAYER_FILE names the layers from the lowest up, each as a "[name]" line followed by its files
relative to SOURCE_ROOT; a line ending in "/" stands for every file below that folder. A file may
include files of its own layer and of the layers listed before it, nothing else. Every .h and .cpp
under app/ must belong to exactly one layer.

Sections in braces add rules:

  {order LAYER}        the folders of one layer from the lowest up, one level a line. A file may
                       include files of its own folder and of the levels before its own; folders
                       on one line stand apart (neither includes the other). "dir/" is every file
                       below dir, "dir/*" the files directly in it. Every file of the layer must be
                       in one of them.
  {forbid LAYER...}    what the named layers may not use: "include PREFIX" (a header path such as
                       platform/ui/), "module NAME DIR" (every header of a Qt module: <NAME/...>
                       and the names of the files in DIR, such as <QLabel>), "link TARGET" (a
                       library in the layer's link closure).
  {links LAYER}        the libraries the layer's library links, directly or through others.

Files under platform/ and runner/ never include app/. On success STAMP is written; otherwise each
offending line is printed as "file:line: ..." and the exit code is 1, which fails the build.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".cpp")


class Rules:
    def __init__(self):
        self.layers = []  # (name, set of files, list of folders)
        self.orders = {}  # layer name -> list of levels, each a list of entries
        self.forbidden_includes = {}  # layer name -> list of prefixes
        self.forbidden_modules = {}  # layer name -> list of (module, set of header names)
        self.forbidden_links = {}  # layer name -> list of targets
        self.links = {}  # layer name -> set of targets


def read_rules(path):
    rules = Rules()
    section = None  # ("layer", index) | ("order", name) | ("forbid", names) | ("links", name)
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                rules.layers.append((line[1:-1], set(), []))
                section = ("layer", len(rules.layers) - 1)
            elif line.startswith("{") and line.endswith("}"):
                words = line[1:-1].split()
                if len(words) < 2 or words[0] not in ("order", "forbid", "links"):
                    raise SystemExit(f"{path}:{number}: unknown section {line}")
                if words[0] == "forbid":
                    section = ("forbid", words[1:])
                else:
                    section = (words[0], words[1])
                    if words[0] == "order":
                        rules.orders[words[1]] = []
                    else:
                        rules.links.setdefault(words[1], set())
            elif section is None:
                raise SystemExit(f"{path}:{number}: a line before the first layer: {line}")
            elif section[0] == "layer":
                _, files, folders = rules.layers[section[1]]
                (folders.append if line.endswith("/") else files.add)(line)
            elif section[0] == "order":
                rules.orders[section[1]].append(line.split())
            elif section[0] == "links":
                rules.links[section[1]].add(line)
            else:
                kind, _, rest = line.partition(" ")
                for name in section[1]:
                    if kind == "include":
                        rules.forbidden_includes.setdefault(name, []).append(rest.strip())
                    elif kind == "module":
                        module, _, folder = rest.strip().partition(" ")
                        if folder and not os.path.isdir(folder):
                            raise SystemExit(f"{path}:{number}: no header folder {folder} for {module}")
                        headers = set(os.listdir(folder)) if folder else set()
                        rules.forbidden_modules.setdefault(name, []).append((module, headers))
                    elif kind == "link":
                        rules.forbidden_links.setdefault(name, []).append(rest.strip())
                    else:
                        raise SystemExit(f"{path}:{number}: unknown rule {line}")
    return rules


def layer_of(path, layers):
    """The index of the layer that holds path, or None."""
    for index, (_, files, folders) in enumerate(layers):
        if path in files or any(path.startswith(folder) for folder in folders):
            return index
    return None


def entry_holds(entry, path):
    if entry.endswith("/*"):
        return os.path.dirname(path) == entry[:-2]
    return path.startswith(entry) if entry.endswith("/") else path == entry


def place_in_order(path, levels):
    """(level, entry) of the longest entry holding path, or None."""
    best = None
    for level, entries in enumerate(levels):
        for entry in entries:
            if entry_holds(entry, path) and (best is None or len(entry) > len(best[1])):
                best = (level, entry)
    return best


def sources_under(root, folder):
    found = []
    for current, _, names in os.walk(os.path.join(root, folder)):
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(current, name), root).replace(os.sep, "/"))
    return sorted(found)


def includes_of(root, path):
    """(line number, delimiter, target as written) for every include of the file."""
    with open(os.path.join(root, path), encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            match = INCLUDE.match(text)
            if match:
                yield number, match.group(1), match.group(2)


def resolve(root, path, target):
    """The include as a path relative to root, or None when it is not a file of the tree."""
    if not target.startswith(("app/", "platform/", "runner/", "tests/")):
        # Relative to the including file; a generated file (such as a .moc) is not ours.
        local = os.path.normpath(os.path.join(os.path.dirname(path), target)).replace(os.sep, "/")
        if not os.path.exists(os.path.join(root, local)):
            return None
        target = local
    if not os.path.exists(os.path.join(root, target)):
        return None  # the compiler reports it
    return target


def check_forbidden(rules, layer, path, number, delimiter, target, problems):
    for prefix in rules.forbidden_includes.get(layer, []):
        if target.startswith(prefix):
            problems.append(f"{path}:{number}: includes {target}, which the layer {layer} may not use")
    if delimiter != "<":
        return
    for module, headers in rules.forbidden_modules.get(layer, []):
        if target.startswith(module + "/") or target == module or target in headers:
            problems.append(f"{path}:{number}: includes <{target}> of {module}, which the layer {layer} may not use")


def check_app(rules, root, problems):
    layers = rules.layers
    app_files = sources_under(root, "app")
    for path in app_files:
        owners = [name for name, files, _ in layers if path in files]
        own = layer_of(path, layers)
        if not owners and own is None:
            problems.append(f"{path}: in no layer (list it in app/CMakeLists.txt)")
        elif len(owners) > 1:
            problems.append(f"{path}: listed in several layers: {', '.join(owners)}")
        elif layers[own][0] in rules.orders and place_in_order(path, rules.orders[layers[own][0]]) is None:
            problems.append(f"{path}: in no folder of the layer {layers[own][0]} (add it to its order)")

    for path in app_files:
        own = layer_of(path, layers)
        if own is None:
            continue
        name = layers[own][0]
        levels = rules.orders.get(name)
        here = place_in_order(path, levels) if levels else None
        for number, delimiter, written in includes_of(root, path):
            check_forbidden(rules, name, path, number, delimiter, written, problems)
            target = resolve(root, path, written)
            if target is None:
                continue
            other = layer_of(target, layers)
            if other is None:
                problems.append(f"{path}:{number}: includes {target}, which no layer of the application may use")
            elif other > own:
                problems.append(f"{path}:{number}: includes {target} of the layer {layers[other][0]} "
                                f"from the layer {name} below it")
            elif other == own and here is not None:
                there = place_in_order(target, levels)
                if there is None or there[1] == here[1]:
                    continue
                if there[0] > here[0]:
                    problems.append(f"{path}:{number}: includes {target} of {there[1]} from {here[1]} below it")
                elif there[0] == here[0]:
                    problems.append(f"{path}:{number}: includes {target} of {there[1]}, which stands apart "
                                    f"from {here[1]}")


def check_platform(root, problems):
    for folder in ("platform", "runner"):
        for path in sources_under(root, folder):
            for number, _, written in includes_of(root, path):
                if written.startswith("app/"):
                    problems.append(f"{path}:{number}: includes {written}: {folder}/ knows the application "
                                    f"only through platform/engine")


def check_links(rules, problems):
    for layer, targets in sorted(rules.forbidden_links.items()):
        for target in targets:
            if target in rules.links.get(layer, set()):
                problems.append(f"the library of the layer {layer} links {target}, which it may not use")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    layer_file, root, stamp = sys.argv[1:]
    rules = read_rules(layer_file)
    problems = []
    check_app(rules, root, problems)
    check_platform(root, problems)
    check_links(rules, problems)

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
