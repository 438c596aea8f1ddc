"""Compares kzat's histograms with numpy.histogram's on the same values.

kzat's standard output holds the values PRINT wrote (a line each) and, with
the graph debugging bit, one "(xym x y 0" line per bin of each LET HIST in
the order of case.zat: the default (Freedman-Diaconis) bins, 25 bins from
-2 to 3, and 7 bins as a density. The bin centres must agree to the six
decimals kzat prints, the counts exactly, the densities to six decimals.

usage: compare.py KZAT_STDOUT
"""
import re
import sys

import numpy as np

NUMBER = re.compile(r"^-?(\d+\.?\d*|\.\d+)(e[-+]\d+)?$")
BIN = re.compile(r"\(xym\s+(\S+) (\S+) ")


def main():
    values, bins = [], []
    for line in open(sys.argv[1]):
        line = line.strip()
        if NUMBER.match(line):
            values.append(float(line))
        m = BIN.search(line)
        if m:
            bins.append((float(m.group(1)), float(m.group(2))))
    v = np.array(values)
    assert len(v) == 10000, len(v)
    want = [np.histogram(v, bins="fd"), np.histogram(v, bins=25, range=(-2, 3)),
            np.histogram(v, bins=7, density=True)]
    assert len(bins) == sum(len(c) for c, _ in want), (len(bins), [len(c) for c, _ in want])
    at = 0
    for counts, edges in want:
        for k, c in enumerate(counts):
            x, y = bins[at + k]
            centre = (edges[k] + edges[k + 1]) / 2
            assert abs(x - centre) < 1e-6, (k, x, centre)
            assert abs(y - c) < 1e-6, (k, y, c)
        at += len(counts)
    print(f"{len(want)} histograms of {len(v)} values agree with numpy ({[len(c) for c, _ in want]} bins)")


main()
