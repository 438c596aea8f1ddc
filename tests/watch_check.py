#!/usr/bin/env python3
"""kzat --watch runs the script again when it or a file it includes is saved,
keeps the last good picture when a run fails, and ends when the script is
deleted; a re-run in the watching process writes the bytes a run of its own
writes, after a run the fatal path ended too; a fault starts the watch again.

usage: watch_check.py BIN_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time


class Lines:
    """The lines a process prints, read as they come."""

    def __init__(self, stream):
        self.lines, self.cv = [], threading.Condition()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            with self.cv:
                self.lines.append(line.rstrip("\n"))
                self.cv.notify_all()

    def wait_for(self, text, count, timeout=10):
        """Waits until count lines containing text have been printed."""
        end = time.time() + timeout
        with self.cv:
            while sum(text in l for l in self.lines) < count:
                left = end - time.time()
                if left <= 0:
                    raise AssertionError(f"no {count}x {text!r} in:\n" + "\n".join(self.lines))
                self.cv.wait(left)


def save(path, text):
    # As editors do: a new file renamed over the old.
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main():
    kzat = os.path.join(sys.argv[1], "kzat")
    with tempfile.TemporaryDirectory() as d:
        script, inc, pic = (os.path.join(d, n) for n in ("s.zat", "inc.zat", "s.svg"))
        save(script, "SIZE 10 10\nAMOVE 1 1\nINCLUDE inc.zat\n")
        save(inc, "ALINE 5 5\n")
        p = subprocess.Popen([kzat, "--watch", "s.zat", "-o", "s.svg"], cwd=d, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        out = Lines(p.stdout)
        try:
            out.wait_for("updated s.svg in ", 1)
            first = open(pic).read()
            save(inc, "ALINE 5 5\nALINE 9 1\n")  # an included file saved
            out.wait_for("updated s.svg in ", 2)
            second = open(pic).read()
            assert second != first, "the included file's change is not in the picture"
            save(script, "SIZE 10 10\nAMOVE 1 1\nINCLUDE inc.zat\nNOSUCHVERB\n")
            out.wait_for("s.svg keeps the last good picture", 1)
            out.wait_for("NOSUCHVERB", 1)
            assert open(pic).read() == second, "a failed run changed the picture"
            os.remove(script)
            out.wait_for("s.zat was deleted; watching ends", 1)
            assert p.wait(timeout=10) == 0
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
                raise AssertionError("kzat --watch did not end")
    # A data file the graph read: its save runs again, and when it goes the
    # run says so and keeps the picture.
    with tempfile.TemporaryDirectory() as d:
        save(os.path.join(d, "g.zat"), "SIZE 10 10\nBEGIN GRAPH\n  DATA pts.dat D1=C1,C2\n  D1 LINE\nEND GRAPH\n")
        save(os.path.join(d, "pts.dat"), "1 1\n2 4\n3 9\n")
        p = subprocess.Popen([kzat, "--watch", "g.zat", "-o", "g.svg"], cwd=d, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        out = Lines(p.stdout)
        try:
            out.wait_for("updated g.svg in ", 1)
            first = open(os.path.join(d, "g.svg")).read()
            save(os.path.join(d, "pts.dat"), "1 1\n2 4\n3 2\n")
            out.wait_for("updated g.svg in ", 2)
            assert open(os.path.join(d, "g.svg")).read() != first, "the data file's change is not in the picture"
            os.remove(os.path.join(d, "pts.dat"))
            out.wait_for("Unable to open data file {PTS.DAT}", 1)
        finally:
            p.send_signal(2)
            assert p.wait(timeout=10) == 0
    # A fault ends the process, not the watch: it starts again and runs at
    # the next save. Ctrl-C ends it, with the run it interrupts.
    with tempfile.TemporaryDirectory() as d:
        save(os.path.join(d, "s.zat"), "SIZE 10 10\nAMOVE 1 1\nALINE 5 5\n")
        p = subprocess.Popen([kzat, "--watch", "s.zat", "-o", "s.pdf"], cwd=d, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        out = Lines(p.stdout)
        out.wait_for("updated s.pdf in ", 1)
        p.send_signal(signal.SIGSEGV)
        out.wait_for("the run crashed; s.pdf keeps the last good picture", 1)
        save(os.path.join(d, "s.zat"), "SIZE 10 10\nAMOVE 1 1\nALINE 5 6\n")
        out.wait_for("updated s.pdf in ", 2)
        p.send_signal(signal.SIGINT)
        assert p.wait(timeout=10) == 0
    # A re-run in the watching process writes the bytes a run of its own
    # writes: the SVG's surface numbers, which cairo counts over the whole
    # process, the PNG's strokes, which the device's counts from the run
    # before would cut elsewhere, and a graph after a run that the fatal path
    # ended in the middle of one (a title whose macro never ends), and a
    # script after one that set a variable the next one reads unset.
    gallery = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "gallery")
    runaway = "size 10 10\ntextdef \\def\\again{x\\again}\nbegin graph\n  title \"\\again\"\n" \
              "  let d1 = x from 0 to 1 step 0.5\n  d1 line\nend graph\n"
    variables = "size 10 10\nxx = 3\nsub shift y\n  rline y 0\nend sub\namove 1 1\n@shift 2\n"
    # (script, format, the script the watch starts on and what it prints, the script's text)
    for name, fmt, before, text in [("contours.zat", "svg", None, None), ("surface3d.zat", "png", None, None),
                                    ("function.zat", "svg", (runaway, "Loop in text macros"), None),
                                    ("vars.zat", "svg", (variables, "updated"), "size 10 10\namove 1 1\naline xx+1 5\n")]:
        with tempfile.TemporaryDirectory() as d:
            for f in os.listdir(gallery):
                shutil.copy(os.path.join(gallery, f), d)
            script = os.path.join(d, name)
            if text:
                save(script, text)
            text = open(script).read()
            subprocess.run([kzat, "-o", "alone." + fmt, name], cwd=d, capture_output=True, check=True)
            if before:
                save(script, before[0])
            p = subprocess.Popen([kzat, "--watch", name, "-o", "w." + fmt], cwd=d, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            out = Lines(p.stdout)
            try:
                out.wait_for(f"updated w.{fmt} in ", 1)
                if before:
                    out.wait_for(before[1], 1)
                save(script, text)
                out.wait_for(f"updated w.{fmt} in ", 2)
                with open(os.path.join(d, "alone." + fmt), "rb") as a, open(os.path.join(d, "w." + fmt), "rb") as w:
                    assert a.read() == w.read(), f"the re-run of {name} to {fmt} differs from a run of its own"
            finally:
                p.send_signal(2)
                assert p.wait(timeout=10) == 0
    print("watch: 4 passed, 0 failed")


if __name__ == "__main__":
    main()
