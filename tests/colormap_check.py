#!/usr/bin/env python3
"""A colour map paints each cell in its palette's colour: on a PNG, the
pixel at the centre of each cell of a small grid is the published table's
entry for that cell's z (viridis, magma reversed), a hole is left as the
page was; and a 1000 x 1000 map goes into PDF and SVG as one image, not a
box per cell, so the files stay small.

usage: colormap_check.py BIN_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import png_read  # noqa: E402

# Entries of matplotlib's published tables (_cm_listed.py), red, green, blue.
VIRIDIS = {0: (0.267004, 0.004874, 0.329415), 64: (0.229739, 0.322361, 0.545706),
           128: (0.127568, 0.566949, 0.550556), 200: (0.440137, 0.811138, 0.340967),
           255: (0.993248, 0.906157, 0.143936)}
MAGMA_100 = (0.537755, 0.156894, 0.506551)  # magma-r's entry 155

# 4 x 2 cells over a 10 x 8 cm page; with ZMIN 0 ZMAX 256, z = k + 0.5
# picks entry k. The top right cell is a hole.
GRID = "! nx 4 ny 2 xmin 0 xmax 3 ymin 0 ymax 1 \n0.5 64.5 128.5 255.5 \n200.5 300 -7 * \n"
SCRIPT = """size 10 8
begin graph
  fullsize
  xaxis off
  yaxis off
  x2axis off
  y2axis off
  colormap cells.z palette {palette} zmin 0 zmax 256
end graph
"""
BIG = """size 10 10
begin graph
  let g1 = sin(x*y) from 0 to 10 points 1000
  colormap g1 colorbar
end graph
"""


def byte(v):
    return int(v * 255 + 0.5)


def run(kzat, work, script, out):
    with open(os.path.join(work, "map.zat"), "w") as f:
        f.write(script)
    r = subprocess.run([kzat, "--dpi=100", "-o", out, "map.zat"], cwd=work, capture_output=True, timeout=120)
    if r.returncode != 0:
        raise SystemExit(f"kzat failed ({r.returncode}):\n{r.stdout.decode()}{r.stderr.decode()}")
    return os.path.join(work, out)


def main():
    kzat = os.path.join(sys.argv[1], "kzat")
    errors = []
    with tempfile.TemporaryDirectory(prefix="zatmap.") as work:
        with open(os.path.join(work, "cells.z"), "w") as f:
            f.write(GRID)
        # (column, row from the bottom) and the colour wanted there.
        cases = {"viridis": {(0, 0): VIRIDIS[0], (1, 0): VIRIDIS[64], (2, 0): VIRIDIS[128], (3, 0): VIRIDIS[255],
                             (0, 1): VIRIDIS[200], (1, 1): VIRIDIS[255], (2, 1): VIRIDIS[0],
                             (3, 1): (1, 1, 1)},
                 "magma-r": {(1, 0): MAGMA_100}}
        # magma-r entry 155 is magma's 100: z = 155.5 is wanted there.
        grid_r = GRID.replace("64.5", "155.5")
        for palette, want in cases.items():
            if palette == "magma-r":
                with open(os.path.join(work, "cells.z"), "w") as f:
                    f.write(grid_r)
            w, h, rows = png_read(run(kzat, work, SCRIPT.format(palette=palette), "map.png"))
            for (i, j), rgb in want.items():
                x = int((i + 0.5) * 2.5 / 2.54 * 100)
                y = int((8 - (j + 0.5) * 4) / 2.54 * 100)
                got = rows[y][x][:3]
                expect = tuple(byte(c) for c in rgb)
                if got != expect:
                    errors.append(f"{palette} cell ({i}, {j}) at pixel ({x}, {y}): {got}, wanted {expect}")
        for fmt, pattern, limit in (("pdf", rb"/Subtype\s*/Image", 3_000_000), ("svg", rb"<image", 4_000_000)):
            path = run(kzat, work, BIG, "big." + fmt)
            data = open(path, "rb").read()
            # The map, and the colour bar's 256 entries as an image of its own.
            images = len(re.findall(pattern, data))
            if images != 2:
                errors.append(f"{fmt}: {images} images, wanted the map's and the bar's")
            if len(data) > limit:
                errors.append(f"{fmt}: {len(data)} bytes for a 1000 x 1000 map")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
