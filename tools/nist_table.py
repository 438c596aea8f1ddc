#!/usr/bin/env python3
"""Runs the NIST StRD nonlinear regression problems through eqmatch (Powell's
method, and --method=lm) and through gnuplot's fit, all on the same data in
the same run, and prints a Markdown table of how close each comes to the
certified results.

The folder holds the NIST files (<Name>.dat) and a README.md whose summary
table gives each model in eqmatch's expression language. Every problem that
is a fit of y = f(x) is run from both NIST starting points: the data lines
(61 to the end, columns y then x) are copied into a file of their own and
answered as "data.dat,2,1" with the precision given (default 1e-10); eqmatch
prints its constants with --digits=12. gnuplot fits the same model (`^`
written `**`, `atn` as `atan`) with FIT_LIMIT 1e-15 and its own error
scaling, and prints with 12 digits too.

Per run and program the table gives the significant digits reached (log
relative error, LRE, at most 10: the certified values carry 11) of the worst
constant, of the residual sum of squares and of the worst standard error
(Powell's method gives none), the iterations (Powell: sweeps) and the wall
time of the whole run. A run that stops without a result shows why.

usage: tools/nist_table.py NIST_DIR [--eqmatch PATH] [--gnuplot PATH]
                           [--precision P] [--jobs N]
"""
import argparse
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

DIGITS = 12       # significant digits the programs print
LRE_MAX = 10.0    # the certified values carry 11 digits
TIMEOUT = 600     # seconds a run may take


def read_models(folder):
    """Problem -> (difficulty, model) from the README's summary table, in its order."""
    models = {}
    with open(os.path.join(folder, "README.md")) as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) == 7 and cells[4].startswith("`") and cells[0] != "Problem":
                models[cells[0]] = (cells[1], cells[4].strip("`"))
    return models


def read_problem(path):
    """Starts, certified values and deviations, certified RSS and the data lines of a NIST file."""
    with open(path) as f:
        lines = f.read().splitlines()
    start1, start2, certified, sdev = [], [], [], []
    rss = None
    for line in lines[:60]:
        m = re.match(r"\s*b(\d+)\s*=\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", line)
        if m:
            start1.append(m.group(2))
            start2.append(m.group(3))
            certified.append(float(m.group(4)))
            sdev.append(float(m.group(5)))
        m = re.match(r"\s*Residual Sum of Squares:\s*(\S+)", line)
        if m:
            rss = float(m.group(1))
    data = [l for l in lines[60:] if l.strip()]
    return start1, start2, certified, sdev, rss, data


def lre(got, want):
    if want == 0:
        return LRE_MAX if got == 0 else 0.0
    err = abs(got - want) / abs(want)
    if err == 0:
        return LRE_MAX
    return max(0.0, min(LRE_MAX, -math.log10(err)))


def score(values, errors, rss, problem):
    certified, sdev, want_rss = problem
    out = {"digits": min(lre(v, c) for v, c in zip(values, certified)), "rss_digits": lre(rss, want_rss)}
    if errors:
        out["err_digits"] = min(lre(e, s) for e, s in zip(errors, sdev))
    return out


