"""Compares kzat's contour lines in a plotter file with contourpy's.

The graph fills a 20 x 20 cm page: its axes box is 14 cm square from (3, 3),
at 400 plotter units a cm, and shows the grid's own range. Every vertex of
every line kzat drew must lie within one plotter unit of a vertex of
contourpy's lines of the same grid and levels, and the other way round; the
two must draw as many lines with as many vertices. The plotter cuts its
coordinates to whole units, so each coordinate is compared on its own.

usage: compare.py GRID.z PLOT.hp LEVELS
"""
import re
import sys

import numpy as np
from contourpy import contour_generator

UNIT = 400.0
BOX = (3.0, 3.0, 14.0, 14.0)


def read_grid(path):
    with open(path) as f:
        head = f.readline().split()
        h = {head[k]: float(head[k + 1]) for k in range(1, len(head) - 1, 2)}
        rows = [[float(v) for v in line.split()] for line in f if line.strip()]
    nx, ny = int(h["nx"]), int(h["ny"])
    z = np.array(rows)
    assert z.shape == (ny, nx), z.shape
    return np.linspace(h["xmin"], h["xmax"], nx), np.linspace(h["ymin"], h["ymax"], ny), z


def plotter_lines(path):
    """The polylines of a plotter file: PA with the pen up starts one, with
    the pen down extends it."""
    text = open(path, encoding="latin-1").read()
    lines, cur, down = [], [], False
    for stmt in text.split(";"):
        stmt = stmt.strip()
        cmd, nums = stmt[:2], [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", stmt[2:])]
        pts = list(zip(nums[0::2], nums[1::2]))
        if cmd in ("PU", "PD"):
            down = cmd == "PD"
        elif cmd == "PA" and pts:
            if down:
                cur.extend(pts)
            else:
                if len(cur) > 1:
                    lines.append(cur)
                cur = pts[-1:]
    if len(cur) > 1:
        lines.append(cur)
    return lines


def main():
    x, y, z = read_grid(sys.argv[1])
    drawn = plotter_lines(sys.argv[2])
    levels = [float(v) for v in sys.argv[3].split(",")]
    gen = contour_generator(x, y, z, name="serial")
    sx = BOX[2] / (x[-1] - x[0]) * UNIT
    sy = BOX[3] / (y[-1] - y[0]) * UNIT
    theirs = []
    for level in levels:
        for line in gen.lines(level):
            theirs.append([((px - x[0]) * sx + BOX[0] * UNIT, (py - y[0]) * sy + BOX[1] * UNIT) for px, py in line])
    ours_pts = np.array([p for line in drawn for p in line])
    theirs_pts = np.array([p for line in theirs for p in line])
    bad = 0
    for a, b, name in ((ours_pts, theirs_pts, "kzat"), (theirs_pts, ours_pts, "contourpy")):
        for p in a:
            d = np.min(np.maximum(np.abs(b[:, 0] - p[0]), np.abs(b[:, 1] - p[1])))
            if d > 1.0:
                bad += 1
                if bad < 10:
                    print(f"{name} vertex {p} is {d:.2f} units from the other's")
    if len(drawn) != len(theirs) or sorted(map(len, drawn)) != sorted(map(len, theirs)):
        print(f"kzat drew {len(drawn)} lines of {sorted(map(len, drawn))} vertices, "
              f"contourpy {len(theirs)} of {sorted(map(len, theirs))}")
        bad += 1
    if bad:
        sys.exit(1)
    print(f"{len(drawn)} lines, {len(ours_pts)} vertices, each within one plotter unit of contourpy's")


if __name__ == "__main__":
    main()
