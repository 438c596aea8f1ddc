#!/usr/bin/env python3
"""Turns an HPGL plotter file into a listing a reviewer can read.

The listing opens with a summary (polylines, points, pens, the extent of the
drawing) and a thumbnail: the drawing from the plotter's origin to the far
corner of its extent on a grid of characters, a cell marked where a line
passes, so that a change in the picture shows in a diff at the place it
happened. Then every drawn polyline follows, in plotter centimetres (400
plotter units a centimetre) to 0.01 cm:

  pen 1
  line 5 points, 1.00,10.87 .. 1.19,11.06
    1.10,11.06  1.00,10.96  1.10,10.87  1.19,10.96  1.10,11.06

The first line of an entry gives the number of points and the box around
them, so a moved or resized shape shows without reading its points. A point
that repeats the one before it exactly (the line of no length that opens
every flattened curve) is not listed again. Labels (LB) are listed with their
text, device escapes and other commands as they stand, with ESC shown as
<ESC>. A pen-up move that draws nothing is not listed: only what the plotter
draws counts.

usage: hpgl_listing.py FILE.hp ...      prints the listing of each file
       hpgl_listing.py -w FILE.hp ...   writes FILE.hp.txt beside each file
"""
import sys

UNITS_PER_CM = 400
POINTS_A_LINE = 6
THUMB_COLUMNS = 72  # a character cell is taken as twice as tall as it is wide
ETX = "\x03"        # the end of a label's text


def cm(v):
    return f"{v / UNITS_PER_CM:.2f}"


def point(p):
    return f"{cm(p[0])},{cm(p[1])}"


def show(text):
    return text.replace("\x1b", "<ESC>")


def commands(data):
    """Yields (mnemonic, parameter text) for each command of the file; a
    device escape comes as ("ESC", its text), a stray character as ("?", it)."""
    i, n = 0, len(data)
    while i < n:
        c = data[i]
        if c in " \t\r\n;,":
            i += 1
        elif c == "\x1b":
            # ESC, '.' and one character; all but ESC.( and ESC.) run to ':'.
            j = min(i + 3, n)
            if data[i + 2:i + 3] not in ("(", ")") and j < n:
                k = data.find(":", j)
                j = n if k < 0 else k + 1
            yield "ESC", data[i:j]
            i = j
        elif c.isalpha() and i + 1 < n and data[i + 1].isalpha():
            name = data[i:i + 2].upper()
            i += 2
            if name == "LB":
                k = data.find(ETX, i)
                k = n if k < 0 else k
                yield name, data[i:k]
                i = k + 1
                continue
            j = i
            while j < n and not data[j].isalpha() and data[j] not in ";\x1b":
                j += 1
            yield name, data[i:j].strip()
            i = j
        else:
            yield "?", c
            i += 1


def numbers(text):
    out = []
    for word in text.replace(",", " ").split():
        try:
            out.append(float(word))
        except ValueError:
            pass
    return out


def thumbnail(lines, right, top):
    """The polylines on a grid of characters from (0, 0) to (right, top)."""
    cols = THUMB_COLUMNS
    rows = max(1, round(cols * top / right / 2)) if right > 0 else 1
    grid = [[" "] * cols for _ in range(rows)]

    def mark(x, y):
        c = min(cols - 1, int(x / right * cols)) if right > 0 else 0
        r = min(rows - 1, int(y / top * rows)) if top > 0 else 0
        grid[rows - 1 - r][c] = "*"

    for line in lines:
        mark(*line[0])
        for a, b in zip(line, line[1:]):
            # Samples at most a quarter of a cell apart.
            dx = abs(b[0] - a[0]) / right * cols if right > 0 else 0
            dy = abs(b[1] - a[1]) / top * rows if top > 0 else 0
            n = int(max(dx, dy) * 4) + 1
            for k in range(1, n + 1):
                mark(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n)
    frame = "+" + "-" * cols + "+"
    return [frame] + ["|" + "".join(r) + "|" for r in grid] + [frame]


def listing(data, title):
    body = []       # the entries, in drawing order
    lines = []      # every polyline drawn, for the summary
    pens = []       # pens selected, in order of first use
    pen = None
    down = False
    relative = False
    at = (0.0, 0.0)
    current = None  # the polyline being drawn

    def end_line():
        nonlocal current
        if current:
            lines.append(current)
            xs = [p[0] for p in current]
            ys = [p[1] for p in current]
            body.append(f"line {len(current)} points, "
                        f"{point((min(xs), min(ys)))} .. {point((max(xs), max(ys)))}")
            for k in range(0, len(current), POINTS_A_LINE):
                body.append("  " + "  ".join(point(p) for p in current[k:k + POINTS_A_LINE]))
        current = None

    for name, args in commands(data):
        if name in ("PA", "PR", "PU", "PD"):
            if name == "PA":
                relative = False
            elif name == "PR":
                relative = True
            elif name == "PU":
                end_line()
                down = False
            else:
                down = True
            v = numbers(args)
            for k in range(0, len(v) - 1, 2):
                start = at
                at = (at[0] + v[k], at[1] + v[k + 1]) if relative else (v[k], v[k + 1])
                if down:
                    if current is None:
                        current = [start]
                    if at != current[-1]:
                        current.append(at)
            continue
        end_line()
        if name == "SP":
            v = numbers(args)
            p = int(v[0]) if v else 0
            if p != pen:
                pen = p
                body.append(f"pen {p}")
                if p and p not in pens:
                    pens.append(p)
        elif name == "LB":
            body.append(f"label at {point(at)}: {show(args)}")
        elif name == "ESC":
            body.append(f"escape {show(args)}")
        else:
            body.append(f"command {name}{show(args)}")
    end_line()

    pts = [p for line in lines for p in line]
    head = [f"listing of {title}: {len(lines)} polylines, {len(pts)} points, "
            f"pens {' '.join(map(str, pens)) or 'none'}"]
    if pts:
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        far = (max(xs), max(ys))
        head.append(f"extent {point((min(xs), min(ys)))} .. {point(far)} cm; "
                    f"the thumbnail spans 0.00,0.00 .. {point(far)}")
        head += thumbnail(lines, far[0], far[1])
    return "\n".join(head + [""] + body) + "\n"


def listing_of_file(path):
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    return listing(data, path.replace("\\", "/").rsplit("/", 1)[-1])


def main(argv):
    write = argv[:1] == ["-w"]
    files = argv[1:] if write else argv
    if not files:
        sys.stderr.write(__doc__)
        return 2
    for path in files:
        text = listing_of_file(path)
        if write:
            with open(path + ".txt", "w", encoding="latin-1", newline="\n") as f:
                f.write(text)
        else:
            sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
