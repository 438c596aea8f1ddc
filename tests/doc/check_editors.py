#!/usr/bin/env python3
"""The editor files cover the language: the TextMate grammar is valid JSON
whose patterns all compile, and both it and the Vim syntax name every verb
of kzat's verb list and every SET item of its name table (read from the
sources, so a new verb must be added to the editors too). With vim
installed, the Vim syntax is also run on a sample and the groups it gives
are checked, and (given kzat's folder) :make on a faulty script fills the
quickfix list with its messages at their files and lines.

usage: check_editors.py SOURCE_DIR [BIN_DIR]
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def table(path, name):
    """The names of a constexpr table 'name{{ ... }};' in a source file."""
    text = open(path).read()
    start = text.index(name + "{{")
    return re.findall(r'\{"([^"]+)",', text[start:text.index("}};", start)])


def verb_names(source):
    """The names of kzat's verb list (kzat/compiler/verbs.h), further names included."""
    text = open(os.path.join(source, "kzat/compiler/verbs.h")).read()
    return re.findall(r'\b[XS]\(\w+,[^"\n]*"([^"]+)"', text)


def alternatives(pattern):
    """Words of every (A|B|C) group of a regular expression, upper-cased."""
    words = set()
    for group in re.findall(r"\(([A-Za-z0-9_|\\]+)\)", pattern):
        words.update(w.strip("\\").upper() for w in re.split(r"\\?\|", group) if w.strip("\\"))
    return words


def walk(node):
    if isinstance(node, dict):
        for key, value in node.items():
            if key in ("match", "begin", "end"):
                yield value
            yield from walk(value)
    elif isinstance(node, list):
        for item in node:
            yield from walk(item)


SAMPLE = """size 10 10
  ALINE 1 2 arrow end ! a comment
set hei 0.3 color red
text E = mc^2 \\alpha
begin graph
  xaxis min 0 log
  d1 line color blue
end graph
write "x!y"
begin text width 5
  a \\bf bold
end text
"""
# line, column, the innermost group there
PROBES = [(1, 1, "zatVerb"), (2, 3, "zatVerb"), (2, 13, "zatOption"), (2, 23, "zatComment"),
          (3, 5, "zatSetItem"), (3, 19, "zatColor"), (4, 1, "zatVerb"), (4, 6, "zatTextLine"),
          (4, 12, "zatMarkupOp"), (4, 15, "zatMarkup"), (5, 1, "zatBlock"), (6, 3, "zatGraphWord"),
          (6, 13, "zatNumber"), (7, 3, "zatDataSet"), (7, 17, "zatColor"), (9, 8, "zatString"),
          (11, 5, "zatMarkup")]


