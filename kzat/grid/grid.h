// Grids: z = f(x, y) tabulated on a regular lattice, the data that colour
// maps, contours and surfaces draw. A grid comes from a surfgen `.z` file,
// from a data file of x, y, z columns, or from an expression; the drawing
// modules beside this one (colour maps, contours, surfaces) take it as it
// is and know nothing of where it came from.
//
// Layout: z is stored row by row, x varying fastest: z[j * nx + i] is the
// value at (x_at(i), y_at(j)). A hole (a point the file did not give, or an
// expression that could not be evaluated there) is a quiet NaN.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

struct Grid {
  long nx = 0;             // points along x, at least 2 for a drawable grid
  long ny = 0;             // points along y, at least 2 for a drawable grid
  double xmin = 0, xmax = 0;  // x of the first and the last column
  double ymin = 0, ymax = 0;  // y of the first and the last row
  std::vector<double> z;   // nx * ny values, row by row; NaN is a hole

  double x_at(long i) const { return nx > 1 ? xmin + (xmax - xmin) * double(i) / double(nx - 1) : xmin; }
  double y_at(long j) const { return ny > 1 ? ymin + (ymax - ymin) * double(j) / double(ny - 1) : ymin; }
  double at(long i, long j) const { return z[std::size_t(j) * std::size_t(nx) + std::size_t(i)]; }
  static bool hole(double v) { return std::isnan(v); }
};
