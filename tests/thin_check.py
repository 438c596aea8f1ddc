#!/usr/bin/env python3
"""A dense curve drawn thinned and whole.

usage: thin_check.py BIN_DIR

Who thins: the picture formats unless --no-thin, the plotter only with
--thin, the last of the two options winning; a thinned file is far smaller.

On the PNG, thinned (the default) and whole (--no-thin), the two pictures
must be the same size and differ nowhere inside the ink:
a pixel that one of them inks solid, with every neighbour, must be the same
in the other. Where the curve's edge crosses a pixel, its shade
depends on where inside the pixel the whole curve's points lie, which is
what thinning leaves out; such pixels may differ, and only such pixels.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import png_read  # noqa: E402

SCRIPT = """size 12 4
begin graph
  xaxis off
  yaxis off
  let d1 = sin(x/40)*(1+x/400000) from 0 to 199999 step 1
  d1 line
end graph
"""


# (options, format, thinned)
WHO_THINS = [
    ([], "svg", True),
    ([], "pdf", True),
    (["--no-thin"], "pdf", False),
    ([], "eps", True),
    (["--no-thin"], "eps", False),
    (["--no-thin"], "svg", False),
    (["--thin", "--no-thin"], "svg", False),
    (["/NOTHIN", "/THIN"], "svg", True),
    ([], "hp", False),
    (["--thin"], "hp", True),
    (["--no-thin", "--thin"], "hp", True),
    (["--thin", "/NOTHIN"], "hp", False),
]


def who_thins(kzat, work):
    sizes = {}
    for opts, ext, _ in WHO_THINS:
        out = os.path.join(work, "who." + ext)
        subprocess.run([kzat, *opts, "-o", out, "dense.zat"], cwd=work, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL)
        sizes[(tuple(opts), ext)] = os.path.getsize(out)
    wrong = []
    for opts, ext, thinned in WHO_THINS:
        whole = max(v for (o, e), v in sizes.items() if e == ext)
        if (sizes[(tuple(opts), ext)] * 4 < whole) != thinned:
            wrong.append(f"{' '.join(opts) or 'no option'} on .{ext}: {sizes[(tuple(opts), ext)]} bytes of {whole}")
    return wrong


def main():
    kzat = os.path.join(os.path.abspath(sys.argv[1]), "kzat")
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "dense.zat"), "w") as f:
            f.write(SCRIPT)
        wrong = who_thins(kzat, work)
        if wrong:
            sys.exit("thinned as it should not be, or not thinned as it should:\n  " + "\n  ".join(wrong))
        pics = {}
        for name, opts in (("thin", []), ("whole", ["--no-thin"])):
            out = os.path.join(work, name + ".png")
            subprocess.run([kzat, *opts, "-o", out, "dense.zat"], cwd=work, check=True, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL)
            pics[name] = png_read(out)
    (w, h, thin), (w2, h2, whole) = pics["thin"], pics["whole"]
    if (w, h) != (w2, h2):
        sys.exit(f"the pictures differ in size: {w}x{h} and {w2}x{h2}")

    def solid(pic, x, y):
        return all(pic[y + dy][x + dx][:3] == (0, 0, 0) for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    inked = seams = edge = 0
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            inner = solid(whole, x, y) or solid(thin, x, y)
            inked += inner
            if thin[y][x][:3] != whole[y][x][:3]:
                if inner:
                    seams += 1
                else:
                    edge += 1
    print(f"{w}x{h}: {inked} pixels inside the ink, {seams} of them differ; {edge} edge pixels differ")
    if inked < w * h // 10:
        sys.exit("the curve inks too little of the picture to show anything")
    if seams:
        sys.exit(f"{seams} pixels inside the ink differ: a seam")


if __name__ == "__main__":
    main()
