#!/usr/bin/env python3
"""kzat's drawing speed and memory against references measured in the same run.

  bench/kzat_speed.py BIN_DIR [--quick]

1. A FOR loop drawing 1,000,000 RLINE segments, against rline_floor (built
   here from bench/rline_floor.cpp with g++ -O2), a stdio program that writes
   the very same bytes; the two files are compared first. Both also run with
   a pseudo-terminal as standard input, as from an interactive shell.
2. Graphs of 10^4 to 10^7 x,y points drawn as one line (DATA + D1 LINE), against
   gnuplot's hpgl terminal (plot 'file' with lines): time and peak memory; and the
   largest streamed from its file while drawn (D1 BIGFILE).
3. The compile pass of scripts of 10^5 and 10^6 lines (the last line is an
   error, so the run stops at the abort question: nothing runs).
4. Thinning (--thin) on the 10^7-point graph: time and file size against the
   plotter file drawn whole, and both files rendered by hp2xx at the plotter's
   resolution (1016 dpi: one pixel a plotter unit) and compared pixel for pixel.

Every figure is the median of interleaved runs (3, or 5 for the small cases);
peak memory is GNU time's maximum resident set size. Scratch files go to
$TMPDIR/kzat_speed (kept between runs: the data files take a while to write).
"""
import os
import pty
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd, cwd):
    """Runs cmd; returns (wall seconds, peak KB). The time is taken here (GNU
    time shows hundredths only), the peak resident set from GNU time."""
    tf = os.path.join(cwd, "time.out")
    t0 = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-o", tf, "-f", "%M"] + cmd, cwd=cwd, check=False,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - t0
    with open(tf) as f:
        m = f.read().split()[-1]
    return wall, int(m)


def run_in_terminal(cmd, cwd):
    """Runs cmd with a pseudo-terminal as its standard input and output, as
    from an interactive shell; returns wall seconds."""
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execv(cmd[0], cmd)
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    os.close(fd)
    return time.perf_counter() - t0


def medians(cases, cwd, repeats):
    """Interleaved runs of every command of cases {name: cmd}; medians per name."""
    got = {k: [] for k in cases}
    for _ in range(repeats):
        for k, cmd in cases.items():
            got[k].append(run(cmd, cwd))
    return {k: (statistics.median(t for t, _ in v), statistics.median(m for _, m in v)) for k, v in got.items()}


