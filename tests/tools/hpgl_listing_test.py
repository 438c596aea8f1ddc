#!/usr/bin/env python3
"""The readable listing of plotter files that end-to-end cases compare."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import hpgl_listing  # noqa: E402


class Listing(unittest.TestCase):
    def test_polylines_start_at_the_pen_up_point_and_drop_repeats(self):
        # A move that draws nothing, a square whose last corner repeats, a
        # relative line, a label, and a pen change (SP1 twice is one pen).
        hp = ("\x1b.(\x1b.I;;17:IN;SP1;PA;PU;PA 4000 4000 ;PU; PA 400 400 ; PD ; "
              "PA 400 400 800 400 800 800 400 800 400 400 400 400 ;\n PA ; SP1 ; "
              "PU ; PR 400 0 ; PD ; PR 0 400 ; PU; LBHi\x03SP2;PD;PA 0 0;SP0;IN;AF;\x1b.)\n")
        want = """listing of t.hp: 3 polylines, 9 points, pens 1 2
extent 0.00,0.00 .. 2.00,2.00 cm; the thumbnail spans 0.00,0.00 .. 2.00,2.00
+------------------------------------------------------------------------+
""".splitlines()
        got = hpgl_listing.listing(hp, "t.hp").splitlines()
        self.assertEqual(got[:3], want)
        self.assertEqual(len(got[2:got.index("", 1)]), 2 + 36)  # a square: 36 rows
        body = got[got.index("", 1) + 1:]
        self.assertEqual(body, [
            "escape <ESC>.(",
            "escape <ESC>.I;;17:",
            "command IN",
            "pen 1",
            "line 5 points, 1.00,1.00 .. 2.00,2.00",
            "  1.00,1.00  2.00,1.00  2.00,2.00  1.00,2.00  1.00,1.00",
            "line 2 points, 2.00,1.00 .. 2.00,2.00",
            "  2.00,1.00  2.00,2.00",
            "label at 2.00,2.00: Hi",
            "pen 2",
            "line 2 points, 0.00,0.00 .. 2.00,2.00",
            "  2.00,2.00  0.00,0.00",
            "pen 0",
            "command IN",
            "command AF",
            "escape <ESC>.)",
        ])

    def test_the_thumbnail_marks_where_lines_pass(self):
        # A diagonal across a square page fills the cells along it, from the
        # lower-left corner to the upper-right one.
        got = hpgl_listing.listing("PU;PA 0 0;PD;PA 4000 4000;", "d.hp").splitlines()
        rows = got[3:got.index("", 1) - 1]
        self.assertEqual(len(rows), 36)
        self.assertEqual(rows[0][-2:], "*|")
        self.assertEqual(rows[-1][:2], "|*")
        self.assertTrue(all("*" in r for r in rows))

    def test_a_file_without_drawing_has_no_extent(self):
        got = hpgl_listing.listing("IN;SP1;PU;PA 10 10;SP0;", "e.hp")
        self.assertEqual(got, "listing of e.hp: 0 polylines, 0 points, pens 1\n\n"
                              "command IN\npen 1\npen 0\n")


if __name__ == "__main__":
    unittest.main()
