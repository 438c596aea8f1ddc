#include "kzat/grid/contourdraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kzat/text/text.h"
#include "tests/kzat/graphics/core_fixture.h"

namespace {

class ContourDraw : public Core {
protected:
  // z = x on 0..10 by 0..10, shown in the box 2..12 by 2..12 (1 cm a unit).
  Grid plane() {
    Grid g;
    g.nx = g.ny = 11;
    g.xmax = g.ymax = 10;
    for (long j = 0; j < 11; j++)
      for (long i = 0; i < 11; i++) g.z.push_back(double(i));
    return g;
  }
  GridFrame frame() {
    GridFrame f;
    f.left = f.bottom = 2;
    f.right = f.top = 12;
    f.xmin = f.ymin = 0;
    f.xmax = f.ymax = 10;
    return f;
  }
};

TEST_F(ContourDraw, LabelBreaksAStraightLine) {
  ContourStyle s;
  s.levels = {2.5};
  g_set_hei(0.5);
  contour_draw_lines(plane(), frame(), s);
  // Unlabelled: one move and the line down x = 4.5 from top to bottom.
  auto moves = ops("move");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], "move 4.5 12");
  EXPECT_EQ(count("char"), 0);

  record_clear();
  s.labels = true;
  s.format = "z=%.1f";
  contour_draw_lines(plane(), frame(), s);
  // Labelled: the line stops under the label and starts again after it; the
  // label's glyphs stand between, on the line.
  std::vector<double> ys;
  for (auto &m : ops("move")) {
    double x, y;
    if (std::sscanf(m.c_str(), "move %lf %lf", &x, &y) == 2 && x == 4.5) ys.push_back(y);
  }
  ASSERT_GE(ys.size(), 2u);
  EXPECT_EQ(ys[0], 12);
  EXPECT_GT(count("char"), 4);
  bool gap = false;
  for (auto &l : ops("line")) {
    double x, y;
    if (std::sscanf(l.c_str(), "line %lf %lf", &x, &y) == 2 && x == 4.5 && y > 5 && y < 9) gap = true;
  }
  EXPECT_TRUE(gap); // the line reaches the label's stretch, which is mid-way
}

TEST_F(ContourDraw, ABentLineTooShortGetsNoLabel) {
  // A small circle: its whole length is shorter than two labels.
  Grid g;
  g.nx = g.ny = 11;
  g.xmin = g.ymin = -1;
  g.xmax = g.ymax = 1;
  for (long j = 0; j < 11; j++)
    for (long i = 0; i < 11; i++) g.z.push_back(std::hypot(g.x_at(i), g.y_at(j)));
  GridFrame f;
  f.left = f.bottom = 0;
  f.right = f.top = 2;
  f.xmin = f.ymin = -1;
  f.xmax = f.ymax = 1;
  ContourStyle s;
  s.levels = {0.3};
  s.labels = true;
  g_set_hei(0.5);
  contour_draw_lines(g, f, s);
  EXPECT_EQ(count("char"), 0);
  EXPECT_GT(count("line"), 8);
}

TEST_F(ContourDraw, LinesAreCutAtTheRange) {
  GridFrame f = frame();
  f.ymax = 5; // the upper half of the grid lies above the box
  ContourStyle s;
  s.levels = {2.5};
  contour_draw_lines(plane(), f, s);
  for (auto &l : ops("line")) {
    double x, y;
    ASSERT_EQ(std::sscanf(l.c_str(), "line %lf %lf", &x, &y), 2);
    EXPECT_LE(y, 12 + 1e-9) << l;
  }
  EXPECT_EQ(ops("move")[0], "move 4.5 12");
}

TEST_F(ContourDraw, BandsOneAreaEach) {
  // Levels 2.5 and 7.5 make three bands; the middle one is the rectangle's
  // area above 2.5 less the area above 7.5.
  contour_draw_bands(plane(), frame(), {2.5, 7.5}, {0x01ff0000, 0x0100ff00, 0x010000ff});
  // The rectangle less the region above 2.5 (a line of 11 points, two
  // corners, the start again), that region less the one above 7.5, and that one.
  EXPECT_EQ(ops("area_fill"), (std::vector<std::string>{"area_fill 5 14", "area_fill 14 14", "area_fill 14"}));
  EXPECT_EQ(ops("set_fill")[0], "set_fill 1ff0000");
}

TEST_F(ContourDraw, HatchedOnTheFlatDevice) {
  // Flattened, an area is hatched at 45 degrees in its fill colour, every
  // line inside the band x in 2.5..7.5.
  contour_draw_bands(plane(), frame(), {2.5, 7.5}, {0x01ffffff, 0x01000000, 0x01ffffff});
  int lines = 0;
  double px = 0, py = 0;
  for (auto &e : record_log()) {
    double x, y;
    if (std::sscanf(e.c_str(), "move %lf %lf", &x, &y) == 2) px = x, py = y;
    else if (std::sscanf(e.c_str(), "line %lf %lf", &x, &y) == 2) {
      lines++;
      EXPECT_NEAR(x - px, y - py, 1e-9);
      EXPECT_GE(std::min(px, x), 4.5 - 1e-9);
      EXPECT_LE(std::max(px, x), 9.5 + 1e-9);
    }
  }
  EXPECT_GT(lines, 20); // white bands are left blank; the black one is dense
}

