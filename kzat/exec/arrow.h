// Lines with arrow heads, as ALINE, RLINE and JOIN draw them.
//
// A head is two short barbs, each half the current text height long and 10
// degrees off the line, drawn from the end they mark back along the line. A
// device that can fill paths gets the barbs closed into a filled triangle,
// except while the script builds a path of its own, which a fill would spoil.
//
// arrow_line(x, y, mask): line from the current point to (x, y); mask bit 1
//   puts a head at the start, bit 2 at (x, y). The current point ends at (x, y).
// arrow_set_fillpath(on): whether heads are filled (the device fills paths).
#pragma once

void arrow_line(double x, double y, int mask);
void arrow_set_fillpath(bool on);
