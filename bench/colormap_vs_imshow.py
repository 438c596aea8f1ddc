#!/usr/bin/python3
"""Times a 2000 x 2000 colour map to PNG: kzat's COLORMAP against
matplotlib's imshow, on the same grid file.

The grid is z = sin(x/150)*cos(y/110) + x*y/4e6 on 2000 x 2000 points,
written once as a surfgen .z file (a header line, then one row of values a
line, "%g"). kzat reads it with COLORMAP and draws it with a colour bar on a
20 x 20 cm page; matplotlib reads the same file with numpy.loadtxt and draws
it with imshow (nearest, viridis) and a colour bar in a figure of the same
size; both write a PNG at 150 dpi. matplotlib is also timed reading the
values from a binary .npy file, which leaves it the drawing alone. Each
figure is the median of RUNS interleaved runs, wall-clock time and peak
resident memory (GNU time's maximum resident set), and is given as a ratio
to matplotlib's from the text file, measured in the same run.

Needs Debian's python3-matplotlib (this script runs with /usr/bin/python3).

usage: bench/colormap_vs_imshow.py [BIN_DIR] [N]   (default build/bin 2000)
"""
import os
import statistics
import subprocess
import sys
import tempfile

import numpy as np

RUNS = 3
DPI = 150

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


def measure(argv, cwd):
    """(seconds, peak KiB) of one run under GNU time."""
    out = os.path.join(cwd, "time.txt")
    run = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", out] + argv, cwd=cwd, capture_output=True)
    if run.returncode != 0:
        raise SystemExit("%s failed:\n%s%s" % (argv[0], run.stdout.decode(), run.stderr.decode()))
    secs, kib = open(out).read().split()[-2:]
    return float(secs), int(kib)


def main():
    bindir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    kzat = os.path.abspath(os.path.join(bindir, "kzat"))
    with tempfile.TemporaryDirectory(prefix="zatbench.") as work:
        write_grid(work, n)
        with open(os.path.join(work, "map.zat"), "w") as f:
            f.write(KZAT_SCRIPT)
        with open(os.path.join(work, "mpl.py"), "w") as f:
            f.write(MPL_SCRIPT)
        runs = {
            "kzat COLORMAP, .z file": [kzat, "--dpi=%d" % DPI, "-o", "kzat.png", "map.zat"],
            "matplotlib imshow, .z file (loadtxt)": [sys.executable, "mpl.py", "grid.z", "mpl.png"],
            "matplotlib imshow, .npy file": [sys.executable, "mpl.py", "grid.npy", "mpl2.png"],
        }
        got = {k: [] for k in runs}
        for _ in range(RUNS):
            for name, argv in runs.items():
                got[name].append(measure(argv, work))
        size = os.path.getsize(os.path.join(work, "grid.z"))
    ref = "matplotlib imshow, .z file (loadtxt)"
    rt = statistics.median(t for t, _ in got[ref])
    rm = statistics.median(m for _, m in got[ref])
    print("%d x %d grid, %.1f MB of text, PNG at %d dpi, medians of %d runs" % (n, n, size / 1e6, DPI, RUNS))
    print("| Run | Time | × imshow | Peak memory | × imshow |")
    print("|---|---|---|---|---|")
    for name in runs:
        t = statistics.median(x for x, _ in got[name])
        m = statistics.median(y for _, y in got[name])
        print("| %s | %.2f s | %.2f | %.0f MiB | %.2f |" % (name, t, t / rt, m / 1024, m / rm))


if __name__ == "__main__":
    main()
