#!/usr/bin/env python3
"""kzat's pictures: the formats against the plotter and against gnuplot's
terminals, and thinning on a graph of 10,000,000 points.

usage: bench/pictures_bench.py BIN_DIR [formats] [gnuplot] [thinning] [--runs=N] [--quick]
       (the sections named, or all three)

formats   A LET data set of 1,000,000 points drawn as a line on a 24 x 18 cm
          page, to the plotter, PDF, SVG and PNG (150 dpi): time, peak memory
          and file size of each, as ratios to the plotter's in the same run.
gnuplot   A random walk of 10^4 and of 10^6 x,y points read from a file and
          drawn as one line on a 24 x 18 cm page (DATA + D1 LINE), against
          gnuplot's plot 'file' with lines on the same page: svg (907 x 680
          pixels, 96 to the inch), pdfcairo (24cm,18cm) and pngcairo (1417 x
          1063 pixels, 150 dpi); and a script drawing one line to PDF against
          gnuplot drawing one line (no border, tics or key) to pdfcairo.
thinning  A random walk of 10,000,000 points drawn to PNG and PDF, thinned
          (the default) and with --no-thin: time and file size of the thinned
          picture as ratios to the whole one, and the two pictures compared
          pixel for pixel (the PNG itself, the PDF as pdftocairo renders it at
          300 dpi).

Every run's exit status is checked and every picture is checked to be a
picture of its kind and page size (the PNG's pixels, the PDF's page as pdfinfo
reads it, the SVG's width and height); times are medians of
interleaved runs, memory GNU time's maximum resident set of the process in one more run.
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
sys.path.insert(0, HERE)
from pictures import png_read  # noqa: E402
import benchrun as br  # noqa: E402

FORMATS = ["hp", "pdf", "svg", "png"]
PAGE = (24, 18)  # cm
DPI = 150
# gnuplot's terminals at kzat's page: svg counts pixels of 96 to the inch,
# pngcairo the pixels of 150 dpi.
GNUPLOT_TERMS = {
    "svg": "svg size %d,%d" % (round(PAGE[0] / 2.54 * 96), round(PAGE[1] / 2.54 * 96)),
    "pdf": "pdfcairo size %gcm,%gcm" % PAGE,
    "png": "pngcairo size %d,%d" % (round(PAGE[0] / 2.54 * DPI), round(PAGE[1] / 2.54 * DPI)),
}


def kzat_side(name, kzat, work, script, out, options=(), kind=None):
    """A kzat run writing out; its result is the picture's size in bytes
    once checked to be a picture of its kind at the page size."""
    kind = kind or out.rsplit(".", 1)[1]
    path = os.path.join(work, out)

    def check(r):
        if kind == "hp":
            with open(path, "rb") as f:
                if not f.read(64).startswith(b"\x1b.("):
                    raise br.BenchError(f"{path}: not a plotter file")
            return os.path.getsize(path)
        return br.check_picture(path, kind, *PAGE, DPI)
    return br.Side(name, [kzat, *options, "-o", out, script], cwd=work, quiet=True, check=check,
                   prepare=lambda: os.path.exists(path) and os.remove(path))


def gnuplot_side(name, work, script_name, body, kind, out):
    path = os.path.join(work, out)
    with open(os.path.join(work, script_name), "w") as f:
        f.write(f"set terminal {GNUPLOT_TERMS[kind]}\nset output '{out}'\n{body}")
    # gnuplot's PDF holds the time it was made, whose compressed size can change.
    return br.Side(name, ["gnuplot", script_name], cwd=work, quiet=True, steady=False,
                   check=lambda r: br.check_picture(path, kind, *PAGE, DPI),
                   prepare=lambda: os.path.exists(path) and os.remove(path))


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


def formats(kzat, work):
    points = 1000000
    with open(os.path.join(work, "graph.zat"), "w") as f:
        f.write(f"size {PAGE[0]} {PAGE[1]}\nbegin graph\n  title \"{points:,} points\"\n"
                f"  let d1 = sin(x/50)*exp(-x/{points / 2}) from 0 to {points - 1} step 1\n"
                "  d1 line\nend graph\n")
    got = br.interleave([kzat_side(ext, kzat, work, "graph.zat", "graph." + ext) for ext in FORMATS])
    ref = got["hp"]
    print(f"{points:,} points, each format against the plotter (hp) of the same run; {br.note()}\n")
    print("| Format | Time | × plotter | Peak memory | × plotter | File | × plotter |")
    print("|---|---|---|---|---|---|---|")
    for ext in FORMATS:
        f = got[ext]
        print(f"| {ext} | {f.seconds:.3f} s | {f.seconds / ref.seconds:.2f} | {f.max_rss / 2**20:.0f} MiB | "
              f"{f.max_rss / ref.max_rss:.2f} | {f.result / 2**20:.2f} MiB | {f.result / ref.result:.3f} |")


def versus_gnuplot(kzat, work):
    br.require("gnuplot")
    print(f"\nkzat against gnuplot's terminals, {PAGE[0]} x {PAGE[1]} cm, PNG at {DPI} dpi; {br.note()}\n")
    print("| Picture | Format | kzat | gnuplot | kzat × gnuplot | kzat memory | gnuplot memory | × gnuplot |"
          " kzat file | gnuplot file |")
    print("|---|---|---|---|---|---|---|---|---|---|")

    def row(label, ext, got):
        k, g = got["kzat"], got["gnuplot"]
        print(f"| {label} | {ext} | {k.seconds:.3f} s | {g.seconds:.3f} s | {k.seconds / g.seconds:.2f} | "
              f"{k.max_rss / 2**20:.0f} MiB | {g.max_rss / 2**20:.0f} MiB | {k.max_rss / g.max_rss:.2f} | "
              f"{k.result:,} | {g.result:,} |")

    for n in (10**4, 10**6):
        data = br.walk(os.path.join(work, f"walk{n}.dat"), n)
        script = f"line{n}.zat"
        with open(os.path.join(work, script), "w") as f:
            f.write(f"size {PAGE[0]} {PAGE[1]}\nbegin graph\n  data {data}\n  d1 line\nend graph\n")
        for ext in ("svg", "pdf", "png"):
            got = br.interleave([
                kzat_side("kzat", kzat, work, script, f"k{n}.{ext}"),
                gnuplot_side("gnuplot", work, f"line{n}{ext}.gp", f"plot '{data}' with lines\n", ext,
                             f"g{n}.{ext}")])
            row(f"line of {n:,} points", ext, got)
    with open(os.path.join(work, "one.zat"), "w") as f:
        f.write(f"size {PAGE[0]} {PAGE[1]}\namove 2 2\naline {PAGE[0] - 2} {PAGE[1] - 2}\n")
    got = br.interleave([
        kzat_side("kzat", kzat, work, "one.zat", "kone.pdf"),
        gnuplot_side("gnuplot", work, "one.gp", "unset border\nunset tics\nunset key\nplot [0:1][0:1] x\n",
                     "pdf", "gone.pdf")])
    row("one line", "pdf", got)


def thinning(kzat, work):
    n = 10**7
    br.walk(os.path.join(work, "walk.dat"), n, digits=3)
    with open(os.path.join(work, "walk.zat"), "w") as f:
        f.write(f"size {PAGE[0]} {PAGE[1]}\nbegin graph\n  data walk.dat\n  d1 line\nend graph\n")
    print(f"\nThinning, {n:,} points: the thinned picture against the whole one (--no-thin); {br.note()}\n")
    print("| Format | Thinned | Whole | × time | × size | Pixels that differ |")
    print("|---|---|---|---|---|---|")
    for ext in ("png", "pdf"):
        got = br.interleave([kzat_side("thin", kzat, work, "walk.zat", f"thin.{ext}"),
                             kzat_side("whole", kzat, work, "walk.zat", f"whole.{ext}", ("--no-thin",))])
        t = {k: f.seconds for k, f in got.items()}
        size = {k: f.result for k, f in got.items()}
        kinds = ("thin", "whole")
        shown = {k: os.path.join(work, f"{k}.{ext}") for k in kinds}
        how = "the PNG"
        if ext == "pdf":
            # pdftocairo, not pdftoppm: on the whole curve's path of ten million
            # points pdftoppm says "Bogus memory allocation size" and draws
            # only its last part.
            br.require("pdftocairo")
            for k in kinds:
                br.run(["pdftocairo", "-png", "-r", "300", "-singlefile", f"{k}.pdf", f"{k}300"], cwd=work)
                shown[k] = os.path.join(work, f"{k}300.png")
            how = "pdftocairo at 300 dpi"
        c = compare(shown["thin"], shown["whole"])
        if c is None:
            raise br.BenchError(f"the thinned and the whole {ext} pictures differ in size")
        if c[1] == 0:
            verdict = f"none of {c[0]:,} ({how})"
        else:
            verdict = f"{c[1]:,} of {c[0]:,} ({how}), by at most {c[2]} of 255; {c[3]:,} by more than 64"
        print(f"| {ext} | {t['thin']:.2f} s, {size['thin']:,} bytes | {t['whole']:.2f} s, {size['whole']:,} bytes | "
              f"{t['thin'] / t['whole']:.2f} | {size['thin'] / size['whole']:.4f} | {verdict} |")


SECTIONS = {"formats": formats, "gnuplot": versus_gnuplot, "thinning": thinning}


def main():
    args = br.options(sys.argv[1:])
    if not args:
        sys.exit(__doc__)
    kzat = os.path.join(os.path.abspath(args[0]), "kzat")
    wanted = args[1:] or list(SECTIONS)
    for name in wanted:
        if name not in SECTIONS:
            sys.exit(f"unknown section {name}; the sections are {', '.join(SECTIONS)}")
    print(f"machine: {br.machine()}\n")
    for name in wanted:
        with tempfile.TemporaryDirectory(prefix="picbench.") as work:
            SECTIONS[name](kzat, work)


if __name__ == "__main__":
    main()
