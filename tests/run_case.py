#!/usr/bin/env python3
"""Runs one end-to-end case and compares what it produces, byte for byte.

A case is a folder:
  cmd      the command line: a program of the suite and its arguments (or an
           absolute path such as /bin/sh; $ZAT_BIN then names the programs' folder)
  stdin    optional: standard input (otherwise /dev/null)
  env      optional: NAME=value lines added to the environment
  stdout   optional: the exact standard output
  stderr   optional: the exact standard error
  status   optional: the exit status (default 0)
  expect/  optional: files the run must leave, each compared byte for byte;
           a companion NAME.hp.txt beside NAME.hp is the readable listing of
           the NAME.hp the run leaves (tests/hpgl_listing.py, which also
           writes it: hpgl_listing.py -w expect/NAME.hp)
  pictures optional: "NAME WIDTH HEIGHT [DPI]" lines: pictures the run must
           leave, with their page size in cm (and a PNG's resolution)
  looks    optional: lines of checks on how the pictures look once drawn by
           their readers (pixels, ink, two pictures alike: tests/pictures.py looks)
Everything else in the folder is copied into a fresh working folder first.
Every HPGL file the run leaves (*.hp) must also be read by hp2xx without
complaint, when hp2xx is installed, and every PDF, SVG, PNG, EPS and PS
picture must open in real readers (tests/pictures.py).

usage: run_case.py CASE_DIR BIN_DIR
"""
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hpgl_listing
import pictures

CONTROL = {"cmd", "stdin", "env", "stdout", "stderr", "status", "expect", "pictures", "looks"}


def show(data):
    return data.decode("latin-1").replace("\x1b", "<ESC>").splitlines(keepends=True)


def compare(label, want, got):
    if want == got:
        return True
    sys.stdout.write(f"--- {label} differs (expected, then actual) ---\n")
    sys.stdout.writelines(difflib.unified_diff(show(want), show(got), "expected", "actual"))
    sys.stdout.write("\n")
    return False


def hp2xx_check(path):
    """hp2xx must read the file with no ignored command and no unexpected event."""
    exe = shutil.which("hp2xx")
    if not exe:
        return True
    fd, out = tempfile.mkstemp(suffix=".eps")
    os.close(fd)
    run = subprocess.run([exe, "-m", "eps", "-f", out, path], capture_output=True, timeout=60)
    os.unlink(out)
    text = (run.stdout + run.stderr).decode("latin-1")
    ignored = re.search(r"HPGL command\(s\) ignored:\s*(\d+)", text)
    unexpected = re.search(r"Unexpected event\(s\):\s*(\d+)", text)
    if (run.returncode != 0 or not ignored or not unexpected
            or int(ignored.group(1)) or int(unexpected.group(1))):
        sys.stdout.write(f"--- hp2xx does not accept {os.path.basename(path)} ---\n{text}\n")
        return False
    return True


def main():
    case, bindir = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="zatcase.")
    ok = False
    try:
        for name in os.listdir(case):
            if name in CONTROL:
                continue
            src = os.path.join(case, name)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(work, name))
            else:
                shutil.copy(src, work)
        with open(os.path.join(case, "cmd")) as f:
            argv = shlex.split(f.read().strip())
        argv[0] = os.path.join(bindir, argv[0])
        env = dict(os.environ)
        env["ZAT_BIN"] = os.path.abspath(bindir)  # for cases whose cmd is a shell script
        for var in [v for v in env if v.startswith("HPGL_")]:
            del env[var]
        env_file = os.path.join(case, "env")
        if os.path.exists(env_file):
            with open(env_file) as f:
                for line in f:
                    line = line.rstrip("\n")
                    if "=" in line:
                        k, v = line.split("=", 1)
                        env[k] = v
        stdin_file = os.path.join(case, "stdin")
        stdin = open(stdin_file, "rb") if os.path.exists(stdin_file) else subprocess.DEVNULL
        run = subprocess.run(argv, cwd=work, stdin=stdin, capture_output=True, env=env, timeout=300)
        ok = True
        status_file = os.path.join(case, "status")
        want_status = int(open(status_file).read().strip()) if os.path.exists(status_file) else 0
        if run.returncode != want_status:
            sys.stdout.write(f"--- exit status {run.returncode}, expected {want_status} ---\n")
            ok = False
        for stream, got in (("stdout", run.stdout), ("stderr", run.stderr)):
            path = os.path.join(case, stream)
            if os.path.exists(path):
                ok &= compare(stream, open(path, "rb").read(), got)
        if b"Sanitizer" in run.stderr or b"runtime error:" in run.stderr:
            sys.stdout.write("--- sanitizer report ---\n" + run.stderr.decode("latin-1"))
            ok = False
        expect = os.path.join(case, "expect")
        if os.path.isdir(expect):
            for root, _, files in os.walk(expect):
                for name in sorted(files):
                    want_path = os.path.join(root, name)
                    rel = os.path.relpath(want_path, expect)
                    got_path = os.path.join(work, rel)
                    companion = rel.lower().endswith(".hp.txt")
                    if companion:
                        got_path = got_path[:-len(".txt")]
                    if not os.path.exists(got_path):
                        sys.stdout.write(f"--- {os.path.relpath(got_path, work)} was not written ---\n")
                        ok = False
                        continue
                    if companion:
                        got = hpgl_listing.listing_of_file(got_path).encode("latin-1")
                    else:
                        got = open(got_path, "rb").read()
                    ok &= compare(rel, open(want_path, "rb").read(), got)
        sizes = {}
        pictures_file = os.path.join(case, "pictures")
        if os.path.exists(pictures_file):
            for line in open(pictures_file):
                f = line.split()
                if f:
                    sizes[f[0]] = (float(f[1]), float(f[2]), float(f[3]) if len(f) > 3 else 150)
                    if not os.path.exists(os.path.join(work, f[0])):
                        sys.stdout.write(f"--- {f[0]} was not written ---\n")
                        ok = False
        for root, _, files in os.walk(work):
            for name in files:
                path = os.path.join(root, name)
                if name.lower().endswith(".hp"):
                    ok &= hp2xx_check(path)
                made = not os.path.exists(os.path.join(case, os.path.relpath(path, work)))
                if name.lower().endswith(pictures.EXTENSIONS) and made:
                    problems = pictures.check(path, sizes.get(os.path.relpath(path, work)))
                    for p in problems:
                        sys.stdout.write(f"--- {name}: {p} ---\n")
                    ok &= not problems
        looks_file = os.path.join(case, "looks")
        if os.path.exists(looks_file):
            for line in open(looks_file):
                if line.strip() and not line.startswith("#"):
                    for p in pictures.looks(line, work):
                        sys.stdout.write(f"--- {p} ---\n")
                        ok = False
        if not ok:
            sys.stdout.write(f"(working folder kept: {work})\n")
            sys.exit(1)
    finally:
        if ok:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
