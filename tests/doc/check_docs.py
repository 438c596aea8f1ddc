#!/usr/bin/env python3
"""The documents say what kzat does.

Every ```zat example of doc/language.md runs through kzat (after "size 10
10" when it opens no page of its own) with no message, exit status 0 and a
picture; the gallery page shows every gallery script exactly as it is, with
its picture; and the reference names every verb of kzat's verb list.

usage: check_docs.py SOURCE_DIR BIN_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

from check_editors import verb_names

EPS = """%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 100 80
newpath 0 0 moveto 100 80 lineto stroke
showpage
"""


def examples(text):
    return re.findall(r"^```zat\n(.*?)^```$", text, re.S | re.M)


def run_examples(source, kzat, blocks):
    errors = []
    work = tempfile.mkdtemp(prefix="zatdoc.")
    try:
        for data in glob.glob(os.path.join(source, "examples", "*.dat")) + \
                glob.glob(os.path.join(source, "examples", "gallery", "*.dat")) + \
                glob.glob(os.path.join(source, "examples", "gallery", "*.csv")):
            shutil.copy(data, work)
        # The files the examples of INCLUDE, BIGFILE and POSTSCRIPT read.
        for name, text in (("figure.eps", EPS), ("shapes.zat", "amove 2 2\ncircle 1\n"),
                           ("points.zat", "amove 5 5\nmarker star\n")):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        for i, block in enumerate(blocks, 1):
            first = next((l.split() for l in block.splitlines() if l.split() and not l.lstrip().startswith("!")), [""])
            script = block if first[0].lower() == "size" else "size 10 10\n" + block
            name = f"example{i}"
            with open(os.path.join(work, name + ".zat"), "w") as f:
                f.write(script)
            run = subprocess.run([kzat, name + ".zat"], cwd=work, capture_output=True,
                                 stdin=subprocess.DEVNULL, timeout=60)
            want = f"\n Writing output to file ({name}.hp) \n".encode()
            picture = os.path.join(work, name + ".hp")
            if run.returncode or run.stdout != want or run.stderr or not os.path.exists(picture):
                errors.append(f"example {i} of doc/language.md:\n{block}--- kzat said (status {run.returncode}):\n"
                              + (run.stdout + run.stderr).decode("latin-1"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return errors


def check_gallery(source):
    errors = []
    page = open(os.path.join(source, "doc", "gallery.md")).read()
    # A fenced block reads right both as the file and as the page a Markdown
    # reader makes of it; a script in <pre> needs its < > & escaped, and then
    # reads wrong as the file (join src -&gt; comp).
    shown = re.findall(r"^```zat\n(.*?)^```$", page, re.S | re.M)
    if "<pre>" in page:
        errors.append("doc/gallery.md shows a script in <pre>: write it in a ```zat block")
    for script in sorted(glob.glob(os.path.join(source, "examples", "gallery", "*.zat"))):
        name = os.path.basename(script)[:-4]
        text = open(script).read()
        if text not in shown:
            errors.append(f"doc/gallery.md does not show examples/gallery/{name}.zat as it is")
        if f'src="gallery/{name}.png"' not in page:
            errors.append(f"doc/gallery.md does not show gallery/{name}.png")
        if not os.path.exists(os.path.join(source, "doc", "gallery", name + ".png")):
            errors.append(f"doc/gallery/{name}.png is missing (doc/make_pictures.sh makes it)")
    return errors


def main():
    source, bindir = sys.argv[1], sys.argv[2]
    text = open(os.path.join(source, "doc", "language.md")).read()
    blocks = examples(text)
    errors = [] if blocks else ["doc/language.md has no zat example"]
    errors += run_examples(source, os.path.join(bindir, "kzat"), blocks)
    errors += check_gallery(source)
    for verb in (v for v in verb_names(source) if re.fullmatch("[A-Z]+", v)):
        if f"`{verb}`" not in text and f"`{verb} " not in text:
            errors.append(f"doc/language.md does not describe {verb}")
    for e in errors:
        print(e)
    print(f"{len(blocks)} examples")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
