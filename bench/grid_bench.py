#!/usr/bin/env python3
"""Grids drawn, against their references, in one run.

1. Contour lines of a 1000 x 1000 grid at 10 levels: kzat's tracing
   (bench/contour_bench.cpp) against contourpy's serial algorithm on the same
   grid and levels (Debian's python3-contourpy), the grid made beforehand in
   both. Each process times the tracing 5 times and prints the median; the
   two processes take turns, and the figure is the median of theirs. The
   lines and vertices they count must be the same, or the benchmark fails.
2. A 200 x 200 surface with hidden lines to the plotter: kzat's BEGIN SURFACE
   (MESH 1, every grid line) against gnuplot's splot with hidden3d to its
   hpgl terminal, both tabulating the same function, whole runs taking
   turns, medians; every run's exit status and plotter file checked.

usage: grid_bench.py BIN_DIR [--runs=N] [--quick]  (the build's bin folder, with contour_bench)
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchrun as br  # noqa: E402

CONTOURPY = r'''
import statistics, time, numpy as np
from contourpy import contour_generator
n = 1000
x = np.linspace(-2, 2, n); y = np.linspace(-2, 2, n)
X, Y = np.meshgrid(x, y)
z = np.sin(3 * X) * np.cos(2 * Y) + X * Y / 4
gen = contour_generator(x, y, z, name="serial")
times = []
for r in range(5):
    t0 = time.perf_counter(); lines = 0; points = 0
    for k in range(10):
        for l in gen.lines(-1.5 + 0.3 * k):
            lines += 1; points += len(l)
    times.append(time.perf_counter() - t0)
print(f"{statistics.median(times):.6f} {lines} {points}")
'''

SURFACE = """size 20 16
begin surface
  let g1 = sin(3*x)*cos(2*y)+x*y/4 from -2,-2 to 2,2 points 200
  grid g1
  mesh 1
  view -60 30
end surface
"""

GNUPLOT = """set terminal hpgl
set output 'gnuplot.hp'
set hidden3d
set isosamples 200,200
set samples 200,200
set view 60,30
unset key
splot [-2:2][-2:2] sin(3*x)*cos(2*y)+x*y/4 with lines
"""


def traced(r):
    """(lines, vertices) of a line "seconds lines vertices": the counts must
    be the same from run to run, the time inside the process is read later."""
    f = r.stdout.split()
    if len(f) != 3:
        raise br.BenchError(f"unexpected output {r.stdout!r}")
    return int(f[1]), int(f[2])


def whole(path, head, tail):
    def check(r):
        with open(path, "rb") as f:
            data = f.read()
        if not data.startswith(head) or tail not in data[-64:]:
            raise br.BenchError(f"{path} is not a whole plotter file")
        return len(data)
    return check


def main():
    args = br.options(sys.argv[1:])
    if not args:
        sys.exit(__doc__)
    bindir = os.path.abspath(args[0])
    br.require("gnuplot")
    print(f"machine: {br.machine()}; {br.note()}\n")
    got = br.interleave([br.Side("kzat", [os.path.join(bindir, "contour_bench")], check=traced, quiet=True),
                         br.Side("contourpy", ["/usr/bin/python3", "-c", CONTOURPY], check=traced, quiet=True)])
    k, c = got["kzat"], got["contourpy"]
    if k.result != c.result:
        raise br.BenchError(f"kzat traces {k.result[0]} lines of {k.result[1]} vertices,"
                            f" contourpy {c.result[0]} of {c.result[1]}")
    kt, ct = (statistics.median(float(r.stdout.split()[0]) for r in f.runs) for f in (k, c))
    rows = [("contourpy, 10 levels", f"{ct:.4f} s", "1.00", f"{c.result[0]} lines, {c.result[1]:,} vertices"),
            ("kzat `contour_lines`, 10 levels", f"{kt:.4f} s", f"{kt / ct:.2f}",
             f"{k.result[0]} lines, {k.result[1]:,} vertices")]
    with tempfile.TemporaryDirectory(prefix="gridbench.") as work:
        with open(os.path.join(work, "surface.zat"), "w") as f:
            f.write(SURFACE)
        with open(os.path.join(work, "surface.gp"), "w") as f:
            f.write(GNUPLOT)
        got = br.interleave([
            br.Side("kzat", [os.path.join(bindir, "kzat"), "surface.zat"], cwd=work, quiet=True,
                    check=whole(os.path.join(work, "surface.hp"), b"\x1b.(", b"IN;AF;")),
            br.Side("gnuplot", ["gnuplot", "surface.gp"], cwd=work, quiet=True,
                    check=whole(os.path.join(work, "gnuplot.hp"), b"\x1b.Y", b"SP0;"))])
    k, g = got["kzat"], got["gnuplot"]
    rows += [("gnuplot hidden3d, 200 × 200", f"{g.seconds:.3f} s", "1.00", f"{g.result / 1e6:.1f} MB"),
             ("kzat `BEGIN SURFACE`, 200 × 200", f"{k.seconds:.3f} s", f"{k.seconds / g.seconds:.2f}",
              f"{k.result / 1e6:.1f} MB")]
    print("| Run | Time | × reference | Lines, vertices or file |\n|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    main()
