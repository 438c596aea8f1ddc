#!/usr/bin/env python3
"""A graph of 1,000,000 points drawn to PDF, SVG and PNG beside the plotter,
and thinning on a graph of 10,000,000 points.

usage: bench/pictures_bench.py BIN_DIR [points] [--no-thinning]

1. Runs kzat once per format in a scratch folder on the same script (a LET
   data set of the given number of points drawn as a line) and prints, per
   format, the wall-clock time, the peak memory (maximum resident set) and the
   file's size, each also as a ratio to the plotter's figure measured in the
   same run.
2. A random walk of 10,000,000 points (DATA + D1 LINE) drawn to PNG and PDF,
   thinned (the default) and with --no-thin: time (median of 3 interleaved
   runs) and file size of the thinned picture as ratios to the whole one, and
   the two pictures compared pixel for pixel (the PNG itself, the PDF as
   pdftocairo renders it at 300 dpi).
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from pictures import png_read  # noqa: E402

FORMATS = ["hp", "pdf", "svg", "png"]


def run(kzat, work, ext, script="graph.zat", out=None, options=()):
    out = out or os.path.join(work, "graph." + ext)
    start = time.perf_counter()
    proc = subprocess.Popen([kzat, *options, "-o", out, script], cwd=work, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    err = proc.stderr.read().decode("latin-1")
    if status != 0 or err:
        sys.exit(f"kzat failed on .{ext}: {err}")
    return seconds, usage.ru_maxrss * 1024, os.path.getsize(out)


def rows_of(path):
    """The PNG's pixels as rows of (r, g, b) bytes."""
    _, _, rows = png_read(path)
    return [b"".join(bytes(p[:3]) for p in r) for r in rows]


def compare(a, b):
    """(pixels, pixels that differ, the largest difference of a channel, pixels
    differing by more than a quarter of the range)."""
    ra, rb = rows_of(a), rows_of(b)
    if len(ra) != len(rb) or any(len(x) != len(y) for x, y in zip(ra, rb)):
        return None
    total, differ, largest, far = 0, 0, 0, 0
    for x, y in zip(ra, rb):
        total += len(x) // 3
        if x == y:
            continue
        for i in range(0, len(x), 3):
            d = max(abs(x[i] - y[i]), abs(x[i + 1] - y[i + 1]), abs(x[i + 2] - y[i + 2]))
            if d:
                differ += 1
                largest = max(largest, d)
                far += d > 64
    return total, differ, largest, far


def thinning(kzat, work):
    n = 10**7
    rng = random.Random(n)
    with open(os.path.join(work, "walk.dat"), "w") as f:
        y = 0.0
        for i in range(n):
            y += rng.uniform(-1, 1)
            f.write(f"{i} {y:.3f}\n")
    with open(os.path.join(work, "walk.zat"), "w") as f:
        f.write("size 24 18\nbegin graph\n  data walk.dat\n  d1 line\nend graph\n")
    print(f"\nThinning, {n:,} points: the thinned picture against the whole one (--no-thin)\n")
    print("| Format | Thinned | Whole | × time | × size | Pixels that differ |")
    print("|---|---|---|---|---|---|")
    for ext in ("png", "pdf"):
        kinds = {"thin": (), "whole": ("--no-thin",)}
        times = {k: [] for k in kinds}
        for _ in range(3):
            for k, opts in kinds.items():
                times[k].append(run(kzat, work, ext, "walk.zat", os.path.join(work, f"{k}.{ext}"), opts)[0])
        t = {k: statistics.median(v) for k, v in times.items()}
        size = {k: os.path.getsize(os.path.join(work, f"{k}.{ext}")) for k in kinds}
        shown = {k: os.path.join(work, f"{k}.{ext}") for k in kinds}
        how = "the PNG"
        if ext == "pdf":
            # pdftocairo, not pdftoppm: on the whole curve's path of ten million
            # points pdftoppm says "Bogus memory allocation size" and draws
            # only its last part.
            if not shutil.which("pdftocairo"):
                verdict = "pdftocairo not installed"
                shown = None
            else:
                for k in kinds:
                    subprocess.run(["pdftocairo", "-png", "-r", "300", "-singlefile", f"{k}.pdf", f"{k}300"],
                                   cwd=work, check=True)
                    shown[k] = os.path.join(work, f"{k}300.png")
                how = "pdftocairo at 300 dpi"
        if shown:
            c = compare(shown["thin"], shown["whole"])
            if c is None:
                verdict = "the renders differ in size"
            elif c[1] == 0:
                verdict = f"none of {c[0]:,} ({how})"
            else:
                verdict = (f"{c[1]:,} of {c[0]:,} ({how}), by at most {c[2]} of 255;"
                           f" {c[3]:,} by more than 64")
        print(f"| {ext} | {t['thin']:.2f} s, {size['thin']:,} bytes | {t['whole']:.2f} s, {size['whole']:,} bytes | "
              f"{t['thin'] / t['whole']:.2f} | {size['thin'] / size['whole']:.4f} | {verdict} |")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if not args:
        sys.exit(__doc__)
    kzat = os.path.join(os.path.abspath(args[0]), "kzat")
    points = int(args[1]) if len(args) > 1 else 1000000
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
    if "--no-thinning" not in sys.argv:
        with tempfile.TemporaryDirectory() as work:
            thinning(kzat, work)


if __name__ == "__main__":
    main()
