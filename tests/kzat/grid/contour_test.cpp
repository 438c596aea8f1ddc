#include "kzat/grid/contour.h"
#include "kzat/grid/grid_read.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>

namespace {

Grid grid_of(long nx, long ny, double x0, double x1, double y0, double y1,
             const std::function<double(double, double)> &f) {
  Grid g;
  grid_tabulate(f, x0, x1, y0, y1, nx, ny, g);
  return g;
}

// Twice the signed area: positive counter-clockwise.
double area2(const ContourLine &l) {
  double a = 0;
  for (size_t k = 0; k + 1 < l.x.size(); k++) a += l.x[k] * l.y[k + 1] - l.x[k + 1] * l.y[k];
  return a;
}

TEST(Contour, CircleIsOneClosedLineOnTheCircle) {
  // z = x² + y² at level r²: the crossings lie on the circle to within the
  // error of interpolating a parabola linearly over one cell, h² / (8 r).
  const double r = 1.5, h = 4.0 / 40;
  Grid g = grid_of(41, 41, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
  auto lines = contour_lines(g, r * r);
  ASSERT_EQ(lines.size(), 1u);
  const ContourLine &l = lines[0];
  EXPECT_TRUE(l.closed);
  EXPECT_EQ(l.x.front(), l.x.back());
  EXPECT_EQ(l.y.front(), l.y.back());
  EXPECT_GT(l.x.size(), 40u);
  for (size_t k = 0; k < l.x.size(); k++) EXPECT_NEAR(std::hypot(l.x[k], l.y[k]), r, h * h / (8 * r) * 1.01);
  // A pit: the higher values outside, on the left, so the line runs clockwise.
  EXPECT_LT(area2(l), 0);
}

TEST(Contour, LinesEndOnTheEdgeAndKeepHighOnTheLeft) {
  // A plane rising to the right: one straight line from the bottom edge to the top one.
  Grid g = grid_of(5, 4, 0, 4, 0, 3, [](double x, double) { return x; });
  auto lines = contour_lines(g, 1.5);
  ASSERT_EQ(lines.size(), 1u);
  const ContourLine &l = lines[0];
  EXPECT_FALSE(l.closed);
  ASSERT_EQ(l.x.size(), 4u); // one crossing on each of the four rows
  for (double x : l.x) EXPECT_DOUBLE_EQ(x, 1.5);
  // Higher x on the left: the line runs downwards.
  EXPECT_DOUBLE_EQ(l.y.front(), 3);
  EXPECT_DOUBLE_EQ(l.y.back(), 0);
}

TEST(Contour, SaddleByItsCentre) {
  // Corners high at lower-left and upper-right; the centre decides whether
  // the two high corners are joined (one band across) or cut off apart.
  struct Case {
    double centre; // the mean of the four corners, set through the low corners
    bool joined;   // the lines run between the high corners
  };
  for (Case c : {Case{0.6, true}, Case{0.4, false}}) {
    Grid g;
    g.nx = g.ny = 2;
    g.xmax = g.ymax = 1;
    double low = 2 * c.centre - 1;
    g.z = {1, low, low, 1}; // (0,0) (1,0) / (0,1) (1,1)
    auto lines = contour_lines(g, 0.5);
    ASSERT_EQ(lines.size(), 2u);
    for (const ContourLine &l : lines) {
      ASSERT_EQ(l.x.size(), 2u);
      // Each line cuts off one corner: joined, the low ones (1,0) and (0,1).
      double mx = (l.x[0] + l.x[1]) / 2, my = (l.y[0] + l.y[1]) / 2;
      bool near_low_corner = (mx > 0.5) != (my > 0.5);
      EXPECT_EQ(near_low_corner, c.joined) << c.centre;
    }
  }
}

TEST(Contour, HoleEndsTheLinesAtItsCells) {
  Grid g = grid_of(21, 21, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
  g.z[10 * 21 + 17] = NAN; // on the circle of radius 1.4 at (1.4, 0)
  auto lines = contour_lines(g, 1.9);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].closed);
  for (size_t k = 0; k < lines[0].x.size(); k++) EXPECT_FALSE(std::isnan(lines[0].x[k]));
}

TEST(Contour, RegionsOfAPeak) {
  // A peak in the middle of the grid: above 0.5 is the disc, above -1 the
  // whole rectangle, above 2 nothing.
  Grid g = grid_of(31, 31, -1, 1, -1, 1, [](double x, double y) { return 1 - x * x - y * y; });
  auto disc = contour_region(g, 0.5);
  ASSERT_EQ(disc.size(), 1u);
  EXPECT_NEAR(area2(disc[0]) / 2, M_PI * 0.5, 0.01);
  auto all = contour_region(g, -1);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_NEAR(area2(all[0]) / 2, 4, 1e-12);
  EXPECT_TRUE(contour_region(g, 2).empty());
  // Above -0.5 the disc of radius sqrt(1.5) is cut by the four edges: one
  // ring, joined along the edges between its four arcs, round no corner.
  auto cut = contour_region(g, -0.5);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_NEAR(area2(cut[0]) / 2, 3.848, 0.01);
}

TEST(Contour, RegionJoinsOpenLinesRoundTheCorners) {
  // A plane rising towards the upper right: above the level is the corner
  // triangle, its ring running round the grid's corner (1, 1).
  Grid g = grid_of(11, 11, 0, 1, 0, 1, [](double x, double y) { return x + y; });
  auto r = contour_region(g, 1.5);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(area2(r[0]) / 2, 0.125, 1e-12);
  // Below a pit in the middle of a high plane the region has a ring round the
  // rectangle and a clockwise one round the pit.
  Grid pit = grid_of(21, 21, -1, 1, -1, 1, [](double x, double y) { return x * x + y * y; });
  auto rings = contour_region(pit, 0.25);
  ASSERT_EQ(rings.size(), 2u);
  double total = (area2(rings[0]) + area2(rings[1])) / 2;
  EXPECT_NEAR(total, 4 - M_PI * 0.25, 0.01);
}

TEST(Contour, HoleTakesItsCellsOutOfEveryRegion) {
  Grid g = grid_of(11, 11, 0, 10, 0, 10, [](double, double) { return 1.0; });
  g.z[5 * 11 + 5] = NAN;
  auto r = contour_region(g, 0);
  // The rectangle and a square round the hole: its four cells.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR((area2(r[0]) + area2(r[1])) / 2, 100 - 4, 1e-9);
}

TEST(Contour, RegionEdgesNearHolesAreTheLines) {
  // A bowl with holes on and beside its circles: every edge of a region is a
  // piece of the level's lines or runs along a cell edge, and every piece of
  // the lines is an edge of the region.
  Grid g = grid_of(21, 21, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
  g.z[10 * 21 + 17] = NAN;
  g.z[14 * 21 + 8] = NAN;
  g.z[3 * 21 + 3] = NAN;
  for (double level : {0.7, 1.9, 3.0}) {
    using Seg = std::array<double, 4>;
    std::set<Seg> line_segs, ring_segs;
    for (const ContourLine &l : contour_lines(g, level))
      for (size_t k = 0; k + 1 < l.x.size(); k++) line_segs.insert({l.x[k], l.y[k], l.x[k + 1], l.y[k + 1]});
    for (const ContourLine &r : contour_region(g, level))
      for (size_t k = 0; k + 1 < r.x.size(); k++) ring_segs.insert({r.x[k], r.y[k], r.x[k + 1], r.y[k + 1]});
    auto on_grid_line = [&](double v, double lo, double hi, long n) {
      double t = (v - lo) / (hi - lo) * double(n - 1);
      return std::fabs(t - std::round(t)) < 1e-9;
    };
    for (const Seg &s : ring_segs) {
      bool along = (s[0] == s[2] && on_grid_line(s[0], g.xmin, g.xmax, g.nx)) ||
                   (s[1] == s[3] && on_grid_line(s[1], g.ymin, g.ymax, g.ny));
      EXPECT_TRUE(along || line_segs.count(s)) << level << ": " << s[0] << "," << s[1] << " " << s[2] << "," << s[3];
    }
    for (const Seg &s : line_segs) EXPECT_TRUE(ring_segs.count(s)) << level << ": " << s[0] << "," << s[1];
  }
}

TEST(Contour, RoundLevels) {
  struct Case {
    double zmin, zmax;
    int n;
    std::vector<double> levels;
  };
  for (const Case &c : {
           Case{0, 1, 10, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
           Case{0, 1, 5, {0.2, 0.4, 0.6, 0.8}},
           Case{-3.2, 7.9, 4, {0, 5}},
           Case{13, 87, 10, {20, 30, 40, 50, 60, 70, 80}},
           Case{1, 1, 10, {}},
       }) {
    auto got = contour_round_levels(c.zmin, c.zmax, c.n);
    ASSERT_EQ(got.size(), c.levels.size()) << c.zmin << " " << c.zmax;
    for (size_t k = 0; k < got.size(); k++) EXPECT_NEAR(got[k], c.levels[k], 1e-12);
  }
}

} // namespace
