// Contour lines of a 1000 x 1000 grid at 10 levels, the tracing alone: the
// grid of z = sin(3x) cos(2y) + x y / 4 over -2..2 is made first, then
// contour_lines runs for each level, the median of a few runs timed. Prints
// the seconds, the lines and the vertices, for bench/grid_bench.py to set
// against contourpy on the same grid.
//
// usage: contour_bench [n] [runs]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kzat/grid/contour.h"

int main(int argc, char **argv) {
  long n = argc > 1 ? std::atol(argv[1]) : 1000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  Grid g;
  g.nx = g.ny = n;
  g.xmin = g.ymin = -2;
  g.xmax = g.ymax = 2;
  g.z.resize(static_cast<size_t>(n * n));
  for (long j = 0; j < n; j++)
    for (long i = 0; i < n; i++) {
      double x = g.x_at(i), y = g.y_at(j);
      g.z[static_cast<size_t>(j * n + i)] = std::sin(3 * x) * std::cos(2 * y) + x * y / 4;
    }
  std::vector<double> times;
  long lines = 0, points = 0;
  for (int r = 0; r < std::max(runs, 1); r++) {
    auto t0 = std::chrono::steady_clock::now();
    lines = points = 0;
    for (int k = 0; k < 10; k++) {
      double level = -1.5 + 0.3 * k;
      for (const ContourLine &l : contour_lines(g, level)) {
        lines++;
        points += static_cast<long>(l.x.size());
      }
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.6f %ld %ld\n", times[times.size() / 2], lines, points);
  return 0;
}
