#!/usr/bin/env python3
"""Runs eqmatch on the NIST StRD nonlinear regression problems and prints a
Markdown table of how close it comes to the certified results.

The folder holds the NIST files (<Name>.dat) and a README.md whose summary
table gives each model in eqmatch's expression language. Every problem that
is a fit of y = f(x) is run from both NIST starting points: the data lines
(61 to the end, columns y then x) are copied into a file of their own and
answered as "data.dat,2,1", once with each precision given (default: the
program's own 1e-4, and 1e-10).

The table gives, per run, the significant digits (log relative error, LRE)
reached of the certified constants (the worst constant) and of the certified
residual sum of squares (eqmatch prints the mean squared residual, RSS/n),
the sweeps and evaluations made, and how the run ended. eqmatch prints every
figure with six significant digits, so no LRE above 6 can be seen: 6.0 means
every printed digit is right. The evaluation count is the last one on a
progress line (printed every 20 evaluations), so the true count is at most
19 more.

usage: tools/nist_table.py NIST_DIR [--eqmatch PATH] [--precision P ...] [--jobs N]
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

PRINTED_DIGITS = 6.0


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
    """Starting values, certified values, certified RSS and the data lines of a NIST file."""
    with open(path) as f:
        lines = f.read().splitlines()
    start1, start2, certified = [], [], []
    rss = None
    for line in lines[:60]:
        m = re.match(r"\s*b(\d+)\s*=\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", line)
        if m:
            start1.append(m.group(2))
            start2.append(m.group(3))
            certified.append(float(m.group(4)))
        m = re.match(r"\s*Residual Sum of Squares:\s*(\S+)", line)
        if m:
            rss = float(m.group(1))
    data = [l for l in lines[60:] if l.strip()]
    return start1, start2, certified, rss, data


def lre(got, want):
    if want == 0:
        return PRINTED_DIGITS if got == 0 else 0.0
    err = abs(got - want) / abs(want)
    if err == 0:
        return PRINTED_DIGITS
    return max(0.0, min(PRINTED_DIGITS, -math.log10(err)))


def run_one(exe, name, model, start, certified, rss, data, precision):
    work = tempfile.mkdtemp(prefix="nist.")
    try:
        with open(os.path.join(work, "data.dat"), "w") as f:
            f.write("\n".join(data) + "\n")
        answers = "data.dat,2,1\n%s\nfit.zat\n%s\n%s\n" % (model, precision, "\n".join(start))
        run = subprocess.run([exe], cwd=work, input=answers, capture_output=True, text=True, timeout=3600)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out = run.stdout
    evals = re.findall(r"^(\d+) evaluations, ", out, re.M)
    evals = int(evals[-1]) if evals else 0
    if run.returncode != 0:
        why = run.stderr.strip().splitlines()
        reason = why[1] if len(why) > 1 else (out.strip().splitlines() or ["no output"])[-1]
        return {"end": reason, "evals": evals}
    consts = re.findall(r"^((?:[a-w] = \S+ )+)$", out, re.M)[-1]
    values = [float(v) for v in re.findall(r"[a-w] = (\S+)", consts)]
    m = re.search(r"^(\d+) Iterations, sum of squares devided by n = (\S+)", out, re.M)
    sweeps, msr = int(m.group(1)), float(m.group(2))
    return {
        "end": "precision met",
        "evals": evals,
        "sweeps": sweeps,
        "digits": min(lre(v, c) for v, c in zip(values, certified)),
        "rss_digits": lre(msr * len(data), rss),
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--eqmatch", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "eqmatch"))
    ap.add_argument("--precision", nargs="+", default=["1e-4", "1e-10"])
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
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
            start1, start2, certified, rss, data = read_problem(path)
            for which, start in (("1", start1), ("2", start2)):
                futs = [pool.submit(run_one, exe, name, model, start, certified, rss, data, p)
                        for p in args.precision]
                runs.append((name, difficulty, which, futs))
        print("Digits: log relative error of the worst constant / of the residual sum of squares, at most "
              f"{PRINTED_DIGITS:.0f} (the digits eqmatch prints). Sweeps / evaluations made.\n")
        head = "| Problem | Difficulty | Start |"
        rule = "|---|---|---|"
        for p in args.precision:
            head += f" Digits, precision {p} | Sweeps / evaluations |"
            rule += "---|---|"
        print(head)
        print(rule)
        for name, difficulty, which, futs in runs:
            row = f"| {name} | {difficulty} | {which} |"
            for fut in futs:
                r = fut.result()
                if r["end"] == "precision met":
                    row += f" {r['digits']:.1f} / {r['rss_digits']:.1f} | {r['sweeps']} / {r['evals']} |"
                else:
                    row += f" stopped: {r['end']} | - / {r['evals']} |"
            print(row)

if __name__ == "__main__":
    main()
