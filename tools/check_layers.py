#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer its folder may not use.

    tools/check_layers.py [ROOT]

The layers, from the bottom: platform (OS and text services), model (the records), screen (the
console and its widgets), log (the analysis), app (the reader's context), output and reader (the
files written and the screens; they may use every layer below, and reader may call output), main. tests/<folder> may include what <folder> may.
"""
import pathlib
import re
import sys

ALLOWED = {
    "platform": {"platform"},
    "model": {"model"},
    "screen": {"screen", "platform"},
    "log": {"log", "model", "platform"},
    "app": {"app", "model", "screen", "platform"},
    "output": {"output", "app", "log", "model", "screen", "platform"},
    "reader": {"reader", "output", "app", "log", "model", "screen", "platform"},
    "main": {"main", "reader", "output", "log", "app", "model", "screen", "platform"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def check(root: pathlib.Path) -> list[str]:
    faults = []
    for top in ("src", "tests"):
        for folder, allowed in ALLOWED.items():
            base = root / top / folder
            if not base.is_dir():
                continue
            for path in sorted(base.rglob("*")):
                if path.suffix not in (".h", ".cpp"):
                    continue
                text = path.read_text(encoding="utf-8", errors="replace")
                for m in INCLUDE.finditer(text):
                    layer = m.group(1)
                    if layer in ALLOWED and layer not in allowed:
                        line = text.count("\n", 0, m.start()) + 1
                        faults.append(f"{path.relative_to(root)}:{line}: {folder}/ may not include {layer}/")
    unknown = [p.name for p in (root / "src").iterdir() if p.is_dir() and p.name not in ALLOWED]
    faults += [f"src/{name}/: a folder with no place in the layers" for name in unknown]
    return faults


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root)
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"{len(faults)} include(s) cross a layer the wrong way", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
