#!/usr/bin/env python3
"""Replays every input the fuzz targets ever found (corpus-regress/<target>/)
through the real programs, each input in a fresh process laid out as the
fuzz target lays it out (see the comment at the top of each target). An
input fails when its program dies of a signal, reports a sanitizer error or
runs longer than a minute; its exit status is the program's own business.

usage: replay.py BIN_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = ["font.dat", "RM.FMT", "RM.FVE"]


def kzat_layout(work, bindir, mode, data):
    """A root of its own: a copy of kzat, font/ links to the real fonts, exe/inittex.ini."""
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "font"))
    os.makedirs(os.path.join(root, "exe"))
    shutil.copy(os.path.join(bindir, "kzat"), root)
    for name in os.listdir(os.path.join(bindir, "font")):
        os.symlink(os.path.join(bindir, "font", name), os.path.join(root, "font", name))
    shutil.copy(os.path.join(bindir, "exe", "inittex.ini"), os.path.join(root, "exe"))
    script = data
    if mode == "data":
        open(os.path.join(work, "fuzz.dat"), "wb").write(data)
        script = open(os.path.join(HERE, "data_script.zat"), "rb").read()
    elif mode == "inittex":
        open(os.path.join(root, "exe", "inittex.ini"), "wb").write(data)
        script = open(os.path.join(HERE, "text_script.zat"), "rb").read()
    elif mode == "font":
        if not data:
            return None
        name = os.path.join(root, "font", FONTS[data[0] % 3])
        os.unlink(name)
        open(name, "wb").write(data[1:])
        script = open(os.path.join(HERE, "text_script.zat"), "rb").read()
    open(os.path.join(work, "fuzz.zat"), "wb").write(script)
    return [os.path.join(root, "kzat"), "/OUT=" + os.path.join(work, "fuzz.hp"),
            os.path.join(work, "fuzz.zat")], b"n\n"


def layout(target, work, bindir, data):
    if target.startswith("fuzz_kzat_"):
        return kzat_layout(work, bindir, target[len("fuzz_kzat_"):], data)
    if target == "fuzz_eqmatch":
        answers, _, points = data.partition(b"\0")
        open(os.path.join(work, "fuzz.dat"), "wb").write(points)
        lines = answers.split(b"\n", 2) + [b"", b""]
        stdin = b"fuzz.dat" + lines[0] + b"\n" + lines[1] + b"\nout.zat\n" + lines[2]
        return [os.path.join(bindir, "eqmatch")], stdin
    if target == "fuzz_surfgen":
        open(os.path.join(work, "grid.let"), "wb").write(b"grid\n" + data)
        return [os.path.join(bindir, "surfgen"), "grid.let"], b""
    return None


def main():
    bindir = os.path.abspath(sys.argv[1])
    regress = os.path.join(HERE, "corpus-regress")
    bad = []
    count = 0
    for target in sorted(os.listdir(regress)) if os.path.isdir(regress) else []:
        for name in sorted(os.listdir(os.path.join(regress, target))):
            data = open(os.path.join(regress, target, name), "rb").read()
            work = tempfile.mkdtemp(prefix="zatreplay.")
            try:
                run = layout(target, work, bindir, data)
                if run is None:
                    continue
                argv, stdin = run
                count += 1
                try:
                    p = subprocess.run(argv, cwd=work, input=stdin, capture_output=True, timeout=60)
                except subprocess.TimeoutExpired:
                    bad.append(f"{target}/{name}: runs longer than 60 s")
                    continue
                err = p.stderr.decode("latin-1")
                if p.returncode < 0 or "Sanitizer" in err or "runtime error:" in err:
                    bad.append(f"{target}/{name}: status {p.returncode}\n{err[-3000:]}")
            finally:
                shutil.rmtree(work, ignore_errors=True)
    for b in bad:
        print("--- " + b)
    print(f"{count} fuzz inputs replayed, {len(bad)} failed")
    sys.exit(1 if bad or count == 0 else 0)


if __name__ == "__main__":
    main()
