#include "kzat/grid/surface.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "tests/kzat/graphics/core_fixture.h"

namespace {

class Surface : public Core {
protected:
  static Grid grid_of(long n, const std::function<double(double, double)> &f) {
    Grid g;
    g.nx = g.ny = n;
    g.xmin = g.ymin = -1;
    g.xmax = g.ymax = 1;
    for (long j = 0; j < n; j++)
      for (long i = 0; i < n; i++) g.z.push_back(f(g.x_at(i), g.y_at(j)));
    return g;
  }
  // The length of every line drawn (moves and lines of the log).
  static double drawn_length() {
    double len = 0, px = 0, py = 0;
    for (auto &e : record_log()) {
      double x, y;
      if (std::sscanf(e.c_str(), "move %lf %lf", &x, &y) == 2) px = x, py = y;
      else if (std::sscanf(e.c_str(), "line %lf %lf", &x, &y) == 2) {
        len += std::hypot(x - px, y - py);
        px = x, py = y;
      }
    }
    return len;
  }
  double length_of(const Grid &g, SurfaceView v) {
    record_clear();
    v.xtitle = v.ytitle = v.ztitle = ""; // axes are drawn alike both ways; keep text out
    surface_draw(g, v);
    return drawn_length();
  }
};

TEST_F(Surface, NothingHiddenOnATiltedPlane) {
  // Seen from above, a plane hides none of itself.
  Grid g = grid_of(11, [](double x, double) { return x; });
  SurfaceView v;
  double hidden = length_of(g, v);
  v.hidden = false;
  EXPECT_NEAR(hidden, length_of(g, v), 0.002 * hidden);
}

TEST_F(Surface, AWallHidesWhatLiesBehindIt) {
  // A wall along the front edge (the viewer at azimuth -90 looks along +y)
  // hides most of the flat floor behind it.
  Grid g = grid_of(21, [](double, double y) { return y < -0.85 ? 1.0 : 0.0; });
  SurfaceView v;
  v.azimuth = -90;
  v.elevation = 20;
  v.mesh = 1;
  double hidden = length_of(g, v);
  v.hidden = false;
  double all = length_of(g, v);
  EXPECT_LT(hidden, 0.6 * all);
  // Seen from behind, the floor is in front of the wall and hides nothing of it.
  v.azimuth = 90;
  v.hidden = true;
  double behind = length_of(g, v);
  EXPECT_GT(behind, hidden * 1.2);
}

TEST_F(Surface, FacesOfTheValidCellsShadedByZ) {
  Grid g = grid_of(5, [](double x, double y) { return x * y; });
  g.z[12] = NAN; // the middle point: its four cells are left out
  SurfaceView v;
  v.faces = {0x01ff0000, 0x010000ff};
  surface_draw(g, v);
  EXPECT_EQ(count("area_fill"), 16 - 4);
  // The low half of the range is red, the high half blue.
  EXPECT_GT(count("set_fill 1ff0000"), 0);
  EXPECT_GT(count("set_fill 10000ff"), 0);
}

TEST(SurfaceMesh, AtMostFortyLinesUnlessGiven) {
  struct Case {
    long n;
    int mesh;
    long step;
  };
  for (Case c : {Case{40, 0, 1}, Case{41, 0, 2}, Case{200, 0, 6}, Case{200, 3, 3}, Case{2, 0, 1}})
    EXPECT_EQ(surface_mesh(c.n, c.mesh), c.step) << c.n << " " << c.mesh;
}

} // namespace
