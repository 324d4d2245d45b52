#!/usr/bin/env python3
"""Copies assets/ into the build's data/assets and merges the translation fragments.

assets/lang/<area>/<locale>.json are merged into data/assets/lang/<locale>.json. Every locale must hold
the same keys, and a key may be defined by one area only.
"""
import json
import shutil
import sys
from pathlib import Path

LOCALES = ["en-US", "zh-CN", "zh-HK", "pt-PT", "ru-RU", "ko-KR", "ja-JP"]


def copy_tree(src: Path, dst: Path) -> None:
    for f in src.rglob("*"):
        rel = f.relative_to(src)
        if rel.parts[0] == "lang" or f.is_dir():
            continue
        out = dst / rel
        out.parent.mkdir(parents=True, exist_ok=True)
        if not out.exists() or out.stat().st_mtime < f.stat().st_mtime or out.stat().st_size != f.stat().st_size:
            shutil.copy2(f, out)


def merge_lang(src: Path, dst: Path) -> None:
    merged = {loc: {} for loc in LOCALES}
    owner = {}
    for area in sorted(p for p in src.iterdir() if p.is_dir()):
        keys = None
        for loc in LOCALES:
            path = area / f"{loc}.json"
            if not path.exists():
                sys.exit(f"build_assets: {path} is missing")
            data = json.loads(path.read_text(encoding="utf-8"))
            if keys is None:
                keys = set(data)
            elif set(data) != keys:
                sys.exit(f"build_assets: {path} differs in keys: {sorted(set(data) ^ keys)}")
            for k, v in data.items():
                if k in owner and owner[k] != area.name:
                    sys.exit(f"build_assets: key {k!r} is defined by {owner[k]} and {area.name}")
                owner[k] = area.name
                merged[loc][k] = v
    dst.mkdir(parents=True, exist_ok=True)
    for loc in LOCALES:
        text = json.dumps(merged[loc], ensure_ascii=False, indent=1, sort_keys=True)
        out = dst / f"{loc}.json"
        if not out.exists() or out.read_text(encoding="utf-8") != text:
            out.write_text(text, encoding="utf-8")


def main() -> None:
    src, dst = Path(sys.argv[1]), Path(sys.argv[2])
    copy_tree(src, dst)
    merge_lang(src / "lang", dst / "lang")


if __name__ == "__main__":
    main()