def data_file(work, n):
    path = os.path.join(work, f"walk{n}.dat")
    if not os.path.exists(path):
        rng = random.Random(n)
        y = 0.0
        with open(path + ".tmp", "w") as f:
            lines = []
            for i in range(n):
                y += rng.uniform(-1, 1)
                lines.append(f"{i} {y:.6f}\n")
                if len(lines) == 100000:
                    f.write("".join(lines))
                    lines = []
            f.write("".join(lines))
        os.rename(path + ".tmp", path)
    return path


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    kzat = os.path.abspath(os.path.join(sys.argv[1], "kzat"))
    quick = "--quick" in sys.argv
    work = os.path.join(tempfile.gettempdir(), "kzat_speed")
    os.makedirs(work, exist_ok=True)
    reps, big_reps = (1, 1) if quick else (5, 3)

    # 1. The RLINE loop against the stdio floor.
    floor = os.path.join(work, "rline_floor")
    subprocess.run(["g++", "-O2", "-o", floor, os.path.join(HERE, "rline_floor.cpp")], check=True)
    n = 1000000
    write(os.path.join(work, "loop.zat"),
          f"size 10 10\namove 1 1\nfor i = 1 to {n}\nrline 0.000008 0.000005\nnext i\n")
    run([kzat, "loop.zat"], work)
    run([floor, str(n), "floor.hp"], work)
    with open(os.path.join(work, "loop.hp"), "rb") as a, open(os.path.join(work, "floor.hp"), "rb") as b:
        if a.read() != b.read():
            sys.exit("the floor program does not write kzat's bytes")
    r = medians({"kzat": [kzat, "loop.zat"], "floor": [floor, str(n), "floor.hp"]}, work, reps)
    print(f"RLINE loop, {n:,} segments (the same {os.path.getsize(os.path.join(work, 'loop.hp')):,} bytes)")
    print(f"  kzat {r['kzat'][0]:.3f} s {r['kzat'][1] / 1024:.1f} MB | stdio floor {r['floor'][0]:.3f} s"
          f" {r['floor'][1] / 1024:.1f} MB | {r['kzat'][0] / r['floor'][0]:.2f} x the floor")
    # The same from a terminal, where kzat also watches the keyboard for Esc.
    term, flo = [], []
    for _ in range(reps):
        term.append(run_in_terminal([kzat, "loop.zat"], work))
        flo.append(run_in_terminal([floor, str(n), "floor.hp"], work))
    t, f = statistics.median(term), statistics.median(flo)
    print(f"  in a terminal: kzat {t:.3f} s | stdio floor {f:.3f} s | {t / f:.2f} x the floor")

    # 2. Graphs against gnuplot.
    have_gnuplot = shutil.which("gnuplot") is not None
    sizes = [10**4, 10**5, 10**6] if quick else [10**4, 10**5, 10**6, 10**7]
    print("Graph of n x,y points as one line: kzat against gnuplot 'set terminal hpgl; plot with lines'")
    print("  points      kzat time   kzat MB   gnuplot time  gnuplot MB   time ratio  memory ratio")
    for n in sizes:
        f = data_file(work, n)
        write(os.path.join(work, f"g{n}.zat"), f"size 20 15\nbegin graph\ndata {f}\nd1 line\nend graph\n")
        cases = {"kzat": [kzat, f"g{n}.zat"]}
        if have_gnuplot:
            write(os.path.join(work, f"g{n}.gp"),
                  f"set terminal hpgl\nset output 'gp{n}.hp'\nplot '{f}' with lines\n")
            cases["gnuplot"] = ["gnuplot", f"g{n}.gp"]
        r = medians(cases, work, big_reps if n >= 10**7 else reps)
        k = r["kzat"]
        if have_gnuplot:
            g = r["gnuplot"]
            print(f"  {n:>10,}  {k[0]:8.3f} s {k[1] / 1024:8.1f}  {g[0]:10.3f} s {g[1] / 1024:10.1f}"
                  f"   {k[0] / g[0]:9.2f}  {k[1] / g[1]:11.2f}")
        else:
            print(f"  {n:>10,}  {k[0]:8.3f} s {k[1] / 1024:8.1f}   (gnuplot not installed)")

    # The largest graph again, its points streamed from the file while drawn (BIGFILE).
    n = sizes[-1]
    f = data_file(work, n)
    write(os.path.join(work, f"b{n}.zat"), f"size 20 15\nbegin graph\nxaxis min 0 max {n}\n"
          f"yaxis min -6000 max 6000\nd1 line bigfile {f}\nend graph\n")
    cases = {"kzat": [kzat, f"b{n}.zat"]}
    if have_gnuplot:
        cases["gnuplot"] = ["gnuplot", f"g{n}.gp"]
    r = medians(cases, work, big_reps if n >= 10**7 else reps)
    k = r["kzat"]
    line = f"  {n:,} points streamed with BIGFILE: kzat {k[0]:.3f} s {k[1] / 1024:.1f} MB"
    if have_gnuplot:
        g = r["gnuplot"]
        line += f" | gnuplot {g[0]:.3f} s {g[1] / 1024:.1f} MB | {k[0] / g[0]:.2f} x time, {k[1] / g[1]:.3f} x memory"
    print(line)

    # 3. The compile pass.
    print("Compile pass (the script ends in an error line, so nothing runs)")
    kinds = ["amove 1 {}", "x = x+{}*2", "set color red hei 0.{}", "rline 0.1 -0.{}", "! comment {}"]
    per = {}
    for n in (10**5, 10**6):
        lines = ["size 10 10"] + [kinds[i % len(kinds)].format(i % 9 + 1) for i in range(n - 2)] + ["nosuchverb"]
        write(os.path.join(work, f"c{n}.zat"), "\n".join(lines) + "\n")
        t, m = medians({"c": [kzat, f"c{n}.zat"]}, work, reps)["c"]
        per[n] = (t, m)
        print(f"  {n:>9,} lines  {t:.3f} s  {t / n * 1e6:.2f} us a line   peak {m / 1024:.1f} MB"
              f"  {m * 1024 / n:.0f} bytes a line")
    (t1, m1), (t2, m2) = per[10**5], per[10**6]
    print(f"  added by the 900,000 more lines: {(t2 - t1) / 9e5 * 1e6:.2f} us and"
          f" {(m2 - m1) * 1024 / 9e5:.0f} bytes a line")

    # 4. Thinning.
    n = sizes[-1]
    f = data_file(work, n)
    r = medians({"whole": [kzat, f"g{n}.zat", "-o", "whole.hp"],
                 "thin": [kzat, "--thin", f"g{n}.zat", "-o", "thin.hp"]}, work, big_reps if n >= 10**7 else reps)
    sw, st = os.path.getsize(os.path.join(work, "whole.hp")), os.path.getsize(os.path.join(work, "thin.hp"))
    print(f"Thinning on the plotter, {n:,} points: --thin {r['thin'][0]:.3f} s {st:,} bytes"
          f" | whole {r['whole'][0]:.3f} s {sw:,} bytes | {r['thin'][0] / r['whole'][0]:.2f} x the time,"
          f" {st / sw:.3f} x the size")
    if shutil.which("hp2xx"):
        # 1016 dpi is one pixel a plotter unit; -p 0 draws with a one-pixel pen.
        # hp2xx's default pen (0.1 mm, 4 pixels there) is not a round brush, so
        # there its joins tell the paths apart; it is shown too, at 254 dpi
        # (where it is one pixel) and at 1016 dpi.
        for label, opts in (("1016 dpi, one-pixel pen", ["-d", "1016", "-p", "0"]),
                            ("254 dpi, default pen", ["-d", "254"]),
                            ("1016 dpi, default 4-pixel pen", ["-d", "1016"])):
            pix = []
            for name in ("whole", "thin"):
                subprocess.run(["hp2xx", "-q", "-m", "pbm"] + opts + ["-f", f"{name}.pbm", f"{name}.hp"],
                               cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
                with open(os.path.join(work, f"{name}.pbm"), "rb") as f:
                    pix.append(f.read())
            same = pix[0] == pix[1] and len(pix[0]) > 0
            if same:
                verdict = "identical, pixel for pixel"
            else:
                n = sum(bin(a ^ b).count("1") for a, b in zip(pix[0], pix[1]))
                verdict = f"{n:,} pixels differ"
            print(f"  hp2xx renders, {label} ({len(pix[0]):,} bytes each): {verdict}")


if __name__ == "__main__":
    main()
