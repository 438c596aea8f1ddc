// Contours of a grid: the lines where z equals a level, the regions where z
// lies above one, and the round levels a contour plot uses by default. The
// lines come from marching squares (Lorensen and Cline's cell cases, as
// contourpy traces them for lines): each cell of four neighbouring points is
// crossed where its edges change side of the level, the crossing placed by
// linear interpolation along the edge, and a saddle cell (two opposite corners
// above, two below) is resolved by its centre value, the mean of the four.
// The pieces are joined cell to cell into whole polylines.
//
// A point counts as above a level when z > level, so a point exactly on the
// level is below (as contourpy counts it). A cell with a hole at a corner is
// not crossed: a line that reaches it ends there.
//
// Orientation: every line keeps the higher values on its left, so a closed
// line round a peak runs counter-clockwise and one round a pit clockwise.
#pragma once

#include <vector>

#include "kzat/grid/grid.h"

// One line in grid coordinates (x and y as the grid's x_at and y_at give
// them). A closed line repeats its first point as its last.
struct ContourLine {
  std::vector<double> x, y; // its points in order
  bool closed = false;      // true when it comes back to its start
};

// contour_lines(g, level): every line of g at the level.
std::vector<ContourLine> contour_lines(const Grid &g, double level);

// contour_region(g, level): the outline of the region where z > level, as
//   closed rings that keep the region on their left (outer rings
//   counter-clockwise, rings round pits clockwise). The region is cut from
//   the grid's rectangle; the cells with a hole at a corner, which no line
//   crosses, belong to no region, so that a filled band leaves them
//   unpainted and its edges are the lines themselves.
std::vector<ContourLine> contour_region(const Grid &g, double level);

// contour_round_levels(zmin, zmax, n): levels at a round step (1, 2 or 5
//   times a power of ten) strictly inside zmin..zmax, the step the smallest
//   that gives at most n of them; none when zmin >= zmax or n < 1.
std::vector<double> contour_round_levels(double zmin, double zmax, int n);