def run_eqmatch(exe, method, model, start, problem, data, precision):
    work = tempfile.mkdtemp(prefix="nist.")
    try:
        with open(os.path.join(work, "data.dat"), "w") as f:
            f.write("\n".join(data) + "\n")
        answers = "data.dat,2,1\n%s\nfit.zat\n%s\n%s\n" % (model, precision, "\n".join(start))
        argv = [exe, f"--digits={DIGITS}"] + (["--method=lm"] if method == "lm" else [])
        t0 = time.perf_counter()
        try:
            run = subprocess.run(argv, cwd=work, input=answers, capture_output=True, text=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return {"end": f"over {TIMEOUT} s"}
        secs = time.perf_counter() - t0
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out = run.stdout
    if run.returncode != 0:
        why = run.stderr.strip().splitlines()
        if method == "powell" and len(why) > 1:
            reason = why[1]
        else:
            reason = why[-1].replace("eqmatch: ", "") if why else (out.strip().splitlines() or ["no output"])[-1]
        return {"end": reason, "secs": secs}
    consts = re.findall(r"^((?:[a-w] = \S+ )+)$", out, re.M)[-1]
    values = [float(v) for v in re.findall(r"[a-w] = (\S+)", consts)]
    m = re.search(r"^(\d+) Iterations, sum of squares devided by n = (\S+)", out, re.M)
    errors = [float(e) for e in re.findall(r"^[a-w] = \S+ \+/- (\S+)$", out, re.M)]
    r = {"end": "done", "iters": int(m.group(1)), "secs": secs}
    r.update(score(values, errors, float(m.group(2)) * len(data), problem))
    return r


def gnuplot_model(model):
    return model.replace("^", "**").replace("atn(", "atan(")


def run_gnuplot(exe, model, start, problem, data):
    work = tempfile.mkdtemp(prefix="nist.")
    letters = "abcdefghi"[:len(start)]
    try:
        with open(os.path.join(work, "data.dat"), "w") as f:
            f.write("\n".join(data) + "\n")
        lines = ["set fit quiet", "set fit logfile '/dev/null'", "set fit errorvariables", "FIT_LIMIT = 1e-15"]
        lines += [f"{c} = {float(v)!r}" for c, v in zip(letters, start)]
        lines.append(f"f(x) = {gnuplot_model(model)}")
        lines.append(f"fit f(x) 'data.dat' using 2:1 via {','.join(letters)}")
        fmt = " ".join(["%.12g"] * len(letters))
        lines.append(f"print sprintf('{fmt}', {', '.join(letters)})")
        lines.append(f"print sprintf('{fmt}', {', '.join(c + '_err' for c in letters)})")
        lines.append("print sprintf('%.12g %d', FIT_WSSR, FIT_NITER)")
        with open(os.path.join(work, "fit.gp"), "w") as f:
            f.write("\n".join(lines) + "\n")
        t0 = time.perf_counter()
        try:
            run = subprocess.run([exe, "fit.gp"], cwd=work, capture_output=True, text=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return {"end": f"over {TIMEOUT} s"}
        secs = time.perf_counter() - t0
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out = run.stderr.strip().splitlines()
    if run.returncode != 0 or len(out) < 3:
        msg = [l.strip() for l in out if l.strip() and not l.strip().startswith("^")]
        return {"end": msg[-1] if msg else "failed", "secs": secs}
    values = [float(v) for v in out[-3].split()]
    errors = [float(v) for v in out[-2].split()]
    wssr, iters = out[-1].split()
    r = {"end": "done", "iters": int(iters), "secs": secs}
    r.update(score(values, errors, float(wssr), problem))
    return r


def cell(r, with_errors=True):
    if r["end"] != "done":
        return f"stopped: {r['end']} | - | " + (f"{r['secs']:.2f} s" if "secs" in r else "-")
    digits = f"{r['digits']:.1f} / {r['rss_digits']:.1f}"
    if with_errors:
        digits += f" / {r['err_digits']:.1f}" if "err_digits" in r else " / -"
    return f"{digits} | {r['iters']} | {r['secs']:.2f} s"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--eqmatch", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "eqmatch"))
    ap.add_argument("--gnuplot", default=shutil.which("gnuplot"))
    ap.add_argument("--precision", default="1e-10")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    exe = os.path.abspath(args.eqmatch)
    models = read_models(args.folder)
    if not models:
        sys.exit("no model table found in " + os.path.join(args.folder, "README.md"))
    runs = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for name, (difficulty, model) in models.items():
            path = os.path.join(args.folder, name + ".dat")
            if model.startswith("not usable") or not os.path.exists(path):
                continue
            start1, start2, certified, sdev, rss, data = read_problem(path)
            problem = (certified, sdev, rss)
            for which, start in (("1", start1), ("2", start2)):
                futs = [pool.submit(run_eqmatch, exe, "powell", model, start, problem, data, args.precision),
                        pool.submit(run_eqmatch, exe, "lm", model, start, problem, data, args.precision)]
                if args.gnuplot:
                    futs.append(pool.submit(run_gnuplot, args.gnuplot, model, start, problem, data))
                runs.append((name, difficulty, which, futs))
        print(f"Precision {args.precision}. Digits: log relative error (at most {LRE_MAX:.0f}) of the worst constant / "
              "of the residual sum of squares / of the worst standard error.\n")
        head = "| Problem | Difficulty | Start | Powell: digits | sweeps | time | lm: digits | iterations | time |"
        rule = "|---|---|---|---|---|---|---|---|---|"
        if args.gnuplot:
            head += " gnuplot fit: digits | iterations | time |"
            rule += "---|---|---|"
        print(head)
        print(rule)
        results = []
        for name, difficulty, which, futs in runs:
            rs = [f.result() for f in futs]
            results.append(rs)
            row = f"| {name} | {difficulty} | {which} | {cell(rs[0], False)} | {cell(rs[1])} |"
            if args.gnuplot:
                row += f" {cell(rs[2])} |"
            print(row)
        print()
        labels = ["Powell", "lm"] + (["gnuplot fit"] if args.gnuplot else [])
        for k, label in enumerate(labels):
            done = [rs[k] for rs in results if rs[k]["end"] == "done"]
            six = sum(1 for r in done if r["digits"] >= 6)
            three = sum(1 for r in done if r["digits"] >= 3)
            line = (f"- {label}: {len(done)} of {len(results)} runs end with a result; {six} with 6 or more digits "
                    f"in every constant, {three} with 3 or more")
            if k > 0:
                errs = sum(1 for r in done if r.get("err_digits", 0) >= 2)
                line += f"; {errs} with every standard error right to 2 digits or more"
            print(line + ".")


if __name__ == "__main__":
    main()
