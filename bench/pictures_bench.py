#!/usr/bin/env python3
"""A graph of 1,000,000 points drawn to PDF, SVG and PNG beside the plotter.

usage: bench/pictures_bench.py BIN_DIR [points]

Runs kzat once per format in a scratch folder on the same script (a LET data
set of the given number of points drawn as a line) and prints, per format,
the wall-clock time, the peak memory (maximum resident set) and the file's
size, each also as a ratio to the plotter's figure measured in the same run.
"""
import os
import subprocess
import sys
import tempfile
import time

FORMATS = ["hp", "pdf", "svg", "png"]


def run(kzat, work, ext):
    out = os.path.join(work, "graph." + ext)
    start = time.perf_counter()
    proc = subprocess.Popen([kzat, "-o", out, "graph.zat"], cwd=work, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    err = proc.stderr.read().decode("latin-1")
    if status != 0 or err:
        sys.exit(f"kzat failed on .{ext}: {err}")
    return seconds, usage.ru_maxrss * 1024, os.path.getsize(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    kzat = os.path.join(os.path.abspath(sys.argv[1]), "kzat")
    points = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "graph.zat"), "w") as f:
            f.write("size 24 18\nbegin graph\n  title \"1,000,000 points\"\n"
                    f"  let d1 = sin(x/50)*exp(-x/{points / 2}) from 0 to {points - 1} step 1\n"
                    "  d1 line\nend graph\n")
        figures = {ext: run(kzat, work, ext) for ext in FORMATS}
    ref = figures["hp"]
    print(f"{points} points, each format against the plotter (hp) of the same run\n")
    print("| Format | Time | × plotter | Peak memory | × plotter | File | × plotter |")
    print("|---|---|---|---|---|---|---|")
    for ext in FORMATS:
        t, m, s = figures[ext]
        print(f"| {ext} | {t:.2f} s | {t / ref[0]:.2f} | {m / 2**20:.0f} MiB | {m / ref[1]:.2f} | "
              f"{s / 2**20:.1f} MiB | {s / ref[2]:.2f} |")


if __name__ == "__main__":
    main()
