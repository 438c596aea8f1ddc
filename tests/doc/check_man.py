#!/usr/bin/env python3
"""The manual pages format with no warning from man (or groff) and name
every option the program's --help lists.

usage: check_man.py MAN_DIR BIN_DIR
"""
import os
import re
import shutil
import subprocess
import sys


def warnings(page):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    if shutil.which("man"):
        cmd = ["man", "--warnings", "-E", "UTF-8", "-l", page]
    else:
        cmd = ["groff", "-ww", "-man", "-z", page]
    run = subprocess.run(cmd, capture_output=True, env=env, timeout=60)
    return run.returncode, run.stderr.decode(), run.stdout.decode()


def main():
    mandir, bindir = sys.argv[1], sys.argv[2]
    ok = True
    for prog in ("kzat", "eqmatch", "surfgen"):
        page = os.path.join(mandir, prog + ".1")
        status, err, text = warnings(page)
        if status or err:
            print(f"{page}: status {status}\n{err}")
            ok = False
            continue
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"):
            if not re.search(rf"^{section}$", text, re.M):
                print(f"{page}: no {section} section")
                ok = False
        # Every long option that --help shows is described on the page.
        run = subprocess.run([os.path.join(bindir, prog), "--help"], capture_output=True,
                             stdin=subprocess.DEVNULL, timeout=60)
        if run.returncode == 0:
            for opt in sorted(set(re.findall(r"--[a-z][a-z-]*", run.stdout.decode()))):
                if opt not in text.replace("\u2010", "-"):
                    print(f"{page}: {prog} --help lists {opt}, the page does not")
                    ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
