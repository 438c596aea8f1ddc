#!/usr/bin/env python3
"""The benchmarks' runner: failed runs are errors, figures are the child's."""
import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import benchrun as br  # noqa: E402

PY = sys.executable


def py(code):
    return [PY, "-c", code]


class Runs(unittest.TestCase):
    def test_a_failed_run_is_an_error_that_says_why(self):
        cases = [
            (br.Side("s", py("import sys; sys.stderr.write('bad data'); sys.exit(3)")), "exit status 3"),
            (br.Side("s", py("import os, signal; os.kill(os.getpid(), signal.SIGKILL)")), "killed by signal 9"),
            (br.Side("s", ["/nonexistent/prog"]), "cannot run it"),
            (br.Side("s", py("import sys; sys.stderr.write('warning: x')"), quiet=True), "wrote to stderr"),
            (br.Side("s", py("print(1)"), status=2), "exit status 0, expected 2"),
            (br.Side("s", py("print('no')"), check=lambda r: br.number(r"yes (\d+)", r.stdout, "answer")),
             "no answer in the output"),
        ]
        for side, why in cases:
            with self.subTest(why=why):
                with self.assertRaises(br.BenchError) as e:
                    br.interleave([side], runs=5)
                self.assertIn(why, str(e.exception))
        with self.assertRaises(br.BenchError) as e:
            br.interleave([cases[0][0]], runs=5)
        self.assertIn("bad data", str(e.exception))

    def test_a_result_that_changes_between_runs_is_an_error(self):
        counter = [0]

        def check(r):
            counter[0] += 1
            return counter[0] // 3  # the same twice, then not
        with self.assertRaises(br.BenchError) as e:
            br.interleave([br.Side("drift", py("pass"), check=check)], runs=5)
        self.assertIn("run 3 gave 1, run 1 gave 0", str(e.exception))
        counter[0] = 0
        got = br.interleave([br.Side("dated", py("pass"), check=check, steady=False)], runs=5)
        self.assertEqual(got["dated"].result, 6 // 3)  # the memory run, then five timed ones

    def test_sides_take_turns_and_the_medians_are_of_every_run(self):
        order = []
        sides = [br.Side(n, py(f"print({len(n)})"), prepare=lambda n=n: order.append(n),
                         check=lambda r: int(r.stdout)) for n in ("a", "bb")]
        got = br.interleave(sides, runs=5)
        # A round under GNU time for the memory, then five timed rounds.
        self.assertEqual("".join(x[0] for x in order), "abbaabbaabba")
        self.assertEqual([len(got[n].runs) for n in ("a", "bb")], [5, 5])
        self.assertTrue(all(r.max_rss is None for r in got["a"].runs))
        self.assertLess(got["a"].max_rss, 100 << 20)
        self.assertEqual((got["a"].result, got["bb"].result), (1, 2))
        times = sorted(r.seconds for r in got["a"].runs)
        self.assertEqual(got["a"].seconds, times[2])
        with self.assertRaises(ValueError):
            br.interleave(sides, runs=3)

    def test_memory_and_time_are_the_childs_own(self):
        big = br.run(py("import time; b = b'x' * (200 << 20); time.sleep(0.2)"))
        small = br.run(["/bin/true"])
        self.assertGreater(big.max_rss, 200 << 20)
        self.assertLess(small.max_rss, 5 << 20)  # not the Python image it was forked from
        self.assertGreater(big.seconds, 0.2)

    def test_input_and_terminal(self):
        r = br.run(py("import sys; print(sys.stdin.read().upper())"), stdin="abc")
        self.assertEqual(r.stdout, b"ABC\n")
        t = br.run(py("import sys; print(sys.stdin.isatty(), sys.stdout.isatty())"), terminal=True)
        self.assertIn(b"True True", t.stdout)
        with self.assertRaises(br.BenchError):
            br.run(py("import sys; sys.exit(4)"), terminal=True)

    def test_options(self):
        self.assertEqual(br.options(["x", "--runs=7", "y"]), ["x", "y"])
        self.assertEqual(br.RUNS, 7)
        with self.assertRaises(br.BenchError):
            br.options(["--runs=4"])
        br.RUNS = br.MIN_RUNS


class Results(unittest.TestCase):
    def test_close(self):
        self.assertEqual(br.close("r", 2.0, 2.0, 1e-9), 0.0)
        self.assertLess(br.close("r", 1.0, 1.0 + 1e-10, 1e-9), 1e-9)
        for a, b in ((1.0, 1.0 + 1e-8), (0.0, 1e-20), (float("nan"), 1.0)):
            with self.subTest(a=a, b=b), self.assertRaises(br.BenchError):
                br.close("r", a, b, 1e-9)

    def test_same_bytes(self):
        with tempfile.TemporaryDirectory() as tmp:
            paths = [os.path.join(tmp, n) for n in "abc"]
            for p, body in zip(paths, (b"x" * 3000, b"x" * 3000, b"x" * 2999 + b"y")):
                with open(p, "wb") as f:
                    f.write(body)
            br.same_bytes(paths[0], paths[1])
            with self.assertRaises(br.BenchError):
                br.same_bytes(paths[0], paths[2])


def png(w, h):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + b"\xff" * 3 * w for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pdf(w_pt, h_pt):
    objs = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {w_pt} {h_pt}] >>"]
    out, offsets = b"%PDF-1.4\n", []
    for i, o in enumerate(objs, 1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n{o}\nendobj\n".encode()
    xref = len(out)
    out += f"xref\n0 {len(objs) + 1}\n0000000000 65535 f \n".encode()
    out += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
    return out + f"trailer\n<< /Size {len(objs) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()


class Pictures(unittest.TestCase):
    def test_kind_and_size_come_from_the_file(self):
        # 24 x 18 cm: 680.3 x 510.2 pt, 1417 x 1063 pixels at 150 dpi.
        good = [("a.png", png(1417, 1063), "png", 150),
                ("b.pdf", pdf(680.315, 510.236), "pdf", None),
                ("c.svg", b'<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" '
                          b'width="680.315pt" height="510.236pt" viewBox="0 0 680 510">', "svg", None),
                ("d.svg", b'<svg width="907" height="680" viewBox="0 0 907 680">', "svg", None)]
        bad = [("e.png", png(1417, 1000), "png", 150, "1417 x 1000 pixels"),
               ("f.pdf", pdf(595, 842), "pdf", None, "595.0 x 842.0 pt"),
               ("g.png", pdf(680.315, 510.236), "png", 150, "a pdf file, expected png"),
               ("h.svg", b"<html>no picture</html>", "svg", None, "not a PNG, PDF or SVG"),
               ("i.pdf", b"%PDF-1.4\ntruncated", "pdf", None, "pdfinfo does not read it")]
        with tempfile.TemporaryDirectory() as tmp:
            for name, body, kind, dpi, *why in good + bad:
                path = os.path.join(tmp, name)
                with open(path, "wb") as f:
                    f.write(body)
                with self.subTest(name):
                    if why:
                        with self.assertRaises(br.BenchError) as e:
                            br.check_picture(path, kind, 24, 18, dpi)
                        self.assertIn(why[0], str(e.exception))
                    else:
                        self.assertEqual(br.check_picture(path, kind, 24, 18, dpi), len(body))


if __name__ == "__main__":
    unittest.main()
