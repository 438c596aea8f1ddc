"""Checks that a picture kzat wrote opens in real readers, with its page size.

check(path, size) -> list of problems (empty when the picture is fine).
size is (width_cm, height_cm, dpi) or None when only opening is checked.
raster(path, dpi) -> (width, height, rows) of the page as a reader draws it,
so a case can look at its pixels (see looks() for the checks a case lists).
Readers: pdfinfo and pdftoppm (PDF), rsvg-convert and headless Chromium
(SVG), a PNG decoder (PNG), Ghostscript (EPS, PS). A reader that is not
installed is skipped.
"""
import math
import os
import re
import shutil
import struct
import subprocess
import tempfile
import zlib

PT_PER_CM = 72 / 2.54
EXTENSIONS = (".pdf", ".svg", ".png", ".eps", ".ps")


def png_read(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])[0]:
            raise ValueError("bad chunk checksum")
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unsupported PNG layout")
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append([tuple(line[i:i + bpp]) + ((255,) if bpp == 3 else ()) for i in range(0, stride, bpp)])
    return w, h, rows


def png_phys(path):
    """(pixels per unit x, y, unit) of the PNG's pHYs chunk, or None."""
    data = open(path, "rb").read()
    pos = 8
    while pos + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"pHYs":
            return struct.unpack(">IIB", data[pos + 8:pos + 17])
        if kind == b"IDAT":
            return None
        pos += 12 + n
    return None


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, timeout=120, **kw)


def near(a, b, tol=0.01):
    return abs(a - b) <= tol


def check_pdf(path, size):
    out = []
    if shutil.which("pdfinfo"):
        r = run(["pdfinfo", path])
        m = re.search(rb"Page size:\s+([\d.]+) x ([\d.]+) pts", r.stdout)
        if r.returncode or r.stderr or not m:
            out.append("pdfinfo does not read it: " + r.stderr.decode("latin-1"))
        elif size and not (near(float(m[1]), size[0] * PT_PER_CM) and near(float(m[2]), size[1] * PT_PER_CM)):
            out.append(f"page is {m[1].decode()} x {m[2].decode()} pt")
    if shutil.which("pdftoppm"):
        with tempfile.TemporaryDirectory() as tmp:
            r = run(["pdftoppm", "-r", "20", "-png", "-singlefile", path, os.path.join(tmp, "page")])
        if r.returncode or r.stderr:
            out.append("pdftoppm does not render it: " + r.stderr.decode("latin-1"))
    return out


def chromium_screenshot(path, width_px, height_px):
    """Problems with the page Chromium shows of the SVG (none when it is absent)."""
    exe = shutil.which("chromium") or shutil.which("chromium-browser")
    if not exe:
        return []
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "shot.png")
        argv = [exe, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(tmp, "profile"),
                "--screenshot=" + shot, f"--window-size={width_px},{height_px}", "file://" + os.path.abspath(path)]
        if os.geteuid() == 0:
            argv.insert(1, "--no-sandbox")  # Chromium refuses to run as root inside its sandbox
        run(argv)
        if not os.path.exists(shot):
            return ["Chromium made no screenshot"]
        _, _, rows = png_read(shot)
        if all(px[:3] == (255, 255, 255) for row in rows for px in row):
            return ["Chromium shows an empty page"]
    return []


def check_svg(path, size):
    out = []
    text = open(path, "rb").read(2000).decode("latin-1")
    m = re.search(r'width="([\d.]+)pt" height="([\d.]+)pt"', text)
    if not m:
        out.append("no width and height in points")
    elif size and not (near(float(m[1]), size[0] * PT_PER_CM) and near(float(m[2]), size[1] * PT_PER_CM)):
        out.append(f"picture is {m[1]} x {m[2]} pt")
    if shutil.which("rsvg-convert"):
        with tempfile.TemporaryDirectory() as tmp:
            r = run(["rsvg-convert", "-d", "20", "-p", "20", "-o", os.path.join(tmp, "page.png"), path])
        if r.returncode or r.stderr:
            out.append("rsvg-convert does not render it: " + r.stderr.decode("latin-1"))
    if m:
        # A window smaller than 400 x 300 gives a blank screenshot whatever the page.
        w, h = (max(least, math.ceil(float(v) * 96 / 72) + 1) for v, least in ((m[1], 400), (m[2], 300)))
        out += chromium_screenshot(path, w, h)
    return out


def check_png(path, size):
    try:
        w, h, _ = png_read(path)
    except (ValueError, zlib.error, struct.error) as e:
        return [f"not a readable PNG: {e}"]
    if size:
        want = (round(size[0] * size[2] / 2.54), round(size[1] * size[2] / 2.54))
        if (w, h) != want:
            return [f"image is {w} x {h}, expected {want[0]} x {want[1]}"]
        ppm = round(size[2] / 0.0254)
        if png_phys(path) != (ppm, ppm, 1):
            return [f"resolution recorded {png_phys(path)}, expected {ppm} pixels a metre"]
    return []


