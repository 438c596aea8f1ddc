#!/usr/bin/env python3
"""kzat's drawing speed and memory against references measured in the same run.

  bench/kzat_speed.py BIN_DIR [--runs=N] [--quick]

0. Start-up: a script that only sets its page, to the plotter and to PDF,
   against /bin/true (21 runs each).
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

Every figure is the median of 5 interleaved runs (--runs=N for more, --quick
for one each, to see that it works); peak memory is GNU time's maximum
resident set of the whole process. Every run's exit status is checked and
every file it writes: the plotter files must be whole and the same in every
run, the RLINE loop's the same bytes as the floor's, the compile pass must
stop at its last line. The data files are kept in $TMPDIR/kzat_speed (they
take a while to write); everything else goes to a folder of this run's own.
"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import benchrun as br  # noqa: E402


def plotter_file(path, head, tail):
    """A check: the plotter file at path starts with head and ends with tail
    among its last bytes (a file cut short is no result); its digest is the
    result."""
    def check(r):
        with open(path, "rb") as f:
            first = f.read(len(head))
            f.seek(max(0, os.path.getsize(path) - 64))
            last = f.read()
        if first != head or tail not in last:
            raise br.BenchError(f"{path} is not a whole plotter file")
        return br.digest(path)
    return check


def kzat_plot(path):
    return plotter_file(path, b"\x1b.(", b"IN;AF;")


def gnuplot_plot(path):
    return plotter_file(path, b"\x1b.Y", b"SP0;")


def data_file(work, n):
    return br.walk(os.path.join(work, f"walk{n}.dat"), n)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def ms(f):
    return f"{f.seconds:.3f} s {f.max_rss / 2**20:.1f} MB"


def cell(f):
    return f"{f.seconds:.3f} s, {f.max_rss / 2**20:.1f} MB"


def main():
    args = br.options(sys.argv[1:])
    if not args:
        sys.exit(__doc__)
    kzat = os.path.abspath(os.path.join(args[0], "kzat"))
    cache = os.path.join(tempfile.gettempdir(), "kzat_speed")
    os.makedirs(cache, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=cache) as work:
        bench(kzat, cache, work)


def bench(kzat, cache, work):
    print(f"machine: {br.machine()}; {br.note()}")
    rows = []  # the table of the README's figures, printed at the end

    # 0. Start-up: a script that only sets its page, to the plotter and to PDF,
    # against /bin/true; 21 runs, as a run is a few milliseconds.
    write(os.path.join(work, "empty.zat"), "size 10 10\n")
    sides = [br.Side("plotter", [kzat, "empty.zat"], cwd=work, quiet=True,
                     check=kzat_plot(os.path.join(work, "empty.hp"))),
             br.Side("pdf", [kzat, "empty.zat", "-o", "empty.pdf"], cwd=work, quiet=True,
                     check=lambda r: br.check_picture(os.path.join(work, "empty.pdf"), "pdf", 10, 10)),
             br.Side("true", ["/bin/true"])]
    r = br.interleave(sides, runs=max(br.RUNS, 21) if not br.QUICK else 1)
    t = r["true"]
    print("Start-up, an empty script: " + " | ".join(
        f"{label} {r[k].seconds * 1000:.1f} ms {r[k].max_rss / 2**20:.1f} MB"
        for k, label in (("plotter", "to the plotter"), ("pdf", "to PDF"), ("true", "/bin/true"))))
    for name, label in (("plotter", "an empty script (start-up)"), ("pdf", "the same drawn as a PDF")):
        f = r[name]
        rows.append((label, f"{f.seconds * 1000:.1f} ms, {f.max_rss / 2**20:.1f} MB",
                     f"`/bin/true` {t.seconds * 1000:.1f} ms, {t.max_rss / 2**20:.1f} MB",
                     f"{(f.seconds - t.seconds) * 1000:.1f} ms and {(f.max_rss - t.max_rss) / 2**20:.1f} MB more"))

    # 1. The RLINE loop against the stdio floor.
    floor = os.path.join(work, "rline_floor")
    br.run(["g++", "-O2", "-o", floor, os.path.join(HERE, "rline_floor.cpp")], quiet=True)
    n = 1000000
    write(os.path.join(work, "loop.zat"),
          f"size 10 10\namove 1 1\nfor i = 1 to {n}\nrline 0.000008 0.000005\nnext i\n")
    loop, flo = os.path.join(work, "loop.hp"), os.path.join(work, "floor.hp")
    for terminal in (False, True):
        sides = [br.Side("kzat", [kzat, "loop.zat"], cwd=work, quiet=True, terminal=terminal, check=kzat_plot(loop)),
                 br.Side("floor", [floor, str(n), "floor.hp"], cwd=work, quiet=True, terminal=terminal,
                         check=kzat_plot(flo))]
        r = br.interleave(sides)
        if r["kzat"].result != r["floor"].result:
            raise br.BenchError("the floor program does not write kzat's bytes")
        k, f = r["kzat"], r["floor"]
        if not terminal:
            print(f"RLINE loop, {n:,} segments (the same {os.path.getsize(loop):,} bytes)")
            print(f"  kzat {ms(k)} | stdio floor {ms(f)} | {k.seconds / f.seconds:.2f} x the floor")
            rows.append((f"FOR loop of {n:,} RLINE segments ({os.path.getsize(loop) / 1e6:.1f} MB of HPGL)",
                         cell(k), "stdio floor " + cell(f), f"{k.seconds / f.seconds:.2f} × the floor"))
        else:
            # From a terminal kzat also watches the keyboard for Esc.
            print(f"  in a terminal: kzat {k.seconds:.3f} s | stdio floor {f.seconds:.3f} s |"
                  f" {k.seconds / f.seconds:.2f} x the floor")
            rows.append(("the same from a terminal (a pseudo-terminal as standard input)", f"{k.seconds:.3f} s",
                         f"stdio floor {f.seconds:.3f} s", f"{k.seconds / f.seconds:.2f} × the floor"))

    # 2. Graphs against gnuplot.
    br.require("gnuplot")
    sizes = [10**4, 10**5, 10**6] if br.QUICK else [10**4, 10**5, 10**6, 10**7]
    print("Graph of n x,y points as one line: kzat against gnuplot 'set terminal hpgl; plot with lines'")
    print("  points      kzat time   kzat MB   gnuplot time  gnuplot MB   time ratio  memory ratio")

    def graph_sides(n):
        f = data_file(cache, n)
        write(os.path.join(work, f"g{n}.zat"), f"size 20 15\nbegin graph\ndata {f}\nd1 line\nend graph\n")
        write(os.path.join(work, f"g{n}.gp"), f"set terminal hpgl\nset output 'gp{n}.hp'\nplot '{f}' with lines\n")
        return (br.Side("kzat", [kzat, f"g{n}.zat"], cwd=work, quiet=True,
                        check=kzat_plot(os.path.join(work, f"g{n}.hp"))),
                br.Side("gnuplot", ["gnuplot", f"g{n}.gp"], cwd=work, quiet=True,
                        check=gnuplot_plot(os.path.join(work, f"gp{n}.hp"))))
    for n in sizes:
        r = br.interleave(graph_sides(n))
        k, g = r["kzat"], r["gnuplot"]
        print(f"  {n:>10,}  {k.seconds:8.3f} s {k.max_rss / 2**20:8.1f}  {g.seconds:10.3f} s {g.max_rss / 2**20:10.1f}"
              f"   {k.seconds / g.seconds:9.2f}  {k.max_rss / g.max_rss:11.2f}")
        rows.append((f"graph of {n:,} points", cell(k), "gnuplot " + cell(g),
                     f"{k.seconds / g.seconds:.2f} × time, {k.max_rss / g.max_rss:.2f} × memory"))

    # The largest graph again, its points streamed from the file while drawn (BIGFILE).
    n = sizes[-1]
    f = data_file(cache, n)
    write(os.path.join(work, f"b{n}.zat"), f"size 20 15\nbegin graph\nxaxis min 0 max {n}\n"
          f"yaxis min -6000 max 6000\nd1 line bigfile {f}\nend graph\n")
    r = br.interleave([br.Side("kzat", [kzat, f"b{n}.zat"], cwd=work, quiet=True,
                               check=kzat_plot(os.path.join(work, f"b{n}.hp"))), graph_sides(n)[1]])
    k, g = r["kzat"], r["gnuplot"]
    print(f"  {n:,} points streamed with BIGFILE: kzat {ms(k)} | gnuplot {ms(g)} |"
          f" {k.seconds / g.seconds:.2f} x time, {k.max_rss / g.max_rss:.3f} x memory")
    rows.append((f"graph of {n:,} points streamed with `d1 bigfile`", cell(k), "gnuplot " + cell(g),
                 f"{k.seconds / g.seconds:.2f} × time, {k.max_rss / g.max_rss:.3f} × memory"))

    # 3. The compile pass: the last line is an error, so the run stops at the
    # abort question (exit status 2) having compiled every line before it.
    print("Compile pass (the script ends in an error line, so nothing runs)")
    kinds = ["amove 1 {}", "x = x+{}*2", "set color red hei 0.{}", "rline 0.1 -0.{}", "! comment {}"]
    per = {}
    for n in (10**5, 10**6):
        lines = ["size 10 10"] + [kinds[i % len(kinds)].format(i % 9 + 1) for i in range(n - 2)] + ["nosuchverb"]
        write(os.path.join(work, f"c{n}.zat"), "\n".join(lines) + "\n")
        want = f"{n}: Unrecognized command verb {{NOSUCHVERB}}".encode()

        def stopped(r, want=want):
            if want not in r.stdout:
                raise br.BenchError(f"the compile pass did not stop at its last line:\n{r.stdout[-500:]!r}")
        f = br.one(br.Side("compile", [kzat, f"c{n}.zat"], cwd=work, status=2, quiet=True, check=stopped))
        per[n] = (f.seconds, f.max_rss)
        print(f"  {n:>9,} lines  {f.seconds:.3f} s  {f.seconds / n * 1e6:.2f} us a line   peak"
              f" {f.max_rss / 2**20:.1f} MB  {f.max_rss / n:.0f} bytes a line")
    (t1, m1), (t2, m2) = per[10**5], per[10**6]
    print(f"  added by the 900,000 more lines: {(t2 - t1) / 9e5 * 1e6:.2f} us and"
          f" {(m2 - m1) / 9e5:.0f} bytes a line")
    rows.append(("compile pass, 100,000 lines", f"{t1:.3f} s, {m1 / 2**20:.1f} MB", "—",
                 f"{t1 / 1e5 * 1e6:.2f} µs a line (start-up included)"))
    rows.append(("compile pass, 1,000,000 lines", f"{t2:.3f} s, {m2 / 2**20:.1f} MB", "—",
                 f"{t2 / 1e6 * 1e6:.2f} µs and {m2 / 1e6:.0f} bytes a line (start-up included); the 900,000 more"
                 f" lines add {(t2 - t1) / 9e5 * 1e6:.2f} µs and {(m2 - m1) / 9e5:.0f} bytes each"))

    # 4. Thinning.
    n = sizes[-1]
    whole, thin = os.path.join(work, "whole.hp"), os.path.join(work, "thin.hp")
    r = br.interleave([br.Side("whole", [kzat, f"g{n}.zat", "-o", "whole.hp"], cwd=work, quiet=True,
                               check=kzat_plot(whole)),
                       br.Side("thin", [kzat, "--thin", f"g{n}.zat", "-o", "thin.hp"], cwd=work, quiet=True,
                               check=kzat_plot(thin))])
    sw, st = os.path.getsize(whole), os.path.getsize(thin)
    t, w = r["thin"].seconds, r["whole"].seconds
    print(f"Thinning on the plotter, {n:,} points: --thin {t:.3f} s {st:,} bytes"
          f" | whole {w:.3f} s {sw:,} bytes | {t / w:.2f} x the time, {st / sw:.3f} x the size")
    rows.append((f"`--thin`, {n:,} points", f"{t:.3f} s, {st:,} bytes", f"the whole curve: {w:.3f} s, {sw:,} bytes",
                 f"{t / w:.2f} × the time, {st / sw:.3f} × the size"))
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
                br.run(["hp2xx", "-q", "-m", "pbm"] + opts + ["-f", f"{name}.pbm", f"{name}.hp"], cwd=work)
                with open(os.path.join(work, f"{name}.pbm"), "rb") as f:
                    pix.append(f.read())
            if not pix[0] or len(pix[0]) != len(pix[1]):
                raise br.BenchError(f"hp2xx's renders at {label} differ in size")
            if pix[0] == pix[1]:
                verdict = "identical, pixel for pixel"
            else:
                n = sum(bin(a ^ b).count("1") for a, b in zip(pix[0], pix[1]))
                verdict = f"{n:,} pixels differ"
            print(f"  hp2xx renders, {label} ({len(pix[0]):,} bytes each): {verdict}")
    print("\n| work | kzat | reference | ratio |\n|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    main()
