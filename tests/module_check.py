#!/usr/bin/env python3
"""The picture modules: kzat loads zatcairo.so from its own folder only when a
picture format is chosen, and a module it cannot load ends the run with
status 1 and a message naming the file and the reason. zatcairo.so opens
zateps.so (Ghostscript, poppler) only for a POSTSCRIPT command; without it the
picture is drawn without the EPS file, with a message and status 1. The
preview server (cpp-httplib, OpenSSL) is zatserve.so, which only --serve
loads.

A copy of kzat in a scratch folder (with links to the build's font/ and exe/)
is run without the module, with a file that is no module, and with the
build's module; LD_DEBUG=files shows which files the run loads.

usage: module_check.py BIN_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = "size 5 4\namove 1 1\naline 4 3\n"
EPS_SCRIPT = SCRIPT + "postscript box.eps 1 1\n"
EPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n0 0 10 10 rectfill\n"


def fail(text):
    sys.stdout.write(text + "\n")
    return 1


def kzat(root, *args, env=None):
    return subprocess.run([os.path.join(root, "kzat"), *args], cwd=root, capture_output=True,
                          stdin=subprocess.DEVNULL, env=dict(os.environ, **(env or {})), timeout=120)


def main():
    bindir = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as root:
        shutil.copy2(os.path.join(bindir, "kzat"), root)
        for folder in ("font", "exe"):
            os.symlink(os.path.join(bindir, folder), os.path.join(root, folder))
        with open(os.path.join(root, "a.zat"), "w") as f:
            f.write(SCRIPT)
        module = os.path.join(root, "zatcairo.so")

        # Without the module the plotter draws as ever, loading neither the
        # server nor its libraries; a picture cannot be drawn.
        got = kzat(root, "a.zat", env={"LD_DEBUG": "files"})
        loaded = got.stderr.decode()
        if got.returncode or not os.path.getsize(os.path.join(root, "a.hp")):
            return fail(f"the plotter run without the module: status {got.returncode}\n{loaded}")
        if "zatserve.so" in loaded or "libssl" in loaded or "httplib" in loaded:
            return fail("the plotter run loaded the preview server or its libraries")
        got = kzat(root, "--serve", "a.zat")
        want = (f"kzat: cannot load the preview server from {os.path.join(root, 'zatserve.so')}: "
                "cannot open shared object file: No such file or directory\n")
        if got.returncode != 1 or got.stderr.decode() != want:
            return fail(f"kzat --serve without its module: status {got.returncode}\n{got.stderr.decode()}")
        for args in (["-o", "a.pdf", "a.zat"], ["--device=svg", "a.zat"]):
            got = kzat(root, *args)
            want = (f"kzat: cannot load the picture devices from {module}: "
                    "cannot open shared object file: No such file or directory\n")
            if got.returncode != 1 or got.stderr.decode() != want:
                return fail(f"kzat {' '.join(args)} without the module: status {got.returncode}\n"
                            f"{got.stderr.decode()}")
        if os.path.exists(os.path.join(root, "a.pdf")) or os.path.exists(os.path.join(root, "a.svg")):
            return fail("a picture was written without the module")

        # A file that is no shared object: its name and the loader's reason.
        with open(module, "w") as f:
            f.write("not a module\n")
        got = kzat(root, "-o", "a.png", "a.zat")
        err = got.stderr.decode()
        prefix = f"kzat: cannot load the picture devices from {module}: "
        if got.returncode != 1 or not err.startswith(prefix) or len(err) <= len(prefix) + 1:
            return fail(f"kzat with a broken module: status {got.returncode}\n{err}")

        # The build's module beside the copy draws; only the picture run loads
        # it, and not the EPS module or Ghostscript.
        shutil.copy2(os.path.join(bindir, "zatcairo.so"), module)
        got = kzat(root, "a.zat", env={"LD_DEBUG": "files"})
        if got.returncode or "zatcairo.so" in got.stderr.decode():
            return fail(f"the plotter run loaded the module (status {got.returncode})")
        got = kzat(root, "-o", "a.pdf", "a.zat", env={"LD_DEBUG": "files"})
        loaded = got.stderr.decode()
        if got.returncode or "zatcairo.so" not in loaded:
            return fail(f"the PDF run did not load the module: status {got.returncode}")
        if "zateps.so" in loaded or "libgs.so" in loaded:
            return fail("the PDF run without an EPS file loaded the EPS module or Ghostscript")
        with open(os.path.join(root, "a.pdf"), "rb") as f:
            if not f.read().startswith(b"%PDF-"):
                return fail("the PDF run wrote no PDF")

        # A POSTSCRIPT command without the EPS module: the rest is drawn, the
        # reason said once, status 1.
        with open(os.path.join(root, "box.eps"), "w") as f:
            f.write(EPS)
        with open(os.path.join(root, "e.zat"), "w") as f:
            f.write(EPS_SCRIPT + "amove 3 1\npostscript box.eps 1 1\n")
        eps_module = os.path.join(root, "zateps.so")
        for ext in ("png", "eps"):
            got = kzat(root, "-o", "e." + ext, "e.zat")
            want = (f"kzat: cannot place EPS files: cannot load {eps_module}: "
                    "cannot open shared object file: No such file or directory\n")
            if got.returncode != 1 or got.stderr.decode() != want:
                return fail(f"an EPS file in .{ext} without the EPS module: status {got.returncode}\n"
                            f"{got.stderr.decode()}")
            if not os.path.getsize(os.path.join(root, "e." + ext)):
                return fail(f"no .{ext} picture written without the EPS module")

        # With it the file is placed, and the module is loaded.
        shutil.copy2(os.path.join(bindir, "zateps.so"), eps_module)
        got = kzat(root, "-o", "e.png", "e.zat", env={"LD_DEBUG": "files"})
        if got.returncode or "zateps.so" not in got.stderr.decode() or b"EPS" in got.stdout:
            return fail(f"the EPS file was not placed with the EPS module: status {got.returncode}\n"
                        f"{got.stdout.decode()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