def gs_render(path, eps):
    """(problems, (width, height)) of the page Ghostscript renders at 72 dpi."""
    if not shutil.which("gs"):
        return [], None
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "page.png")
        argv = ["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-r72", "-sOutputFile=" + out]
        r = run(argv + (["-dEPSCrop"] if eps else []) + [path])
        if r.returncode or r.stderr or b"Error" in r.stdout or not os.path.exists(out):
            return ["Ghostscript does not render it: " + (r.stdout + r.stderr).decode("latin-1")], None
        w, h, _ = png_read(out)
        return [], (w, h)


def dsc_problems(head, size_pt, eps):
    """The page comments must agree with each other and with the page: whole
    points rounded up for the boxes and the media, the exact size in the
    high-resolution box."""
    whole = [str(math.ceil(v - 1e-9)) for v in size_pt]
    out = []
    for m in re.finditer(r"%%(BoundingBox|PageBoundingBox): (\S+) (\S+) (\S+) (\S+)", head):
        if list(m.groups()[1:]) != ["0", "0"] + whole:
            out.append(f"{m[1]} {' '.join(m.groups()[1:])}, page {' '.join(whole)}")
    m = re.search(r"%%DocumentMedia: \S+ (\S+) (\S+)", head)
    if not eps and (not m or [m[1], m[2]] != whole):
        out.append(f"%%DocumentMedia {m[1] + ' ' + m[2] if m else 'missing'}, page {' '.join(whole)}")
    m = re.search(r"%%HiResBoundingBox: 0 0 (\S+) (\S+)", head)
    if m and not all(near(float(a), b) for a, b in zip(m.groups(), size_pt)):
        out.append(f"%%HiResBoundingBox {m[1]} {m[2]}")
    return out


def check_ps(path, size, eps):
    out, got = gs_render(path, eps)
    if size and got:
        want = tuple(math.ceil(v * PT_PER_CM - 1e-9) for v in size[:2])
        if abs(got[0] - want[0]) > 1 or abs(got[1] - want[1]) > 1:
            out.append(f"Ghostscript shows {got[0]} x {got[1]} pt, expected {want[0]} x {want[1]}")
    head = open(path, "rb").read(8000).decode("latin-1")
    head = head[:head.find("%%EndPageSetup")] if "%%EndPageSetup" in head else head  # not an EPS inside
    if size:
        out += dsc_problems(head, [v * PT_PER_CM for v in size[:2]], eps)
    if eps:
        m = re.search(r"%%BoundingBox: (\S+) (\S+) (\S+) (\S+)", head)
        if not head.startswith("%!PS-Adobe-3.0 EPSF-3.0") or not m:
            out.append("no EPS header with a bounding box")
        elif size and (m[1], m[2]) != ("0", "0") or size and (int(m[3]), int(m[4])) != tuple(
                math.ceil(v * PT_PER_CM - 1e-9) for v in size[:2]):
            out.append("bounding box " + " ".join(m.groups()))
    return out


def raster(path, dpi, megabytes=None):
    """(width, height, rows of (r, g, b)) of the picture drawn at dpi on white;
    with megabytes, the reader may use no more memory than that."""
    ext = os.path.splitext(path)[1].lower()

    def run(argv):
        def cap():
            if megabytes:
                import resource
                resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
        return subprocess.run(argv, capture_output=True, timeout=120, preexec_fn=cap)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "page.png")
        if ext == ".pdf":
            r = run(["pdftoppm", "-r", str(dpi), "-png", "-singlefile", path, out[:-4]])
        elif ext == ".svg":
            r = run(["rsvg-convert", "-d", str(dpi), "-p", str(dpi), "-b", "white", "-o", out, path])
        elif ext in (".eps", ".ps"):
            r = run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", f"-r{dpi}",
                 "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-sOutputFile=" + out]
                + (["-dEPSCrop"] if ext == ".eps" else []) + [path])
        else:
            out = path
            r = None
        if r is not None and (r.returncode or r.stderr):
            raise ValueError("its reader fails: " + r.stderr.decode("latin-1")[:300])
        w, h, rows = png_read(out)

    def on_white(px):
        a = px[3] / 255
        return tuple(round(c * a + 255 * (1 - a)) for c in px[:3])
    return w, h, [[on_white(px) for px in row] for row in rows]


def at(picture, dpi, x_cm, y_cm):
    """The pixel at (x, y) cm from the lower left corner of the picture."""
    w, h, rows = picture
    col = min(w - 1, max(0, int(x_cm * dpi / 2.54)))
    row = min(h - 1, max(0, h - 1 - int(y_cm * dpi / 2.54)))
    return rows[row][col]


