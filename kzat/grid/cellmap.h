// Colour mapping: a grid's cells as the pixels of an image, each in the
// palette's colour for its z. Cell (i, j) is centred on the grid's point
// (x_at(i), y_at(j)) and is one step wide and high, so an nx x ny grid
// covers x_at(0) - dx/2 .. x_at(nx-1) + dx/2, the way an image shows its
// pixels; holes come out as pixels of opacity 0.
//
// cellmap_fraction(z, s): where z lies on the scale, 0 at zmin, 1 at zmax
//   (of the logarithms on a ZLOG scale), held within 0..1; NaN for a hole or,
//   on a logarithmic scale, a z that is not positive. A scale of no spread
//   puts every value at 0.5.
// cellmap_image(g, p, s, i0, i1, j0, j1, k, img): the cells i0..i1-1 by
//   j0..j1-1 as an image, k pixels a cell each way; k > 1 samples z
//   bilinearly between the points (a cell next to a hole keeps its own z).
//   The top row of the image is row j1-1 of the grid.
// cellmap_edges(g, x1, x2, y1, y2): the cells' outer edges, x1 the left edge
//   of column 0 (left of x2 unless the grid runs right to left).
#pragma once
#include "kzat/device/device.h"
#include "kzat/grid/grid.h"
#include "kzat/grid/palette.h"

struct CellScale {
  double zmin = 0, zmax = 1; // the ends of the palette
  bool log = false;          // the palette spread over log10 z
};

double cellmap_fraction(double z, const CellScale &s);
void cellmap_image(const Grid &g, const Palette &p, const CellScale &s, long i0, long i1, long j0, long j1, int k,
                   d_image &img);
void cellmap_edges(const Grid &g, double &x1, double &x2, double &y1, double &y2);
