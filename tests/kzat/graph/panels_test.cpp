// Figures of panels and insets on the recording device: the axes boxes found
// from the side lines the axes draw, the labels from the strokes beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kzat/graph/gdraw.h"
#include "kzat/graph/panels.h"
#include "tests/kzat/graph/graph_fixture.h"

namespace {

struct Box {
  double x, y, w, h;
};

// One axis as drawn: its side line's start and the points drawn with it.
struct AxisDrawn {
  double x = 0, y = 0;         // the side line's start, the axis origin
  double len = 0;              // its length
  std::vector<double> xs, ys;  // every point the axis drew
};

class Panels : public Graph {
protected:
  void TearDown() override {
    panels_finish(false);
    Graph::TearDown();
  }
  // A graph block of these lines.
  static ProgramBlock block(const std::vector<std::string> &lines) {
    ProgramBlock b;
    int n = 1;
    for (auto &l : lines) b.lines.push_back({n++, l});
    b.end = n;
    return b;
  }
  // The axes drawn since the log was cleared, in order: four per graph.
  static std::vector<AxisDrawn> axes() {
    std::vector<AxisDrawn> out;
    bool side = false;
    for (const auto &e : record_log()) {
      if (e.rfind("comment {BEGIN AXIS", 0) == 0) {
        out.emplace_back();
        side = true;
        continue;
      }
      if (out.empty()) continue;
      char op[16];
      double x, y;
      if (std::sscanf(e.c_str(), "%15s %lf %lf", op, &x, &y) != 3) continue;
      std::string o = op;
      if (o != "move" && o != "line") continue;
      AxisDrawn &a = out.back();
      if (side && o == "move") {
        a.x = x;
        a.y = y;
      } else if (side) {
        a.len = std::hypot(x - a.x, y - a.y);
        side = false;
      }
      a.xs.push_back(x);
      a.ys.push_back(y);
    }
    return out;
  }
  // The axes box of graph k (from 0) of those drawn.
  static Box box(const std::vector<AxisDrawn> &a, size_t k) {
    const AxisDrawn &x = a[4 * k], &y = a[4 * k + 1];
    return {x.x, x.y, x.len, y.len};
  }
  static long plotter(double cm) { return std::lround(cm * 400); }
  static std::string captured(void (*body)()) {
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

const std::vector<std::string> small = {"LET D1 = X FROM 0 TO 10 STEP 1", "D1 LINE", "YTITLE \"y\""};
const std::vector<std::string> large = {"LET D1 = 50*X FROM 0 TO 4 STEP 1", "D1 LINE", "YTITLE \"y\""};

TEST_F(Panels, SharedYGivesOneRangeEqualBoxesAndLabelsOnTheLeftOnly) {
  panels_options o;
  o.sharey = true;
  g_move(0, 0);
  panels_begin(1, 2, o);
  panels_graph(block(small));
  panels_graph(block(large));
  record_clear();
  panels_end();
  auto a = axes();
  ASSERT_EQ(a.size(), 8u);
  Box l = box(a, 0), r = box(a, 1);
  EXPECT_EQ(plotter(l.y), plotter(r.y));
  EXPECT_EQ(plotter(l.y + l.h), plotter(r.y + r.h));
  EXPECT_DOUBLE_EQ(l.w, r.w);
  EXPECT_LT(l.x + l.w, r.x);
  // One range: the last graph drawn has the union of both, 0..200 widened.
  EXPECT_DOUBLE_EQ(graph_window().gymin, -20);
  EXPECT_DOUBLE_EQ(graph_window().gymax, 220);
  // The y axis of the left graph draws labels left of its box, the right
  // one nothing there (its ticks point into the box).
  auto left_of = [](const AxisDrawn &y) {
    int n = 0;
    for (double x : y.xs) n += x < y.x - 1e-9;
    return n;
  };
  EXPECT_GT(left_of(a[1]), 0);
  EXPECT_EQ(left_of(a[5]), 0);
}

TEST_F(Panels, BoxesAlignInRowsAndColumnsWhateverTheirLabelsNeed) {
  panels_options o;
  g_move(0, 0);
  panels_begin(2, 2, o);
  panels_graph(block(small));
  // Long tick labels on the right of the top row and a title on the left of
  // the bottom row.
  panels_graph(block({"LET D1 = 1e5*X FROM 0 TO 4 STEP 1", "D1 LINE", "YAXIS DPOINTS 3"}));
  panels_graph(block({"LET D1 = X FROM 0 TO 1 STEP 1", "D1 LINE", "XTITLE \"time\" HEI 1"}));
  panels_graph(block(small));
  record_clear();
  panels_end();
  auto a = axes();
  ASSERT_EQ(a.size(), 16u);
  Box b[4];
  for (size_t k = 0; k < 4; k++) b[k] = box(a, k);
  for (int row : {0, 2}) {
    EXPECT_DOUBLE_EQ(b[row].y, b[row + 1].y);
    EXPECT_DOUBLE_EQ(b[row].h, b[row + 1].h);
  }
  for (int col : {0, 1}) {
    EXPECT_DOUBLE_EQ(b[col].x, b[col + 2].x);
    EXPECT_DOUBLE_EQ(b[col].w, b[col + 2].w);
  }
  // The right column's boxes start right of every long label.
  double label_left = 1e30;
  for (double x : a[5].xs) label_left = std::min(label_left, x);
  EXPECT_LT(label_left, b[1].x - 1); // the labels are long
  EXPECT_GT(label_left, b[0].x + b[0].w);
  // The bottom row's boxes sit above the big title; all four within the page.
  double title_low = 1e30;
  for (double y : a[8].ys) title_low = std::min(title_low, y);
  EXPECT_GE(title_low, 0);
  for (const Box &k : b) {
    EXPECT_GT(k.x, 0);
    EXPECT_LT(k.x + k.w, 20);
    EXPECT_GT(k.w, 3);
    EXPECT_GT(k.h, 3);
  }
}

TEST_F(Panels, SharedXLeavesTheLabelsToTheLowestPanel) {
  panels_options o;
  o.sharex = true;
  o.labels = "A";
  g_move(0, 0);
  panels_begin(2, 1, o);
  panels_graph(block({"LET D1 = X FROM 0 TO 4 STEP 1", "D1 LINE", "XTITLE \"x\""}));
  panels_graph(block({"LET D1 = X FROM 3 TO 9 STEP 1", "D1 LINE", "XTITLE \"x\""}));
  record_clear();
  panels_end();
  auto a = axes();
  ASSERT_EQ(a.size(), 8u);
  auto below = [](const AxisDrawn &x) {
    int n = 0;
    for (double y : x.ys) n += y < x.y - 1e-9;
    return n;
  };
  EXPECT_EQ(below(a[0]), 0);
  EXPECT_GT(below(a[4]), 0);
  EXPECT_DOUBLE_EQ(graph_window().gxmin, -1);
  EXPECT_DOUBLE_EQ(graph_window().gxmax, 10);
}

TEST_F(Panels, AnInsetStaysInsideItsRectangle) {
  g_move(0, 0);
  graph_command("LET D1 = X FROM 0 TO 10 STEP 1");
  graph_command("D1 LINE");
  graph_draw();
  // 2..6 in x and 3..8 in y of the graph just drawn.
  double x1 = graph_xg(2), x2 = graph_xg(6), y1 = graph_yg(3), y2 = graph_yg(8);
  panels_inset(2, 3, 6, 8, 0);
  record_clear();
  panels_graph(block({"LET D1 = X*X FROM 0 TO 3 STEP 1", "D1 LINE", "XTITLE \"x\"", "YTITLE \"x^2\""}));
  int points = 0;
  for (const auto &e : record_log()) {
    char op[16];
    double x, y;
    if (std::sscanf(e.c_str(), "%15s %lf %lf", op, &x, &y) != 3) continue;
    std::string o = op;
    if (o != "line") continue; // moves draw nothing
    points++;
    EXPECT_GE(x, x1 - 1e-9) << e;
    EXPECT_LE(x, x2 + 1e-9) << e;
    EXPECT_GE(y, y1 - 1e-9) << e;
    EXPECT_LE(y, y2 + 1e-9) << e;
  }
  EXPECT_GT(points, 50);
  // Its background is white, and it is the whole rectangle.
  auto fills = ops("box_fill");
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(ops("set_fill").front(), "set_fill 1ffffff");
}

TEST_F(Panels, BadPlacesAndTooManyGraphsAreReported) {
  panels_options o;
  g_move(0, 0);
  panels_begin(1, 2, o);
  std::string out = captured([] {
    panels_place(1, 3, 1, 1);
    panels_place(1, 1, 2, 1);
  });
  EXPECT_EQ(out, "0: PANEL 1 3 SPAN 1 1 is outside the 1 by 2 panels, ignored \n"
                 "0: PANEL 1 1 SPAN 2 1 is outside the 1 by 2 panels, ignored \n");
  panels_place(1, 2, 1, 1);
  panels_graph(block(small)); // goes to 1 2
  panels_graph(block(small)); // the first free one: 1 1
  msg_line = 0;
  out = captured([] { panels_graph(block(small)); });
  EXPECT_EQ(out, "0: More graphs than the 2 panels of the figure, graph left out \n");
  record_clear();
  panels_end();
  auto a = axes();
  ASSERT_EQ(a.size(), 8u); // the third was left out
  EXPECT_LT(box(a, 0).x, box(a, 1).x); // drawn in reading order of their places
  out = captured([] {
    panels_end();
    panels_place(1, 1, 1, 1);
  });
  EXPECT_EQ(out, "0: END PANELS without BEGIN PANELS \n0: PANEL outside BEGIN PANELS, ignored \n");
}

TEST_F(Panels, LabelsCountInThePatternsOwnStyle) {
  struct Case {
    const char *pattern;
    int n;
    const char *label;
  } cases[] = {{"(a)", 1, "(a)"}, {"(a)", 3, "(c)"}, {"A", 2, "B"},     {"Fig. 1", 12, "Fig. 12"},
               {"Panel a", 27, "Panel aa"}, {"a)", 26, "z)"}, {"*", 4, "*"}};
  for (const Case &c : cases) EXPECT_EQ(panels_label(c.pattern, c.n), c.label) << c.pattern << " " << c.n;
}

} // namespace
