#!/usr/bin/env python3
"""Times eqmatch against gnuplot's fit on the same points and model.

The model has four constants, two of them inside the exponential:
    y = a/(1+exp(-b*(x-c)))+d
The points follow it with a = 5, b = 1.5, c = 4, d = 1 over x = 0 .. 10, with
normally distributed noise of 0.05 (a fixed seed, so every run fits the same
data). Both programs start from a = 4, b = 1, c = 5, d = 0.5. For each the
wall-clock time of the whole run (reading the points included) and the mean
squared residual it reaches are printed; eqmatch's
is the figure it prints, gnuplot's its weighted sum of squares over the
number of points. eqmatch runs with Powell's method (its default) and with
--method=lm (Levenberg-Marquardt on exact derivatives); at 1,000,000 points
only --method=lm and gnuplot run. Each time is the median of interleaved runs
of every program and is also given as a ratio to gnuplot's, measured in the
same run; every run's exit status is checked, and every program's mean
squared residual must agree with gnuplot's to 1e-9 relative, or the benchmark
fails.

usage: bench/fit_vs_gnuplot.py [BIN_DIR] [POINTS ...] [--runs=N] [--quick]
       (default build/bin 100000 1000000)
"""
import math
import os
import re
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchrun as br  # noqa: E402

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


AGREE = 1e-9


def eqmatch_side(label, exe, work, precision, method=None):
    answers = "points.dat\n%s\nfit.zat\n%s\n%s\n" % (MODEL, precision, "\n".join(map(str, START)))

    def result(r):
        out = r.stdout.decode()
        consts = re.findall(r"^((?:[a-w] = \S+ )+)$", out, re.M)
        if not consts:
            raise br.BenchError("no constants in the output")
        msr = br.number(r"sum of squares devided by n = (\S+)", out, "mean squared residual")
        if method == "lm":
            done = "%d iterations" % br.number(r"^(\d+) Iterations", out, "iteration count")
        else:
            done = "%d+ evaluations" % float(re.findall(r"^(\d+) evaluations, ", out, re.M)[-1])
        return msr, consts[-1].strip(), done
    return br.Side(label, [exe, "--digits=12"] + ([f"--method={method}"] if method else []), cwd=work,
                   stdin=answers, check=result)


def gnuplot_side(work, n):
    a, b, c, d = START
    script = (f"set fit quiet; set fit logfile '/dev/null'; a={a}; b={b}; c={c}; d={d}\n"
              f"f(x) = {MODEL.replace('^', '**')}\n"
              "fit f(x) 'points.dat' using 1:2 via a,b,c,d\n"
              "print sprintf('a = %.6g b = %.6g c = %.6g d = %.6g', a, b, c, d)\n"
              f"print sprintf('%.12g %d', FIT_WSSR / {n}, FIT_NITER)\n")
    with open(os.path.join(work, "fit.gp"), "w") as f:
        f.write(script)

    def result(r):
        lines = r.stderr.decode().strip().splitlines()
        if len(lines) < 2 or len(lines[-1].split()) != 2:
            raise br.BenchError("unexpected output:\n" + r.stderr.decode())
        msr, iters = lines[-1].split()
        return float(msr), lines[-2], f"{iters} iterations"
    return br.Side("gnuplot fit", ["gnuplot", "fit.gp"], cwd=work, check=result)


def bench(exe, n):
    br.require("gnuplot")
    with tempfile.TemporaryDirectory(prefix="fitbench.") as work:
        make_data(os.path.join(work, "points.dat"), n)
        sides = []
        if n <= 100000:
            for precision in ("1e-4", "1e-8"):
                sides.append(eqmatch_side(f"eqmatch precision {precision}", exe, work, precision))
        sides.append(eqmatch_side("eqmatch --method=lm", exe, work, "1e-8", "lm"))
        sides.append(gnuplot_side(work, n))
        got = br.interleave(sides)
    ref = got["gnuplot fit"]
    for s in sides:
        f = got[s.name]
        msr, consts, done = f.result
        apart = br.close(f"{n:,} points, {s.name}: mean squared residual against gnuplot's", msr, ref.result[0], AGREE)
        print(f"| {n:,} | {s.name} | {f.seconds:.3f} s | {f.cpu:.3f} s | {f.seconds / ref.seconds:.3f} | {msr:.12g} | "
              f"{apart:.1e} | {done} | {consts} |")


def main():
    args = br.options(sys.argv[1:])
    bindir = args[0] if args else "build/bin"
    sizes = [int(a) for a in args[1:]] or [100000, 1000000]
    exe = os.path.abspath(os.path.join(bindir, "eqmatch"))
    print(f"machine: {br.machine()}")
    print(f"y = {MODEL}, start a={START[0]} b={START[1]} c={START[2]} d={START[3]}; {br.note()}\n")
    print("| Points | Program | Time | CPU | × gnuplot | Mean squared residual | Apart from gnuplot's | Work |"
          " Constants |")
    print("|---|---|---|---|---|---|---|---|---|")
    for n in sizes:
        bench(exe, n)


if __name__ == "__main__":
    main()
