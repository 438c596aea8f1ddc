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
BLOCK = 1 << 16  # the readers' block (kzat_fuzz.cpp, reader_block)


def fixed(name):
    return open(os.path.join(HERE, name), "rb").read()


def picture_options(work, b):
    """The picture a script input is drawn to after the plotter (kzat_fuzz.cpp, picture_options)."""
    o = ["-o", os.path.join(work, "fuzz." + ["pdf", "svg", "png", "eps", "ps"][b % 5]),
         "--thin" if (b // 5) % 2 else "--no-thin", ["--dpi=10", "--dpi=24", "--dpi=40", "--dpi=0.5"][(b // 10) % 4]]
    return o + (["--transparent"] if (b // 40) % 2 else [])


def repeated(data):
    out = b""
    while len(out) < BLOCK + len(data):
        out += data
    return out


def kzat_layout(work, bindir, mode, data):
    """A root of its own: a copy of kzat, font/ links to the real fonts,
    exe/inittex.ini, the picture modules beside kzat. Returns the runs."""
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "font"))
    os.makedirs(os.path.join(root, "exe"))
    shutil.copy(os.path.join(bindir, "kzat"), root)
    for module in ("zatcairo.so", "zateps.so"):
        os.symlink(os.path.join(bindir, module), os.path.join(root, module))
    for name in os.listdir(os.path.join(bindir, "font")):
        os.symlink(os.path.join(bindir, "font", name), os.path.join(root, "font", name))
    shutil.copy(os.path.join(bindir, "exe", "inittex.ini"), os.path.join(root, "exe"))
    if mode in ("font", "long", "pipe") and not data:
        return []
    script, stdin = data, b"n\n"
    if mode == "data":
        open(os.path.join(work, "fuzz.dat"), "wb").write(data)
        script = fixed("data_script.zat")
    elif mode == "inittex":
        open(os.path.join(root, "exe", "inittex.ini"), "wb").write(data)
        script = fixed("text_script.zat")
    elif mode == "font":
        name = os.path.join(root, "font", FONTS[data[0] % 3])
        os.unlink(name)
        open(name, "wb").write(data[1:])
        script = fixed("text_script.zat")
    elif mode == "long":
        as_data = data[0] % 2 == 0
        open(os.path.join(work, "fuzz.dat" if as_data else "fuzz.big"), "wb").write(repeated(data))
        script = fixed("data_script.zat" if as_data else "bigfile_script.zat")
    elif mode == "pipe":
        # subprocess hands the input over through a pipe
        script, stdin = fixed("pipe_include.zat" if data[0] % 2 == 0 else "pipe_bigfile.zat"), data
    open(os.path.join(work, "fuzz.zat"), "wb").write(script)
    kzat, zat = os.path.join(root, "kzat"), os.path.join(work, "fuzz.zat")
    runs = [([kzat, "/OUT=" + os.path.join(work, "fuzz.hp"), zat], stdin)]
    if mode == "script" and data:
        runs.append(([kzat] + picture_options(work, data[0]) + [zat], stdin))
    return runs


# The option byte of the eqmatch target (eqmatch_fuzz.cpp, options_of).
def eqmatch_options(b):
    o = ["--method=lm" if b & 1 else "--method=powell"]
    if (b >> 1) & 3:
        o.append("--sigma=%d" % ((b >> 1) & 3))
    if (b >> 3) & 3:
        o.append("--digits=" + ["", "1", "17", "3"][(b >> 3) & 3])
    if (b >> 5) & 7:
        o.append("--iterations=" + ["", "1", "2", "5", "10", "50", "200", "1000000"][(b >> 5) & 7])
    return o


def layout(target, work, bindir, data):
    if target.startswith("fuzz_kzat_"):
        return kzat_layout(work, bindir, target[len("fuzz_kzat_"):], data)
    if not data:
        return []
    if target == "fuzz_eqmatch":
        answers, _, points = data[1:].partition(b"\0")
        open(os.path.join(work, "fuzz.dat"), "wb").write(points)
        lines = answers.split(b"\n", 2) + [b"", b""]
        stdin = b"fuzz.dat" + lines[0] + b"\n" + lines[1] + b"\nout.zat\n" + lines[2]
        return [([os.path.join(bindir, "eqmatch")] + eqmatch_options(data[0]), stdin)]
    if target == "fuzz_surfgen":
        commands = b"grid\n" + data[1:]
        open(os.path.join(work, "grid.let"), "wb").write(commands)
        if data[0] % 2 == 0:
            return [([os.path.join(bindir, "surfgen"), "grid.let"], b"")]
        return [([os.path.join(bindir, "surfgen")], commands)]
    return []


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
                for argv, stdin in layout(target, work, bindir, data):
                    count += 1
                    try:
                        p = subprocess.run(argv, cwd=work, input=stdin, capture_output=True, timeout=60)
                    except subprocess.TimeoutExpired:
                        bad.append(f"{target}/{name}: {' '.join(argv[1:])}: runs longer than 60 s")
                        continue
                    err = p.stderr.decode("latin-1")
                    if p.returncode < 0 or "Sanitizer" in err or "runtime error:" in err:
                        bad.append(f"{target}/{name}: {' '.join(argv[1:])}: status {p.returncode}\n{err[-3000:]}")
            finally:
                shutil.rmtree(work, ignore_errors=True)
    for b in bad:
        print("--- " + b)
    print(f"{count} runs of the fuzz inputs, {len(bad)} failed")
    sys.exit(1 if bad or count == 0 else 0)


if __name__ == "__main__":
    main()
