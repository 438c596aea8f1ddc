#!/usr/bin/env python3
"""Makes the seed corpus of every fuzz target from the end-to-end cases, the
examples and the data files of the build, in the layout each target reads
(see the comment at the top of each target).

usage: seeds.py SOURCE_DIR BIN_DIR OUT_DIR   (OUT_DIR/<target>/ for each target)
"""
import glob
import os
import sys


def put(out, target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(path):
    if not os.path.isfile(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def main():
    src, bindir, out = sys.argv[1:4]
    cases = os.path.join(src, "tests", "scripts")
    for path in sorted(glob.glob(os.path.join(cases, "*", "*.zat")) + glob.glob(os.path.join(src, "examples", "*.zat"))
                       + [os.path.join(src, "kzat", "text", "inittex.zat")]):
        data = read(path)
        if len(data) <= 8192:
            put(out, "fuzz_kzat_script", os.path.basename(os.path.dirname(path)) + "_" + os.path.basename(path), data)
    for path in sorted(glob.glob(os.path.join(cases, "*", "*.dat"))):
        data = read(path)
        if len(data) <= 8192:
            put(out, "fuzz_kzat_data", os.path.basename(os.path.dirname(path)) + "_" + os.path.basename(path), data)
    put(out, "fuzz_kzat_inittex", "inittex.ini", read(os.path.join(bindir, "exe", "inittex.ini")))
    put(out, "fuzz_kzat_inittex", "empty.ini", b"")
    for k, name in enumerate(["font.dat", "RM.FMT", "RM.FVE"]):
        put(out, "fuzz_kzat_font", name, bytes([k]) + read(os.path.join(bindir, "font", name)))
    # eqmatch: the answers without the data file's name and the output name, a zero byte, the data.
    for case in sorted(glob.glob(os.path.join(cases, "eqmatch_*"))):
        stdin = os.path.join(case, "stdin")
        if not os.path.exists(stdin):
            continue
        lines = read(stdin).decode("latin-1").split("\n")
        first = lines[0]
        name, _, columns = first.partition(",")
        data_path = os.path.join(case, name.strip() or "test.dat")
        data = read(data_path) if os.path.isfile(data_path) else b"1 2\n2 4\n3 7\n"
        answers = (("," + columns) if columns else "") + "\n" + "\n".join(lines[1:2] + lines[3:])
        put(out, "fuzz_eqmatch", os.path.basename(case), answers.encode("latin-1") + b"\0" + data)
    # surfgen: the command file without its first line.
    for path in sorted(glob.glob(os.path.join(cases, "surfgen_*", "*.let"))
                       + glob.glob(os.path.join(cases, "surfgen_*", "stdin"))):
        lines = read(path).split(b"\n")
        put(out, "fuzz_surfgen", os.path.basename(os.path.dirname(path)), b"\n".join(lines[1:]))


if __name__ == "__main__":
    main()