def looks(line, folder):
    try:
        return look(line, folder)
    except (OSError, ValueError, zlib.error, struct.error) as e:
        return [f"cannot look at the picture for {line.strip()}: {e}"]


def look(line, folder):
    """Problems of one check of a case's "looks" file; coordinates are page cm
    from the lower left corner, so pages of slightly other sizes still align:
      pixel FILE DPI X Y R G B [TOL]   the pixel at (X, Y) is this colour
      ink FILE DPI X1 Y1 X2 Y2 MIN MAX  MIN to MAX per cent of the rectangle's pixels are not white
      alike FILE1 FILE2 DPI PERCENT    at most PERCENT per cent of the pixels differ
      even FILE DPI X1 Y1 X2 Y2 PERCENT every pixel row and column of the rectangle holds
                                       the same ink within PERCENT per cent (hatching, say)
      lean FILE DPI MB                 its reader draws it in MB megabytes of memory at most
      opacity FILE DPI X Y A [TOL]     the PNG's own alpha at (X, Y) is A (a transparent PNG)
    """
    f = line.split()
    kind, name = f[0], os.path.join(folder, f[1])
    dpi = float(f[3] if kind == "alike" else f[2])
    if kind == "pixel":
        x, y = float(f[3]), float(f[4])
        want = tuple(int(v) for v in f[5:8])
        tol = int(f[8]) if len(f) > 8 else 2
        got = at(raster(name, dpi), dpi, x, y)
        if any(abs(a - b) > tol for a, b in zip(got, want)):
            return [f"{f[1]} at {x} {y} cm is {got}, expected {want}"]
        return []
    if kind == "opacity":
        x, y, want = float(f[3]), float(f[4]), int(f[5])
        tol = int(f[6]) if len(f) > 6 else 2
        w, h, rows = png_read(name)
        got = at((w, h, rows), dpi, x, y)[3]
        if abs(got - want) > tol:
            return [f"{f[1]} at {x} {y} cm has alpha {got}, expected {want}"]
        return []
    if kind == "ink":
        x1, y1, x2, y2, lo, hi = (float(v) for v in f[3:9])
        pic = raster(name, dpi)
        n = inked = 0
        steps = lambda a, b: [a + (b - a) * (i + 0.5) / max(1, round((b - a) * dpi / 2.54))
                              for i in range(max(1, round((b - a) * dpi / 2.54)))]
        for y in steps(y1, y2):
            for x in steps(x1, x2):
                n += 1
                inked += at(pic, dpi, x, y) != (255, 255, 255)
        share = 100 * inked / n
        if not lo <= share <= hi:
            return [f"{f[1]}: {share:.1f} % inked in {x1} {y1} {x2} {y2}, expected {lo} to {hi}"]
        return []
    if kind == "lean":
        raster(name, dpi, int(f[3]))  # a reader that runs out of memory leaves no page
        return []
    if kind == "even":
        x1, y1, x2, y2, tol = (float(v) for v in f[3:8])
        w, h, rows = raster(name, dpi)
        c1, c2 = int(x1 * dpi / 2.54), int(x2 * dpi / 2.54)
        r1, r2 = h - 1 - int(y2 * dpi / 2.54), h - 1 - int(y1 * dpi / 2.54)
        ink = lambda r, c: 765 - sum(rows[r][c])
        for what, sums in (("row", [sum(ink(r, c) for c in range(c1, c2)) for r in range(r1, r2)]),
                           ("column", [sum(ink(r, c) for r in range(r1, r2)) for c in range(c1, c2)])):
            mean = sum(sums) / len(sums)
            worst = max(abs(v - mean) for v in sums) / mean * 100 if mean else 100
            if worst > tol:
                return [f"{f[1]}: a pixel {what} of {x1} {y1} {x2} {y2} is {worst:.0f} % off the mean ink"]
        return []
    if kind == "alike":
        other, dpi = os.path.join(folder, f[2]), float(f[3])
        a, b = raster(name, dpi), raster(other, dpi)
        w, h = min(a[0], b[0]), min(a[1], b[1])
        differ = sum(1 for r in range(h) for c in range(w)
                     if max(abs(p - q) for p, q in zip(a[2][a[1] - 1 - r][c], b[2][b[1] - 1 - r][c])) > 80)
        share = 100 * differ / (w * h)
        if share > float(f[4]):
            return [f"{f[1]} and {f[2]} differ in {share:.2f} % of their pixels"]
        return []
    return [f"unknown check: {line.strip()}"]


def check(path, size=None):
    ext = os.path.splitext(path)[1].lower()
    if ext == ".pdf":
        return check_pdf(path, size)
    if ext == ".svg":
        return check_svg(path, size)
    if ext == ".png":
        return check_png(path, size)
    if ext in (".eps", ".ps"):
        return check_ps(path, size, ext == ".eps")
    return []