def vim_probe(source):
    vim = shutil.which("vim")
    if not vim:
        return []
    work = tempfile.mkdtemp(prefix="zatvim.")
    try:
        sample = os.path.join(work, "sample.zat")
        out = os.path.join(work, "out")
        with open(sample, "w") as f:
            f.write(SAMPLE)
        probes = ",".join(f"[{l},{c}]" for l, c, _ in PROBES)
        script = os.path.join(work, "probe.vim")
        with open(script, "w") as f:
            f.write(f"let out = [&filetype]\nfor [l, c] in [{probes}]\n"
                    "  call add(out, synIDattr(synID(l, c, 0), 'name'))\nendfor\n"
                    f"call writefile(out, '{out}')\nqa!\n")
        subprocess.run([vim, "-Nu", "NONE", "-i", "NONE", "-es", "--cmd",
                        "set rtp^=" + os.path.join(source, "editors", "vim"), "-c", "filetype on",
                        "-c", "syntax on", "-c", "e " + sample, "-c", "source " + script],
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if not os.path.exists(out):
            return ["vim wrote no result"]
        got = open(out).read().splitlines()
        errors = [] if got[0] == "zat" else [f"vim gives *.zat the file type {got[0]!r}"]
        for (line, col, want), have in zip(PROBES, got[1:]):
            if have != want:
                errors.append(f"vim: line {line} column {col} is {have!r}, not {want!r}")
        return errors
    finally:
        shutil.rmtree(work, ignore_errors=True)


FAULTY = "size 10 10\ninclude part.zat\nfor i = 1 to 3\n  amove 1.2.3 i\n"
PART = "frobnicate 2\n"
# file, line, message of each quickfix entry
QUICKFIX = [("part.zat", 1, "Unrecognized command verb {FROBNICATE}   0 "),
            ("faulty.zat", 4, "Not a number {1.2.3}, read as 1.2 "),
            ("faulty.zat", 3, "FOR at line 4 has no NEXT")]


def vim_make(source, bindir):
    """:make with the ftplugin's compiler (kzat --check --messages=gnu)."""
    vim = shutil.which("vim")
    if not vim or not bindir:
        return []
    work = tempfile.mkdtemp(prefix="zatvim.")
    try:
        with open(os.path.join(work, "faulty.zat"), "w") as f:
            f.write(FAULTY)
        with open(os.path.join(work, "part.zat"), "w") as f:
            f.write(PART)
        out = os.path.join(work, "out")
        script = os.path.join(work, "make.vim")
        with open(script, "w") as f:
            f.write("silent make\nlet out = []\nfor e in getqflist()\n  if e.valid\n"
                    "    call add(out, bufname(e.bufnr) . '|' . e.lnum . '|' . e.text)\n  endif\nendfor\n"
                    f"call writefile(out, '{out}')\nqa!\n")
        env = dict(os.environ, PATH=os.path.abspath(bindir) + os.pathsep + os.environ.get("PATH", ""))
        subprocess.run([vim, "-Nu", "NONE", "-i", "NONE", "-es", "--cmd",
                        "set rtp^=" + os.path.join(os.path.abspath(source), "editors", "vim"),
                        "-c", "filetype plugin on",
                        "-c", "e faulty.zat", "-c", "source " + script],
                       cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if not os.path.exists(out):
            return ["vim :make wrote no result"]
        got = [tuple(l.split("|", 2)) for l in open(out).read().splitlines()]
        want = [(f, str(l), m) for f, l, m in QUICKFIX]
        return [] if got == want else [f"vim :make gives the quickfix list {got}, not {want}"]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    source = sys.argv[1]
    bindir = sys.argv[2] if len(sys.argv) > 2 else None
    verbs = {v for v in verb_names(source) if v.isalpha() and v.isupper()}  # "!" and "Assignment" are no script words
    setitems = set(table(os.path.join(source, "kzat/compiler/names.cpp"), "set"))
    errors = []

    with open(os.path.join(source, "editors/zat.tmLanguage.json")) as f:
        grammar = json.load(f)
    if grammar.get("scopeName") != "source.zat" or "zat" not in grammar.get("fileTypes", []):
        errors.append("the grammar does not claim source.zat for .zat files")
    for pattern in walk(grammar["repository"]):
        try:
            re.compile(pattern)
        except re.error as e:
            errors.append(f"grammar pattern {pattern!r}: {e}")
    repo = grammar["repository"]
    tm_verbs = alternatives(repo["verb"]["match"]) | alternatives(repo["text-line"]["begin"]) \
        | alternatives(repo["set-line"]["begin"])
    tm_set = set()
    for p in repo["set-line"]["patterns"]:
        if "set-item" in p.get("name", ""):
            tm_set = alternatives(p["match"])
    for v in sorted(verbs - tm_verbs):
        errors.append(f"the grammar lacks the verb {v}")
    for s in sorted(setitems - tm_set):
        errors.append(f"the grammar lacks the SET item {s}")

    vim = open(os.path.join(source, "editors/vim/syntax/zat.vim")).read()
    vim_verbs, vim_set = set(), set()
    for line in vim.splitlines():
        if line.startswith("syn match   zatVerb") or "matchgroup=zatVerb" in line:
            vim_verbs |= alternatives(line)
        if line.startswith("syn keyword zatSetItem"):
            vim_set |= {w.upper() for w in line.split()[3:]}
    for v in sorted(verbs - vim_verbs):
        errors.append(f"the Vim syntax lacks the verb {v}")
    for s in sorted(setitems - vim_set):
        errors.append(f"the Vim syntax lacks the SET item {s}")
    errors += vim_probe(source)
    errors += vim_make(source, bindir)

    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
