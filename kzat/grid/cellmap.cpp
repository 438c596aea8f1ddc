/*
 * Turns a block of grid values into pixels: each value becomes a fraction of the scale, which
 * palette_at turns into a colour. With one pixel a cell the values are used as they are; with more
 * they are first interpolated between grid points. The block must lie within the grid, since the
 * direct path reads its rows unchecked.
 */
#include "kzat/grid/cellmap.h"

#include <algorithm>
#include <cmath>

double cellmap_fraction(double z, const CellScale &s) {
  if (Grid::hole(z)) return z;
  double a = s.zmin, b = s.zmax;
  if (s.log) {
    if (!(z > 0)) return std::nan("");
    z = std::log10(z);
    a = std::log10(a);
    b = std::log10(b);
  }
  if (!(b != a)) return 0.5;
  // Ends in falling order work too: from 10 to 0, z = 2.5 gives -7.5 / -10 = 0.75.
  return std::clamp((z - a) / (b - a), 0.0, 1.0);
}

void cellmap_image(const Grid &g, const Palette &p, const CellScale &s, long i0, long i1, long j0, long j1, int k,
                   d_image &img) {
  k = std::max(k, 1);
  img.width = (i1 - i0) * k;
  img.height = (j1 - j0) * k;
  img.pixels.resize(size_t(img.width) * size_t(img.height));
  d_rgba *out = img.pixels.data();
  if (k == 1) {
    for (long j = j1 - 1; j >= j0; j--) {
      const double *row = g.z.data() + size_t(j) * size_t(g.nx);
      for (long i = i0; i < i1; i++) *out++ = palette_at(p, cellmap_fraction(row[i], s));
    }
    return;
  }
  // Pixel centres in grid index units, held within the points: the outer
  // half of an edge cell keeps the edge's value.
  auto at = [&](double u, double v) {
    u = std::clamp(u, 0.0, double(g.nx - 1));
    v = std::clamp(v, 0.0, double(g.ny - 1));
    long a = std::min(long(u), g.nx - 2 < 0 ? 0 : g.nx - 2), b = std::min(long(v), g.ny - 2 < 0 ? 0 : g.ny - 2);
    long a1 = std::min(a + 1, g.nx - 1), b1 = std::min(b + 1, g.ny - 1);
    double fu = u - double(a), fv = v - double(b);
    const double z[4] = {g.at(a, b), g.at(a1, b), g.at(a, b1), g.at(a1, b1)};
    const double w[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
    double sum = 0;
    for (int c = 0; c < 4; c++) {
      // A sample lying exactly on a grid line thus ignores a hole that has no share in it.
      if (w[c] == 0) continue;
      if (Grid::hole(z[c])) return g.at(std::lround(u), std::lround(v)); // a hole near: the nearest point's
      sum += z[c] * w[c];
    }
    return sum;
  };
  for (long r = img.height - 1; r >= 0; r--) {
    // With k = 2 and j0 = 0, rows 0 and 1 sample v = -0.25 and 0.25, evenly about point 0; the
    // first is then raised to 0.
    double v = double(j0) + (double(r) + 0.5) / k - 0.5;
    for (long c = 0; c < img.width; c++) {
      double u = double(i0) + (double(c) + 0.5) / k - 0.5;
      *out++ = palette_at(p, cellmap_fraction(at(u, v), s));
    }
  }
}

// Three columns from 0 to 10 have a step of 5, so the edges are -2.5 and 12.5; a single column
// counts as 1 wide.
void cellmap_edges(const Grid &g, double &x1, double &x2, double &y1, double &y2) {
  double dx = g.nx > 1 ? (g.xmax - g.xmin) / double(g.nx - 1) : 1;
  double dy = g.ny > 1 ? (g.ymax - g.ymin) / double(g.ny - 1) : 1;
  x1 = g.xmin - dx / 2;
  x2 = g.xmax + dx / 2;
  y1 = g.ymin - dy / 2;
  y2 = g.ymax + dy / 2;
}
