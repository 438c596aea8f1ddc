#!/usr/bin/python3
"""Times a 2000 x 2000 colour map to PNG: kzat's COLORMAP against
matplotlib's imshow, on the same grid file.

The grid is z = sin(x/150)*cos(y/110) + x*y/4e6 on 2000 x 2000 points,
written once as a surfgen .z file (a header line, then one row of values a
line, "%g"). kzat reads it with COLORMAP and draws it with a colour bar on a
20 x 20 cm page; matplotlib reads the same file with numpy.loadtxt and draws
it with imshow (nearest, viridis) and a colour bar in a figure of the same
size; both write a PNG at 150 dpi, checked to be a PNG of the page's pixels
after every run. matplotlib is also timed reading the values from a binary
.npy file, which leaves it the drawing alone. Each figure is the median of
interleaved runs, wall-clock time and peak resident memory (GNU time's
maximum resident set), and is given as a ratio to matplotlib's from the text
file, measured in the same run.

Needs Debian's python3-matplotlib (this script runs with /usr/bin/python3).

usage: bench/colormap_vs_imshow.py [BIN_DIR] [N] [--runs=N] [--quick]   (default build/bin 2000)
"""
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchrun as br  # noqa: E402

DPI = 150
PAGE = 20  # cm, both sides

KZAT_SCRIPT = """size 20 20
begin graph
  hscale 0.65
  colormap grid.z palette viridis colorbar
end graph
"""

MPL_SCRIPT = """import sys
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
src = sys.argv[1]
if src.endswith(".npy"):
    z = np.load(src)
else:
    z = np.loadtxt(src, skiprows=1)
fig, ax = plt.subplots(figsize=(20 / 2.54, 20 / 2.54))
im = ax.imshow(z, origin="lower", cmap="viridis", interpolation="nearest", extent=(0, 1999, 0, 1999))
fig.colorbar(im, ax=ax)
fig.savefig(sys.argv[2], dpi=%d)
""" % DPI


def write_grid(work, n):
    x = np.arange(n, dtype=float)
    y = np.arange(n, dtype=float)[:, None]
    z = np.sin(x / 150) * np.cos(y / 110) + x * y / 4e6
    with open(os.path.join(work, "grid.z"), "w") as f:
        f.write("! nx %d ny %d xmin 0 xmax %d ymin 0 ymax %d \n" % (n, n, n - 1, n - 1))
        for row in z:
            f.write(" ".join("%g" % v for v in row) + " \n")
    # The same values as the text holds them, for the binary run.
    np.save(os.path.join(work, "grid.npy"), np.loadtxt(os.path.join(work, "grid.z"), skiprows=1))


def picture(path):
    return lambda r: br.check_picture(path, "png", PAGE, PAGE, DPI)


def main():
    args = br.options(sys.argv[1:])
    bindir = args[0] if args else "build/bin"
    n = int(args[1]) if len(args) > 1 else 2000
    kzat = os.path.abspath(os.path.join(bindir, "kzat"))
    with tempfile.TemporaryDirectory(prefix="zatbench.") as work:
        write_grid(work, n)
        with open(os.path.join(work, "map.zat"), "w") as f:
            f.write(KZAT_SCRIPT)
        with open(os.path.join(work, "mpl.py"), "w") as f:
            f.write(MPL_SCRIPT)
        ref = "matplotlib imshow, .z file (loadtxt)"
        sides = [
            br.Side("kzat COLORMAP, .z file", [kzat, "--dpi=%d" % DPI, "-o", "kzat.png", "map.zat"], cwd=work,
                    quiet=True, check=picture(os.path.join(work, "kzat.png"))),
            br.Side(ref, [sys.executable, "mpl.py", "grid.z", "mpl.png"], cwd=work,
                    check=picture(os.path.join(work, "mpl.png"))),
            br.Side("matplotlib imshow, .npy file", [sys.executable, "mpl.py", "grid.npy", "mpl2.png"], cwd=work,
                    check=picture(os.path.join(work, "mpl2.png"))),
        ]
        got = br.interleave(sides)
        size = os.path.getsize(os.path.join(work, "grid.z"))
    r = got[ref]
    print("%d x %d grid, %.1f MB of text, PNG at %d dpi; %s" % (n, n, size / 1e6, DPI, br.note()))
    print("machine: %s" % br.machine())
    print("| Run | Time | × imshow | Peak memory | × imshow |")
    print("|---|---|---|---|---|")
    for s in sides:
        f = got[s.name]
        print("| %s | %.2f s | %.2f | %.0f MiB | %.2f |" % (s.name, f.seconds, f.seconds / r.seconds,
                                                          f.max_rss / 2**20, f.max_rss / r.max_rss))


if __name__ == "__main__":
    main()
