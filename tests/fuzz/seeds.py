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


# The option byte of the eqmatch target (eqmatch_fuzz.cpp, options_of).
def eqmatch_options(cmd):
    b = 0
    for word in cmd.split():
        name, _, value = word.partition("=")
        if word == "--method=lm":
            b |= 1
        elif name == "--sigma" and value.isdigit() and 1 <= int(value) <= 3:
            b |= int(value) << 1
        elif name == "--digits" and value in ("1", "17", "3"):
            b |= ["", "1", "17", "3"].index(value) << 3
        elif name == "--iterations" and value in ("1", "2", "5", "10", "50", "200"):
            b |= ["", "1", "2", "5", "10", "50", "200"].index(value) << 5
    return b


def main():
    src, bindir, out = sys.argv[1:4]
    cases = os.path.join(src, "tests", "scripts")
    # Every end-to-end script (this turn's new words among them), the
    # examples and the gallery. libFuzzer cuts a seed longer than -max_len.
    scripts = sorted(glob.glob(os.path.join(cases, "**", "*.zat"), recursive=True)
                     + glob.glob(os.path.join(src, "examples", "**", "*.zat"), recursive=True)
                     + [os.path.join(src, "kzat", "text", "inittex.zat")])
    for path in scripts:
        data = read(path)
        name = os.path.basename(os.path.dirname(path)) + "_" + os.path.basename(path)
        put(out, "fuzz_kzat_script", name, data)
        # The pipe and long targets run the same lines another way; the
        # first byte (a blank line or a comment of the script) picks how: a
        # blank (even) includes, a "!" (odd) runs a big file.
        for k, prefix in enumerate([b" ", b"!"]):
            put(out, "fuzz_kzat_pipe", f"{k}_{name}", prefix + b"\n" + data)
        put(out, "fuzz_kzat_long", name, b"!\n" + data)
    for path in sorted(glob.glob(os.path.join(cases, "*", "*.dat")) + glob.glob(os.path.join(cases, "*", "*.csv"))
                       + glob.glob(os.path.join(src, "examples", "**", "*.dat"), recursive=True)
                       + glob.glob(os.path.join(src, "examples", "**", "*.csv"), recursive=True)):
        data = read(path)
        name = os.path.basename(os.path.dirname(path)) + "_" + os.path.basename(path)
        put(out, "fuzz_kzat_data", name, data)
        put(out, "fuzz_kzat_long", "data_" + name, b" " + data if data[:1] and data[0] % 2 else data)
    put(out, "fuzz_kzat_inittex", "inittex.ini", read(os.path.join(bindir, "exe", "inittex.ini")))
    put(out, "fuzz_kzat_inittex", "empty.ini", b"")
    for k, name in enumerate(["font.dat", "RM.FMT", "RM.FVE"]):
        put(out, "fuzz_kzat_font", name, bytes([k]) + read(os.path.join(bindir, "font", name)))
    # eqmatch: the option byte, the answers without the data file's name and
    # the output name, a zero byte, the data.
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
        body = answers.encode("latin-1") + b"\0" + data
        given = eqmatch_options(read(os.path.join(case, "cmd")).decode("latin-1"))
        # As the case runs, and with Levenberg-Marquardt and a sigma column
        # (the third, where the cases keep it) the other way round.
        for b in sorted({given, given ^ 1, given | (3 << 1)}):
            put(out, "fuzz_eqmatch", f"{os.path.basename(case)}_{b}", bytes([b]) + body)
    # surfgen: the way it runs (even replays grid.let, odd answers on
    # standard input), then the command file without its first line; each
    # file both ways.
    for path in sorted(glob.glob(os.path.join(cases, "surfgen_*", "*.let"))
                       + glob.glob(os.path.join(cases, "surfgen_*", "stdin"))):
        lines = read(path).split(b"\n")
        for b in (0, 1):
            put(out, "fuzz_surfgen", f"{os.path.basename(os.path.dirname(path))}_{b}", bytes([b]) + b"\n".join(lines[1:]))


if __name__ == "__main__":
    main()
