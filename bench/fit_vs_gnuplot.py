#!/usr/bin/env python3
"""Times eqmatch against gnuplot's fit on the same points and model.

The model has four constants, two of them inside the exponential:
    y = a/(1+exp(-b*(x-c)))+d
The points follow it with a = 5, b = 1.5, c = 4, d = 1 over x = 0 .. 10, with
normally distributed noise of 0.05 (a fixed seed, so every run fits the same
data). Both programs start from a = 4, b = 1, c = 5, d = 0.5. For each the
wall-clock time of the whole run (reading the points included; the best of
three runs) and the mean squared residual it reaches are printed; eqmatch's
is the figure it prints, gnuplot's its weighted sum of squares over the
number of points. eqmatch runs with Powell's method (its default) and with
--method=lm (Levenberg-Marquardt on exact derivatives); at 1,000,000 points
only --method=lm and gnuplot run. Each time is also given as a ratio to
gnuplot's, measured in the same run.

usage: bench/fit_vs_gnuplot.py [BIN_DIR] [POINTS ...]   (default build/bin 100000 1000000)
"""
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

MODEL = "a/(1+exp(-b*(x-c)))+d"
TRUE = (5.0, 1.5, 4.0, 1.0)
START = (4.0, 1.0, 5.0, 0.5)


def make_data(path, n):
    rng = random.Random(20261222)
    a, b, c, d = TRUE
    with open(path, "w") as f:
        for i in range(n):
            x = 10.0 * i / (n - 1)
            y = a / (1 + math.exp(-b * (x - c))) + d + rng.gauss(0, 0.05)
            f.write(f"{x:.9g} {y:.9g}\n")


RUNS = 3  # each program runs this often; the fastest run counts


def timed(argv, cwd, stdin=None):
    best = None
    for _ in range(RUNS):
        start = time.perf_counter()
        run = subprocess.run(argv, cwd=cwd, input=stdin, capture_output=True, text=True)
        secs = time.perf_counter() - start
        best = secs if best is None else min(best, secs)
    return best, run


def run_eqmatch(exe, work, precision, method=None):
    answers = "points.dat\n%s\nfit.zat\n%s\n%s\n" % (MODEL, precision, "\n".join(map(str, START)))
    secs, run = timed([exe] + ([f"--method={method}"] if method else []), work, answers)
    if run.returncode != 0:
        sys.exit("eqmatch failed:\n" + run.stdout[-2000:] + run.stderr)
    consts = re.findall(r"^((?:[a-w] = \S+ )+)$", run.stdout, re.M)[-1]
    msr = float(re.search(r"sum of squares devided by n = (\S+)", run.stdout).group(1))
    if method == "lm":
        work_done = "%s iterations" % re.search(r"^(\d+) Iterations", run.stdout, re.M).group(1)
    else:
        work_done = "%s+ evaluations" % re.findall(r"^(\d+) evaluations, ", run.stdout, re.M)[-1]
    return secs, consts.strip(), msr, work_done


def run_gnuplot(exe, work, n):
    a, b, c, d = START
    script = (f"set fit quiet; set fit logfile '/dev/null'; a={a}; b={b}; c={c}; d={d}\n"
              f"f(x) = {MODEL.replace('^', '**')}\n"
              "fit f(x) 'points.dat' using 1:2 via a,b,c,d\n"
              f"print sprintf('a = %.6g b = %.6g c = %.6g d = %.6g', a, b, c, d)\n"
              f"print sprintf('%.6g %d', FIT_WSSR / {n}, FIT_NITER)\n")
    with open(os.path.join(work, "fit.gp"), "w") as f:
        f.write(script)
    secs, run = timed([exe, "fit.gp"], work)
    lines = run.stderr.strip().splitlines()
    if run.returncode != 0 or len(lines) < 2:
        sys.exit("gnuplot failed:\n" + run.stderr)
    msr, iters = lines[-1].split()
    return secs, lines[-2], float(msr), int(iters)


def bench(exe, n):
    work = tempfile.mkdtemp(prefix="fitbench.")
    try:
        make_data(os.path.join(work, "points.dat"), n)
        print(f"{n} points, y = {MODEL}, start a={START[0]} b={START[1]} c={START[2]} d={START[3]}")
        rows = []
        if n <= 100000:
            for precision in ("1e-4", "1e-8"):
                rows.append((f"eqmatch precision {precision}",) + run_eqmatch(exe, work, precision))
        rows.append(("eqmatch --method=lm",) + run_eqmatch(exe, work, "1e-8", "lm"))
        gp = shutil.which("gnuplot")
        if gp:
            secs, consts, msr, iters = run_gnuplot(gp, work, n)
            rows.append(("gnuplot fit", secs, consts, msr, f"{iters} iterations"))
        ref = rows[-1][1] if gp else None
        for label, secs, consts, msr, done in rows:
            ratio = f"  {secs / ref:5.2f} x gnuplot" if ref else ""
            print(f"{label:24} {secs:7.2f} s{ratio}  mean squared residual {msr:.6g}  ({done})  {consts}")
        if not gp:
            print("gnuplot is not installed")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    bindir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
    sizes = [int(a) for a in sys.argv[2:]] or [100000, 1000000]
    exe = os.path.abspath(os.path.join(bindir, "eqmatch"))
    for n in sizes:
        bench(exe, n)


if __name__ == "__main__":
    main()
