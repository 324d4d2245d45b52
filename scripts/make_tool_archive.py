#!/usr/bin/env python3
"""Packs the certificate tool archive: the machine's openssl program as openssl.exe at the top level.

On Windows the packaging puts the Windows program and its libraries into the same archive instead.
"""
import sys
import zipfile
from pathlib import Path


def main() -> None:
    program, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.parent.mkdir(parents=True, exist_ok=True)
    if out.exists() and out.stat().st_mtime >= program.stat().st_mtime:
        return
    tmp = out.with_suffix(".tmp")
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        z.write(program, "openssl.exe")
    tmp.replace(out)


if __name__ == "__main__":
    main()
