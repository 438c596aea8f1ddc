#!/usr/bin/env python3
"""cpack -G DEB builds zat_VERSION_ARCH.deb with its dependencies declared;
unpacked into a scratch root with dpkg -x, its kzat draws an example exactly
as the build's kzat does, and its manual pages and start-up files are there.
Needs no network and no installation on the machine itself.

usage: check_deb.py BUILD_DIR SOURCE_DIR
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=600, **kw)


def fail(text):
    print(text)
    return 1


def main():
    build, source = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="zatdeb.")
    try:
        made = run(["cpack", "-G", "DEB", "-B", work, "--config",
                    os.path.join(build, "CPackConfig.cmake")])
        debs = glob.glob(os.path.join(work, "zat_*_*.deb"))
        if made.returncode or len(debs) != 1:
            return fail("cpack failed:\n" + made.stdout.decode() + made.stderr.decode())
        deb = debs[0]
        fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"]).stdout.decode()
        arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
        version = dict(l.split(": ", 1) for l in fields.splitlines())["Version"]
        if os.path.basename(deb) != f"zat_{version}_{arch}.deb":
            return fail(f"package named {os.path.basename(deb)}, not zat_{version}_{arch}.deb")
        # libcairo2 comes from the picture module, which kzat itself does not
        # link; libgs10 from the EPS module.
        for lib in ("libc6", "libstdc++6", "libcairo2", "libgs10"):
            if lib not in fields:
                return fail(f"Depends does not name {lib}:\n{fields}")

        root = os.path.join(work, "root")
        if run(["dpkg", "-x", deb, root]).returncode:
            return fail("dpkg -x failed")
        usr = os.path.join(root, "usr")
        for path in ("bin/kzat", "bin/eqmatch", "bin/surfgen", "lib/zat/font/font.dat",
                     "lib/zat/exe/inittex.ini", "lib/zat/zatcairo.so", "lib/zat/zateps.so",
                     "lib/zat/zatserve.so",
                     "share/man/man1/kzat.1.gz",
                     "share/man/man1/eqmatch.1.gz", "share/man/man1/surfgen.1.gz",
                     "share/doc/zat/language.md", "share/doc/zat/gallery.md",
                     "share/vim/vimfiles/syntax/zat.vim", "share/zat/zat.tmLanguage.json"):
            if not os.path.exists(os.path.join(usr, path)):
                return fail(f"the package has no /usr/{path}")

        # The installed kzat, reached through its link in bin/, finds its
        # fonts and start-up files in lib/zat and draws the example as the
        # build's kzat does.
        pictures = []
        for kzat in (os.path.join(usr, "bin", "kzat"), os.path.join(build, "bin", "kzat")):
            folder = tempfile.mkdtemp(dir=work)
            shutil.copy(os.path.join(source, "examples", "graph.zat"), folder)
            shutil.copy(os.path.join(source, "examples", "growth.dat"), folder)
            got = run([kzat, "graph.zat"], cwd=folder, stdin=subprocess.DEVNULL)
            if got.returncode or got.stderr:
                return fail(f"{kzat} graph.zat: status {got.returncode}\n{got.stdout.decode()}{got.stderr.decode()}")
            with open(os.path.join(folder, "graph.hp"), "rb") as f:
                pictures.append(f.read())
        if pictures[0] != pictures[1] or len(pictures[0]) < 1000:
            return fail("the installed kzat draws the example differently")
        # Its picture modules, beside it in lib/zat, draw the example as a PDF
        # with an EPS file placed on it.
        with open(os.path.join(folder, "box.eps"), "w") as f:
            f.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n0 0 10 10 rectfill\n")
        with open(os.path.join(folder, "graph.zat"), "a") as f:
            f.write("amove 1 1\npostscript box.eps 1 1\n")
        got = run([os.path.join(usr, "bin", "kzat"), "-o", "graph.pdf", "graph.zat"], cwd=folder,
                  stdin=subprocess.DEVNULL)
        if got.returncode or got.stderr or b"EPS" in got.stdout:
            return fail(f"the installed kzat -o graph.pdf: status {got.returncode}\n{got.stdout.decode()}"
                        f"{got.stderr.decode()}")
        with open(os.path.join(folder, "graph.pdf"), "rb") as f:
            if not f.read().startswith(b"%PDF-"):
                return fail("the installed kzat wrote no PDF")
        # The packed manual pages read as they do in the source tree.
        page = run(["man", "--warnings", "-l", os.path.join(usr, "share/man/man1/kzat.1.gz")],
                   env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
        if page.returncode or page.stderr or b"kzat" not in page.stdout:
            return fail("man cannot read the packed kzat.1.gz:\n" + page.stderr.decode())
        for prog in ("eqmatch", "surfgen"):
            if not os.access(os.path.join(usr, "bin", prog), os.X_OK):
                return fail(f"/usr/bin/{prog} is not executable")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
