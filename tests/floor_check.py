#!/usr/bin/env python3
"""The floors of the sources, read from their #include lines.

The lowest floors call nothing above them: lib/platform includes only itself,
the expression library (lib/expr) only itself and lib/platform, and kzat's
basement of services (kzat/base) only itself and those two. Every include of a
folder above from one of them is an arrow up, and fails the check. The
README's floor table must name every folder of kzat and lib that holds
sources, so that the table and the code keep the same floors.

usage: floor_check.py SOURCE_DIR
"""
import os
import re
import sys

# Each low floor and the folders it may include.
FLOORS = {
    "lib/platform": {"lib/platform"},
    "lib/expr": {"lib/expr", "lib/platform"},
    "kzat/base": {"kzat/base", "lib/expr", "lib/platform"},
}
SOURCES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The module folder of a source path (kzat/base, lib/expr, ...)."""
    return "/".join(path.split("/")[:2])


def sources(source, top):
    for root, _, files in os.walk(os.path.join(source, top)):
        for name in sorted(files):
            if name.endswith(SOURCES):
                yield os.path.relpath(os.path.join(root, name), source)


def arrows_up(source):
    errors = []
    for floor, allowed in FLOORS.items():
        for path in sources(source, floor):
            with open(os.path.join(source, path), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and "/" in m.group(1) and folder_of(m.group(1)) not in allowed:
                        errors.append(f"{path}:{number}: {floor} includes {m.group(1)}, a floor above it")
    return errors


def readme_floors(source):
    """Folder names in the README's floor table (the indented block after
    'How kzat is built')."""
    text = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    start = text.index("## How kzat is built")
    table = text[start:text.index("\n## ", start + 1)]
    return set(re.findall(r"\b((?:kzat|lib)/[a-z]+)\b", table))


def main():
    source = sys.argv[1]
    errors = arrows_up(source)
    named = readme_floors(source)
    for top in ("kzat", "lib"):
        for entry in sorted(os.listdir(os.path.join(source, top))):
            folder = f"{top}/{entry}"
            if any(sources(source, folder)) and folder not in named:
                errors.append(f"README.md: the floor table does not name {folder}")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
