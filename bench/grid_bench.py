#!/usr/bin/env python3
"""Grids drawn, against their references, in one run.

1. Contour lines of a 1000 x 1000 grid at 10 levels: kzat's tracing
   (bench/contour_bench.cpp) against contourpy's serial algorithm on the same
   grid and levels (Debian's python3-contourpy), the best of 5 runs each, the
   grid made beforehand in both.
2. A 200 x 200 surface with hidden lines to the plotter: kzat's BEGIN SURFACE
   (MESH 1, every grid line) against gnuplot's splot with hidden3d to its
   hpgl terminal, both tabulating the same function, whole runs, medians of 3.

usage: grid_bench.py BIN_DIR   (the build's bin folder, with contour_bench)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

CONTOURPY = r'''
import time, numpy as np
from contourpy import contour_generator
n = 1000
x = np.linspace(-2, 2, n); y = np.linspace(-2, 2, n)
X, Y = np.meshgrid(x, y)
z = np.sin(3 * X) * np.cos(2 * Y) + X * Y / 4
gen = contour_generator(x, y, z, name="serial")
best = 1e30
for r in range(5):
    t0 = time.perf_counter(); lines = 0; points = 0
    for k in range(10):
        for l in gen.lines(-1.5 + 0.3 * k):
            lines += 1; points += len(l)
    best = min(best, time.perf_counter() - t0)
print(f"{best:.6f} {lines} {points}")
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


def timed(cmd, cwd):
    t0 = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t0


def main():
    bindir = os.path.abspath(sys.argv[1])
    ours = subprocess.run([os.path.join(bindir, "contour_bench")], capture_output=True, text=True, check=True)
    theirs = subprocess.run(["/usr/bin/python3", "-c", CONTOURPY], capture_output=True, text=True, check=True)
    k, kl, kp = ours.stdout.split()
    c, cl, cp = theirs.stdout.split()
    print("| Contour lines, 1000 x 1000, 10 levels | Time | Lines | Vertices |")
    print("|---|---|---|---|")
    print(f"| contourpy (serial) | {float(c):.3f} s | {cl} | {cp} |")
    print(f"| kzat | {float(k):.3f} s | {kl} | {kp} |")
    print(f"| kzat / contourpy | {float(k) / float(c):.2f} | | |")
    print()
    work = tempfile.mkdtemp(prefix="gridbench.")
    with open(os.path.join(work, "surface.zat"), "w") as f:
        f.write(SURFACE)
    with open(os.path.join(work, "surface.gp"), "w") as f:
        f.write(GNUPLOT)
    kz, gp = [], []
    for _ in range(3):
        kz.append(timed([os.path.join(bindir, "kzat"), "surface.zat"], work))
        gp.append(timed(["gnuplot", "surface.gp"], work))
    kt, gt = statistics.median(kz), statistics.median(gp)
    size = lambda name: os.path.getsize(os.path.join(work, name)) / 1e6
    print("| Surface, 200 x 200, hidden lines, plotter | Time | File |")
    print("|---|---|---|")
    print(f"| gnuplot (hidden3d, hpgl) | {gt:.3f} s | {size('gnuplot.hp'):.1f} MB |")
    print(f"| kzat (BEGIN SURFACE, MESH 1) | {kt:.3f} s | {size('surface.hp'):.1f} MB |")
    print(f"| kzat / gnuplot | {kt / gt:.2f} | {size('surface.hp') / size('gnuplot.hp'):.2f} |")


if __name__ == "__main__":
    main()
