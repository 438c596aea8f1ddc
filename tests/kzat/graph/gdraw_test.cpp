// Graph drawing: the range chosen from the data, the axes box and the graph
// window XG and YG use, and the curves and markers of data sets as lines on
// the recording device (axes off, so that only the data are drawn).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "kzat/graph/gdraw.h"
#include "tests/kzat/graph/graph_fixture.h"

namespace {

class Draw : public Graph {
protected:
  // Runs the block lines with the axes off and draws; returns the messages.
  std::string draw(std::vector<std::string> lines) {
    lines.insert(lines.begin(), {"SIZE 10 10", "XAXIS OFF", "YAXIS OFF"});
    testing::internal::CaptureStdout();
    for (auto &l : lines) graph_command(l);
    record_clear();
    graph_draw();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  // The lines drawn after the graph border (its four sides come first).
  static std::vector<std::string> curve() {
    auto l = ops("line");
    return {l.begin() + 4, l.end()};
  }
};

using S = std::vector<std::string>;
const char *nothing_drawn = "0: You must specify in a DN command weather to draw LINES, or MARKERS\n"
                            "0: e.g.   D3 LINE    or    D2 MARKER TRIANGLE\n";

TEST_F(Draw, TheRangeGrowsByAStepAtAnExactEndAndTheWindowKeepsIt) {
  EXPECT_EQ(draw({"LET D1 = X FROM 0 TO 10 STEP 5", "D1 LINE"}), "");
  const graph_window_rec &w = graph_window();
  EXPECT_DOUBLE_EQ(w.gxmin, -1);
  EXPECT_DOUBLE_EQ(w.gxmax, 11);
  // The box is 7 x 7 in the middle of the 10 x 10 area at the origin.
  EXPECT_DOUBLE_EQ(w.left, 1.5);
  EXPECT_DOUBLE_EQ(w.right, 8.5);
  EXPECT_DOUBLE_EQ(graph_xg(-1), 1.5);
  EXPECT_DOUBLE_EQ(graph_yg(11), 8.5);
  EXPECT_DOUBLE_EQ(graph_xg(5), 5);
  // One polyline through the three points: x = 0 is 1.5 + 7/12 from the left.
  EXPECT_EQ(curve(), (S{"line 5 5", "line 7.91666666667 7.91666666667"}));
  auto m = ops("move");
  EXPECT_NE(std::find(m.begin(), m.end(), "move 2.08333333333 2.08333333333"), m.end());
}

TEST_F(Draw, MinAndMaxOverrideTheDataRangeOnBothAxesOfAPair) {
  draw({"LET D1 = X FROM 0 TO 10 STEP 5", "D1 LINE", "XAXIS MIN 0 MAX 7.5", "YAXIS MAX 12"});
  const graph_window_rec &w = graph_window();
  EXPECT_EQ(w.gxmin, 0);
  EXPECT_EQ(w.gxmax, 7.5);
  EXPECT_EQ(w.gymin, -1);
  EXPECT_EQ(w.gymax, 12);
  // y runs over 13 units: y = 5 is 1.5 + 7 * 6/13. The segment from (5, 5)
  // to (10, 10) is cut where it leaves the range at x = 7.5.
  EXPECT_EQ(curve(), (S{"line 6.16666666667 4.73076923077", "line 8.5 6.07692307692"}));
}

TEST_F(Draw, NoDataGivesTenToAHundredOrOnALogAxisAMadeUpRange) {
  EXPECT_EQ(draw({}), nothing_drawn);
  EXPECT_EQ(graph_window().gxmin, 10);
  EXPECT_EQ(graph_window().gymax, 100);
  graph_reset();
  EXPECT_EQ(draw({"XAXIS LOG"}),
            std::string("0: Warning no data (or no spread) and no min,max so making up range\n") + nothing_drawn);
  EXPECT_EQ(graph_window().gymin, 0);
  EXPECT_EQ(graph_window().gymax, 10);
  EXPECT_EQ(graph_window().gxmin, 1); // a log range starts above 0, like its axis
}

TEST_F(Draw, AMissingPointSplitsTheCurveUnlessNomiss) {
  // Points set by hand: (0,0) (1,*) (2,2) in d1 and d2.
  graph_command("SIZE 10 10");
  graph_command("XAXIS OFF MIN 0 MAX 2");
  graph_command("YAXIS OFF MIN 0 MAX 2");
  graph_command("D1 LINE");
  graph_command("D2 LINE NOMISS");
  graph_command("D3 LINE");
  dataset_set_points(dataset_get(1), {0, 1, 2}, {0, 1, 2}, {0, 1, 0});
  dataset_set_points(dataset_get(2), {0, 1, 2}, {0, 1, 2}, {0, 1, 0});
  dataset_set_points(dataset_get(3), {0, 1, 3, 4}, {0, 1, 1, 1}, {0, 0, 0, 0});
  graph_command("D4 LINE");
  dataset_set_points(dataset_get(4), {3, 3}, {0, 1}, {0, 0});
  record_clear();
  testing::internal::CaptureStdout();
  graph_draw();
  testing::internal::GetCapturedStdout();
  auto c = curve();
  // d1 draws nothing (no two present neighbours); d2 one segment across the
  // gap; d3 cut at x = 2 and not its last segment, wholly right of the
  // range; d4, upright right of the range, nothing.
  EXPECT_EQ(c, (S{"line 8.5 8.5", "line 5 5", "line 8.5 5"}));
}

// With thinning asked for (the plotter's --thin), a dense solid curve goes
// through at most four points a device column, entering, leaving and spanning
// each column as the whole curve does; a dashed curve is drawn whole.
TEST_F(Draw, ADenseSolidCurveIsThinnedToTheDeviceColumns) {
  // The log rounds coordinates: no column edge may fall on a point, so the
  // columns are not a round number a cm.
  const double per_cm_test = 37.3;
  auto lines_of = [&](const char *style, double per_cm) {
    g_set_thin(per_cm);
    std::string d1 = std::string("D1 LINE") + style;
    draw({"XAXIS MIN 0 MAX 10", "YAXIS MIN -1 MAX 1", "LET D1 = SIN(X*37) FROM 0 TO 10 STEP 0.001", d1});
    g_set_thin(0);
    // Device column and page y of each point the curve goes through, its
    // first move included (the border's four lines come before it).
    std::vector<std::pair<long, double>> pts;
    int border = 4;
    for (const std::string &e : record_log()) {
      double x = 0, y = 0;
      bool line = std::sscanf(e.c_str(), "line %lf %lf", &x, &y) == 2;
      if (border > 0) {
        border -= line;
        continue;
      }
      if (line || std::sscanf(e.c_str(), "move %lf %lf", &x, &y) == 2)
        pts.push_back({static_cast<long>(std::floor(x * per_cm_test)), y});
    }
    return pts;
  };
  auto all = lines_of("", 0), thinned = lines_of("", per_cm_test);
  auto columns = [](const std::vector<std::pair<long, double>> &p) {
    std::map<long, std::array<double, 4>> c; // first, last, lowest, highest
    for (auto &[col, y] : p) {
      auto it = c.find(col);
      if (it == c.end()) c[col] = {y, y, y, y};
      else it->second = {it->second[0], y, std::min(it->second[2], y), std::max(it->second[3], y)};
    }
    return c;
  };
  EXPECT_EQ(columns(thinned), columns(all));
  EXPECT_LE(thinned.size(), 4 * columns(all).size());
  EXPECT_GT(all.size(), 5 * thinned.size());
  EXPECT_EQ(lines_of(" LSTYLE 2", per_cm_test).size(), lines_of(" LSTYLE 2", 0).size());
}

TEST_F(Draw, CurvesAndAxesWithoutAStyleAreSolidWhateverTheScriptUses) {
  g_set_line_style("2"); // the script draws dashed before the graph
  for (auto l : {"SIZE 10 10", "NOBOX", "XAXIS MIN 0 MAX 2", "XLABELS OFF", "YAXIS OFF MIN 0 MAX 2",
                 "X2AXIS OFF", "Y2AXIS OFF", "D1 LINE", "D2 LSTYLE 3"})
    graph_command(l);
  dataset_set_points(dataset_get(1), {0, 2}, {0, 2}, {0, 0});
  dataset_set_points(dataset_get(2), {0, 2}, {1, 1}, {0, 0});
  record_clear();
  testing::internal::CaptureStdout();
  graph_draw();
  testing::internal::GetCapturedStdout();
  // The line style in force at every line drawn, in order.
  std::vector<std::string> styles;
  std::string style = "{2}";
  for (const auto &e : record_log()) {
    if (e.rfind("set_line_style ", 0) == 0) style = e.substr(15);
    else if (e.rfind("line ", 0) == 0) styles.push_back(style);
  }
  ASSERT_GT(styles.size(), 3u); // d1, d2, the x axis line and its ticks
  EXPECT_EQ(styles[0], "{}");
  EXPECT_EQ(styles[1], "{3}");
  for (size_t i = 2; i < styles.size(); i++) EXPECT_EQ(styles[i], "{}") << i;
}

TEST_F(Draw, MarkersOnTheRangeEdgeAreDrawnAndBeyondItNot) {
  graph_command("SIZE 10 10");
  graph_command("XAXIS OFF MIN 0 MAX 2");
  graph_command("YAXIS OFF MIN 0 MAX 2");
  graph_command("D1 COLOR RED");
  graph_command("D2 LINE");
  dataset_get(1)->marker = -1; // no such subroutine: reported once per point drawn
  dataset_set_points(dataset_get(1), {1, 2, 2.5}, {1, 1, 1}, {0, 0, 0});
  dataset_set_points(dataset_get(2), {0, 2}, {0, 0}, {0, 0});
  record_clear();
  testing::internal::CaptureStdout();
  graph_draw();
  std::string out = testing::internal::GetCapturedStdout();
  auto m = ops("move");
  EXPECT_NE(std::find(m.begin(), m.end(), "move 8.5 5"), m.end());
  EXPECT_EQ(std::find(m.begin(), m.end(), "move 10.25 5"), m.end());
  // The second set has no colour of its own: it keeps the first one's red.
  auto colours = ops("set_color");
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours.front(), colours.back());
}

} // namespace
