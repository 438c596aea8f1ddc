// LET Gn lines: a grid of z = f(x, y) for the graph's colour maps and
// contours, tabulated at drawing time in the order of the block's LET lines.
//
//   LET Gn = expr FROM x1,y1 TO x2,y2 [POINTS n[,m]]
//
// FROM a TO b gives both x and y the range a..b. POINTS gives the number of
// points along x and along y (one number: both), 101 each by default, as a
// curve's LET makes 101 points. X and Y are the point's coordinates. A
// point where the expression has no value is a hole; the first message its
// evaluation gave is shown once, with the number of such points.
//
// gridlet_run(line, toks): runs the LET line cut into toks (toks[2] is "Gn").
#pragma once
#include <string>
#include <vector>

constexpr long gridlet_default_points = 101;

void gridlet_run(const std::string &line, const std::vector<std::string> &toks);