// The labels' text boxes as the recording shows them: each label is drawn
// under a matrix of its own, its glyphs (character codes) at moves in the
// text's frame; the box runs from the first glyph's origin as long and as
// high as the text of those glyphs measures, its corners mapped to the page.
using Quad = std::vector<std::pair<double, double>>;
std::vector<Quad> label_boxes() {
  struct Label {
    double m[6], x, y;
    std::string text;
  };
  std::vector<Label> labels;
  double m[6] = {1, 0, 0, 0, 1, 0}, mx = 0, my = 0;
  bool open = false;
  for (auto &e : record_log()) {
    double v[6];
    int font, code;
    if (std::sscanf(e.c_str(), "set_matrix %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6) {
      std::copy(v, v + 6, m);
      open = false;
    } else if (std::sscanf(e.c_str(), "move %lf %lf", &v[0], &v[1]) == 2) mx = v[0], my = v[1];
    else if (std::sscanf(e.c_str(), "char %d %d", &font, &code) == 2) {
      if (!open) {
        labels.push_back({{m[0], m[1], m[2], m[3], m[4], m[5]}, mx, my, ""});
        open = true;
      }
      labels.back().text += char(code);
    }
  }
  std::vector<Quad> out;
  for (const Label &l : labels) {
    double x1, x2, y2, y1;
    text_measure(l.text.c_str(), x1, x2, y2, y1);
    Quad q;
    for (auto [u, w] : {std::pair{l.x, l.y + y1}, {l.x + x2 - x1, l.y + y1}, {l.x + x2 - x1, l.y + y2}, {l.x, l.y + y2}})
      q.emplace_back(l.m[0] * u + l.m[1] * w + l.m[2], l.m[3] * u + l.m[4] * w + l.m[5]);
    out.push_back(q);
  }
  return out;
}

// Whether two convex quadrilaterals overlap by more than a touch: no edge
// normal of either separates them.
bool quads_overlap(const Quad &a, const Quad &b) {
  for (const Quad *q : {&a, &b})
    for (size_t k = 0; k < 4; k++) {
      double nx = (*q)[(k + 1) % 4].second - (*q)[k].second, ny = (*q)[k].first - (*q)[(k + 1) % 4].first;
      double alo = 1e300, ahi = -1e300, blo = 1e300, bhi = -1e300;
      for (auto &p : a) alo = std::min(alo, p.first * nx + p.second * ny), ahi = std::max(ahi, p.first * nx + p.second * ny);
      for (auto &p : b) blo = std::min(blo, p.first * nx + p.second * ny), bhi = std::max(bhi, p.first * nx + p.second * ny);
      if (ahi <= blo + 1e-9 || bhi <= alo + 1e-9) return false;
    }
  return true;
}

TEST_F(ContourDraw, DenseLabelsNeitherOverlapNorLeaveTheBox) {
  // Lines 0.3 cm apart with labels 0.4 cm high, upright and slanting: side
  // by side at their middles the labels would overlap, and the slanting
  // lines' short corner pieces reach the box's edge.
  struct Case {
    const char *what;
    double (*z)(double, double);
  };
  for (const Case &c : {Case{"upright", [](double x, double) { return x; }},
                        Case{"slanting", [](double x, double y) { return x + 0.5 * y; }}}) {
    SCOPED_TRACE(c.what);
    record_clear();
    Grid g = plane();
    for (long j = 0; j < 11; j++)
      for (long i = 0; i < 11; i++) g.z[size_t(j * 11 + i)] = c.z(double(i), double(j));
    ContourStyle s;
    for (double v = 0.3; v < 14; v += 0.3) s.levels.push_back(v);
    s.labels = true;
    s.format = "%.0f";
    g_set_hei(0.4);
    contour_draw_lines(g, frame(), s);
    std::vector<Quad> boxes = label_boxes();
    EXPECT_GE(boxes.size(), 8u); // labels placed, the dense ones staggered or left out
    for (size_t a = 0; a < boxes.size(); a++) {
      for (auto &p : boxes[a]) {
        EXPECT_GE(std::min(p.first, p.second), 2 - 1e-9);
        EXPECT_LE(std::max(p.first, p.second), 12 + 1e-9);
      }
      for (size_t b = a + 1; b < boxes.size(); b++)
        EXPECT_FALSE(quads_overlap(boxes[a], boxes[b])) << "labels " << a << " and " << b;
    }
  }
}

TEST(ContourFormat, OneNumberOnly) {
  struct Case {
    const char *fmt;
    bool ok;
  };
  for (Case c : {Case{"%g", true}, Case{"%.2f m", true}, Case{"%+08.3E%%", true}, Case{"level", false},
                 Case{"%d", false}, Case{"%s", false}, Case{"%g %g", false}, Case{"%", false},
                 Case{"%n", false}})
    EXPECT_EQ(contour_format_ok(c.fmt), c.ok) << c.fmt;
  EXPECT_EQ(contour_label("%.1f", -0.0), "0.0");
  EXPECT_EQ(contour_label("%g", 0.25), "0.25");
}

} // namespace
