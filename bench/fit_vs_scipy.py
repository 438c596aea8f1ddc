#!/usr/bin/python3
"""eqmatch --method=lm against scipy's curve_fit (method lm) on the same file.

The model is y = a*exp(-b*x) + c; the points follow it with a = 5, b = 0.7,
c = 1 over x = 0 .. 10 with normal noise of 0.05 (numpy's generator from a
fixed seed, so every run fits the same points), written as "%.9g %.9g"
lines. Both start from a = 4, b = 1, c = 0.5 and stop at a relative step
of 1e-8 (eqmatch's precision answer; curve_fit's xtol and ftol, about its
default of 1.49e-8). Each side is a whole process: eqmatch reading the file
itself, and a Python process that imports numpy and scipy, reads the file
with numpy.loadtxt (faster here than numpy.fromfile) and calls curve_fit.
The two mean squared residuals must agree to 1e-9 relative, or the benchmark
fails; the times and peak memory are medians of interleaved runs, given as
ratios to scipy's in the same run; CPU is user and system time (above the
wall time when threads ran).

Needs Debian's python3-scipy (this script runs with /usr/bin/python3).

usage: bench/fit_vs_scipy.py [BIN_DIR] [POINTS ...] [--runs=N] [--quick]
       (default build/bin 100000 1000000)
"""
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchrun as br  # noqa: E402

MODEL = "a*exp(-b*x)+c"
TRUE = (5.0, 0.7, 1.0)
START = (4.0, 1.0, 0.5)
TOLERANCE = 1e-8
AGREE = 1e-9  # the residuals' relative difference allowed

SCIPY = """import sys
import numpy as np
from scipy.optimize import curve_fit
d = np.loadtxt(sys.argv[1])
x, y = d[:, 0], d[:, 1]
f = lambda x, a, b, c: a * np.exp(-b * x) + c
p, _, info, _, _ = curve_fit(f, x, y, p0=%r, method="lm", xtol=%r, ftol=%r, full_output=True)
print(repr(float(np.mean((y - f(x, *p)) ** 2))), *map(repr, p), info["nfev"])
""" % (START, TOLERANCE, TOLERANCE)


def make_data(path, n):
    rng = np.random.default_rng(20270103)
    x = np.linspace(0, 10, n)
    a, b, c = TRUE
    y = a * np.exp(-b * x) + c + rng.normal(0, 0.05, n)
    np.savetxt(path, np.column_stack([x, y]), fmt="%.9g")


def eqmatch_result(r):
    msr = br.number(r"sum of squares devided by n = (\S+)", r.stdout, "mean squared residual")
    iters = int(br.number(r"^(\d+) Iterations,", r.stdout, "iteration count"))
    consts = tuple(br.number(rf"^{k} = (\S+) \+/-", r.stdout, f"constant {k}") for k in "abc")
    return msr, consts, f"{iters} iterations"


def scipy_result(r):
    f = r.stdout.decode().split()
    if len(f) != 5:
        raise br.BenchError(f"unexpected output: {r.stdout!r}")
    return float(f[0]), tuple(map(float, f[1:4])), f"{f[4]} evaluations"


def bench(eqmatch, n):
    with tempfile.TemporaryDirectory(prefix="fitscipy.") as work:
        make_data(os.path.join(work, "points.dat"), n)
        with open(os.path.join(work, "fit.py"), "w") as f:
            f.write(SCIPY)
        answers = "points.dat\n%s\nfit.zat\n%g\n%s\n" % (MODEL, TOLERANCE, "\n".join(map(str, START)))
        sides = [br.Side("eqmatch --method=lm", [eqmatch, "--method=lm", "--digits=17"], cwd=work,
                         stdin=answers, check=eqmatch_result),
                 br.Side("scipy curve_fit (lm)", ["/usr/bin/python3", "fit.py", "points.dat"], cwd=work,
                         check=scipy_result)]
        got = br.interleave(sides)
    ours, ref = got[sides[0].name], got[sides[1].name]
    apart = br.close(f"{n:,} points: mean squared residual", ours.result[0], ref.result[0], AGREE)
    for f in (ours, ref):
        msr, consts, work_done = f.result
        print(f"| {n:,} | {f.name} | {f.seconds:.3f} s | {br.ratio(f.seconds, ref.seconds):.2f} | {f.cpu:.3f} s | "
              f"{f.max_rss / 2**20:.0f} MiB | {br.ratio(f.max_rss, ref.max_rss):.2f} | {msr:.12g} | "
              f"{work_done} | " + " ".join(f"{k} = {v:.9g}" for k, v in zip("abc", consts)) + " |")
    print(f"|  | residuals agree to {apart:.1e} relative (at most {AGREE:g}) | | | | | | | | |")


def main():
    args = br.options(sys.argv[1:])
    bindir = args[0] if args else "build/bin"
    sizes = [int(a) for a in args[1:]] or [100000, 1000000]
    eqmatch = os.path.abspath(os.path.join(bindir, "eqmatch"))
    print(f"y = {MODEL}, start a = {START[0]:g}, b = {START[1]:g}, c = {START[2]:g}; {br.note()}")
    print(f"machine: {br.machine()}\n")
    print("| Points | Program | Time | × scipy | CPU | Peak memory | × scipy | Mean squared residual | Work | Constants |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for n in sizes:
        bench(eqmatch, n)


if __name__ == "__main__":
    main()
