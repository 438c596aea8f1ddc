#!/usr/bin/env python3
"""Every shipped example and README picture, in every picture format, opens in
real readers with its page size (tests/pictures.py).

usage: examples_check.py SOURCE_DIR BIN_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

FOLDERS = ["examples", "examples/gallery", "doc"]
# Examples that show what a fault looks like: their messages are the point,
# so they end with status 1 (any message fails a run) and must keep doing so.
WITH_MESSAGES = {"doc/accents.zat"}


def main():
    src, bindir = sys.argv[1], sys.argv[2]
    kzat = os.path.join(os.path.abspath(bindir), "kzat")
    failures = 0
    for folder in FOLDERS:
        with tempfile.TemporaryDirectory() as work:
            # The scripts read their data files from their own folder.
            for name in os.listdir(os.path.join(src, folder)):
                if os.path.isfile(os.path.join(src, folder, name)) and not name.endswith((".png", ".hp")):
                    shutil.copy(os.path.join(src, folder, name), work)
            for script in sorted(n for n in os.listdir(work) if n.endswith(".zat")):
                m = re.search(r"^\s*size\s+([\d.]+)\s+([\d.]+)", open(os.path.join(work, script)).read(),
                              re.M | re.I)
                for ext in pictures.EXTENSIONS:
                    out = script[:-4] + ext
                    run = subprocess.run([kzat, "-o", out, script], cwd=work, capture_output=True,
                                         stdin=subprocess.DEVNULL, timeout=300)
                    want = 1 if f"{folder}/{script}" in WITH_MESSAGES else 0
                    problems = [f"exit status {run.returncode}, expected {want}"] if run.returncode != want else []
                    if run.stderr:
                        problems.append("stderr: " + run.stderr.decode("latin-1"))
                    if not os.path.exists(os.path.join(work, out)):
                        problems.append("no picture")
                    else:
                        size = (float(m[1]), float(m[2]), 150) if m else None
                        problems += pictures.check(os.path.join(work, out), size)
                    for p in problems:
                        print(f"{folder}/{out}: {p}")
                    failures += len(problems)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
