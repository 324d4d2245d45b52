#!/usr/bin/env python3
"""Writes the C++ table of HTML5 named character references from Python's html.entities.

Usage: gen_html_entities.py OUTPUT.cpp

The table is sorted by the byte order of the names so that the decoder can search it. Names keep
their trailing ";" where the standard has one; the legacy names without it are separate entries.
"""
import html.entities
import sys


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    rows = []
    for name in sorted(html.entities.html5, key=lambda n: n.encode("ascii")):
        value = html.entities.html5[name]
        points = [ord(c) for c in value]
        if not 1 <= len(points) <= 2:
            raise SystemExit(f"unexpected reference length for {name!r}")
        second = points[1] if len(points) == 2 else 0
        rows.append(f'    {{"{name}", 0x{points[0]:X}, 0x{second:X}}},')
    text = "\n".join([
        "// Generated at build time by scripts/gen_html_entities.py. Do not edit.",
        '#include "app/tool/codec/html_entities.h"',
        "",
        "namespace molv::html_entities {",
        "",
        "const NamedReference kNamedReferences[] = {",
        *rows,
        "};",
        "",
        f"const std::size_t kNamedReferenceCount = {len(rows)};",
        "",
        "} // namespace molv::html_entities",
        "",
    ])
    with open(sys.argv[1], "w", encoding="ascii") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
