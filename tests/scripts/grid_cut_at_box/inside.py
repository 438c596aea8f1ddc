"""Every point a plotter file draws to (lines and the corners of filled
boxes) lies inside a box given in plotter units, within one unit.

usage: inside.py PLOT.hp X1 Y1 X2 Y2
"""
import re
import sys


def main():
    x1, y1, x2, y2 = (float(v) for v in sys.argv[2:6])
    text = open(sys.argv[1], encoding="latin-1").read()
    bad, seen = [], 0
    for stmt in text.split(";"):
        stmt = stmt.strip()
        nums = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", stmt[2:])]
        if stmt[:2] not in ("PA", "RA"):
            continue
        for x, y in zip(nums[0::2], nums[1::2]):
            seen += 1
            if not (x1 - 1 <= x <= x2 + 1 and y1 - 1 <= y <= y2 + 1):
                bad.append((x, y))
    if not seen:
        sys.exit("no points drawn")
    if bad:
        sys.exit(f"{len(bad)} of {seen} points outside the box, first {bad[:5]}")


main()
