// Bars, fills and error bars on the recording device. The axes box is put at
// the origin with the size of the graph range, so page and data coordinates
// are the same and the log reads in data units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzat/graph/bars.h"
#include "kzat/graph/dataset.h"
#include "tests/kzat/graph/graph_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class Bars : public Graph {
protected:
  void SetUp() override {
    Graph::SetUp();
    record_set_flatten(false); // boxes as one entry each
    range(10, 10);
  }
  static void range(double xmax, double ymax) {
    graph_state &s = g();
    s.box_x = s.box_y = 0;
    s.gxmin = s.gymin = 0;
    s.gxmax = s.xlength = xmax;
    s.gymax = s.ylength = ymax;
  }
  static dataset_rec *set(int n, std::vector<double> x, std::vector<double> y,
                          std::vector<int16_t> miss = {}) {
    dataset_rec *d = dataset_use(n);
    if (miss.empty()) miss.assign(x.size(), 0);
    dataset_set_points(d, std::move(x), std::move(y), std::move(miss));
    return d;
  }
  template <class F> static std::string console(F f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  // The path drawn after the fill's clip: moves, lines, closepaths and the fill.
  static std::vector<std::string> outline() {
    std::vector<std::string> out;
    bool after_clip = false;
    for (const auto &e : record_log()) {
      if (e == "clip") after_clip = true;
      else if (after_clip && (e.rfind("move", 0) == 0 || e.rfind("line", 0) == 0 ||
                              e == "closepath" || e == "fill"))
        out.push_back(e);
      if (e == "endclip") after_clip = false;
    }
    return out;
  }
};

TEST_F(Bars, GroupsSitSideBySideCentredOnTheirX) {
  // Spacing 1 between the x values: width 1/(2·2) = 0.25, dist 0.35, span 0.6.
  set(1, {1, 2, 3}, {2, 4, 15});
  set(2, {1, 2, 3}, {1, 3, 5});
  run({"BAR D1,D2"});
  std::string out = console(bars_draw);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ops("box_fill"), (std::vector<std::string>{
                                 "box_fill 0.7 0 0.95 2", "box_fill 1.7 0 1.95 4",
                                 "box_fill 2.7 0 2.95 10", // cut at the top of the range
                                 "box_fill 1.05 0 1.3 1", "box_fill 2.05 0 2.3 3",
                                 "box_fill 3.05 0 3.3 5"}));
  EXPECT_EQ(count("box_stroke"), 6);
  EXPECT_DOUBLE_EQ(g().bars[0].width, 0.25);
  EXPECT_DOUBLE_EQ(g().bars[0].dist, 0.35);
  EXPECT_EQ(g().bars[0].color[0], g_black); // no colour is drawn black
  EXPECT_EQ(g().lines_drawn, 1);
}

TEST_F(Bars, BottomsWidthAndBarsOutsideTheRange) {
  // FROM gives the bottoms; a bar beside the range or wholly below it is left
  // out rather than drawn as a line along the edge; a bar of no height stays.
  set(1, {2, 4, 6, 12, 8}, {5, 6, 7, 8, 3});
  set(3, {2, 4, 6, 12, 8}, {1, 6, -2, 1, -5});
  range(10, 10);
  g().gymin = 0;
  run({"BAR D1 FROM D3 WIDTH 1"});
  console(bars_draw);
  EXPECT_EQ(ops("box_fill"),
            (std::vector<std::string>{"box_fill 1.5 1 2.5 5", "box_fill 3.5 6 4.5 6",
                                      "box_fill 5.5 0 6.5 7", "box_fill 7.5 0 8.5 3"}));
  EXPECT_DOUBLE_EQ(g().bars[0].dist, 1.4);
}

TEST_F(Bars, OneXValueTakesATenthOfTheRangeAsItsSpacing) {
  // Range 0..10: spacing 1, so one group is 0.5 wide.
  set(1, {5, 5}, {3, 4});
  run({"BAR D1"});
  console(bars_draw);
  EXPECT_EQ(ops("box_fill"), (Strings{"box_fill 4.75 0 5.25 3", "box_fill 4.75 0 5.25 4"}));
}

TEST_F(Bars, BarFaultsStopWithTheirMessages) {
  struct {
    std::vector<std::string> lines;
    bool d1;
    const char *out;
    int boxes; // drawn before the fault
  } cases[] = {
      {{"BAR D1"}, false, "0: Error, bars zero dataset \n", 0},
      {{"BAR D1,D2"}, true, "0: No data in bargraph datasets\n", 2},
      {{"BAR D1 FROM D4"}, true, "0: No data in bargraph datasets\n", 0},
  };
  for (auto &c : cases) {
    graph_free_data();
    graph_reset();
    range(10, 10);
    if (c.d1) set(1, {1, 2}, {1, 2});
    run(c.lines);
    record_clear();
    EXPECT_EQ(console(bars_draw), c.out);
    EXPECT_EQ(count("box_fill"), c.boxes) << c.out;
  }
  // A data set without points, as the first group and as a later one.
  graph_free_data();
  graph_reset();
  range(10, 10);
  dataset_use(1);
  run({"BAR D1"});
  EXPECT_EQ(console(bars_draw), "0: error in bar data dn=1  ngrp=1\n");
  set(1, {1, 2}, {1, 2});
  dataset_use(2);
  g().bars.clear();
  run({"BAR D1,D2"});
  record_clear();
  EXPECT_EQ(console(bars_draw), "0: No data in bargraph dataset. d(2) \n");
  EXPECT_EQ(count("box_fill"), 2); // the first group was drawn
}

TEST_F(Bars, AShorterGroupDrawsTheBarsItHas) {
  set(1, {1, 2, 3}, {1, 2, 3});
  set(2, {1}, {4});
  run({"BAR D1,D2"});
  EXPECT_EQ(console(bars_draw),
            "0: Bar data set d2 has fewer points than d1, bars beyond them left out \n");
  EXPECT_EQ(count("box_fill"), 4);
}

TEST_F(Bars, FillBelowACurveRunsDownToTheFillsLowerLimit) {
  set(1, {1, 2, 3}, {2, 3, 2});
  run({"FILL X1,D1 YMIN 1"});
  EXPECT_EQ(console(fills_draw), "");
  // The clip box: the fill's limits within the graph range.
  EXPECT_EQ(ops("box_stroke"), (std::vector<std::string>{"box_stroke 0 1 10 10"}));
  EXPECT_EQ(outline(), (std::vector<std::string>{"move 1 1", "line 1 2", "line 2 3", "line 3 2",
                                                 "line 3 1", "line 1 1", "closepath", "fill"}));
  EXPECT_EQ(ops("set_fill"), (std::vector<std::string>{"set_fill 1e5e5e5"})); // grey 0.9
  EXPECT_EQ(ops("set_path"), (std::vector<std::string>{"set_path 1", "set_path 0"}));
  EXPECT_EQ(count("endclip"), 1);
}

TEST_F(Bars, FillAboveBetweenAndAroundWithMissingPoints) {
  set(1, {1, 2, 3}, {2, 3, 2});
  set(2, {1, 3}, {5, 6});
  set(3, {1, 2, 3, 4, 5}, {1, 2, 9, 2, 1}, {0, 0, 1, 0, 0});
  run({"FILL D1,X2", "FILL D1,D2", "FILL D3"});
  EXPECT_EQ(console(fills_draw), "");
  EXPECT_EQ(outline(),
            (std::vector<std::string>{// up to the top of the range
                                      "move 1 10", "line 1 2", "line 2 3", "line 3 2", "line 3 10",
                                      "line 1 10", "closepath", "fill",
                                      // along d1, across to d2's end, back along d2
                                      "move 1 2", "line 2 3", "line 3 2", "line 3 6", "line 1 5",
                                      "line 1 2", "closepath", "fill",
                                      // the missing point splits the outline in two
                                      "move 1 1", "line 2 2", "closepath", "move 4 2", "line 5 1",
                                      "line 1 1", "closepath", "fill"}));
  EXPECT_EQ(ops("set_fill"), (std::vector<std::string>{"set_fill 1e5e5e5", "set_fill 1cccccc",
                                                       "set_fill 1b2b2b2"}));
}

TEST_F(Bars, FillFaultsStopTheFillsAndCloseTheClip) {
  set(1, {1, 2}, {1, 2});
  // The band's second curve is missing: that fill alone is left out.
  run({"FILL D1,D5", "FILL D7", "FILL D1"});
  EXPECT_EQ(console(fills_draw),
            "0: No data in fill dataset at all \n0: No data in fill dataset at all \n");
  EXPECT_EQ(count("fill"), 0);
  EXPECT_EQ(count("beginclip"), 2);
  EXPECT_EQ(count("endclip"), 2);
  EXPECT_EQ(ops("set_path"),
            (std::vector<std::string>{"set_path 1", "set_path 0", "set_path 1", "set_path 0"}));

  graph_free_data();
  graph_reset();
  range(10, 10);
  dataset_use(2);
  run({"FILL D2"});
  EXPECT_EQ(console(fills_draw), "0: No data in fill dataset \n");
}

TEST_F(Bars, SmoothedFillFollowsTheCurve) {
  // Five points, two of them missing: the three left are smoothed.
  dataset_rec *d = set(1, {0, 1, 2, 9, 4}, {0, 1, 4, 0, 16}, {0, 0, 1, 1, 0});
  d->smooth = 1;
  range(10, 20);
  run({"FILL D1"});
  console(fills_draw);
  // 261 points through (0,0) (1,1) (4,16), then back to the first.
  std::vector<std::string> o = outline();
  ASSERT_EQ(o.size(), 264u);
  EXPECT_EQ(o[0], "move 0 0");
  EXPECT_EQ(o[130], "line 1 1");
  EXPECT_EQ(o[260], "line 4 16");
  EXPECT_EQ(o[261], "line 0 0");
  EXPECT_EQ(d->np(), 3); // the data set keeps its present points
}

TEST_F(Bars, ErrorBarsPercentConstantAndFromADataSet) {
  range(10, 100);
  g_set_hei(0.3);
  dataset_rec *d = set(1, {2, 4, 6}, {50, 20, 40});
  d->err_up = "10%";
  d->err_down = "10%";
  dataset_rec *e = set(2, {5}, {30});
  e->err_up = "D3";
  e->err_width = 1;
  set(3, {0}, {7});
  dataset_rec *h = set(4, {5, 8}, {60, 70}, {0, 1});
  h->herr_left = "1";
  h->herr_right = "50%";
  EXPECT_EQ(console(errbars_draw), "");
  std::vector<std::string> want{
      // d1: 10% of each y, up and down, caps 0.1 wide (a third of the height)
      "move 2 50", "line 2 55", "move 1.95 55", "line 2.05 55", "move 2 50", "line 2 45",
      "move 1.95 45", "line 2.05 45", "move 4 20", "line 4 22", "move 3.95 22", "line 4.05 22",
      "move 4 20", "line 4 18", "move 3.95 18", "line 4.05 18", "move 6 40", "line 6 44",
      "move 5.95 44", "line 6.05 44", "move 6 40", "line 6 36", "move 5.95 36", "line 6.05 36",
      // d2: up by d3's y, cap 1 wide
      "move 5 30", "line 5 37", "move 4.5 37", "line 5.5 37",
      // d4: 1 to the left, 50% of x to the right; the missing point has none
      "move 5 60", "line 4 60", "move 4 59.95", "line 4 60.05", "move 5 60", "line 7.5 60",
      "move 7.5 59.95", "line 7.5 60.05"};
  std::vector<std::string> got;
  for (const auto &l : record_log())
    if (l.rfind("move", 0) == 0 || l.rfind("line", 0) == 0) got.push_back(l);
  // The state is saved and restored round the bars: a final move may follow.
  got.resize(std::min(got.size(), want.size()));
  EXPECT_EQ(got, want);
  EXPECT_DOUBLE_EQ(d->err_width, 0.1); // the width found is kept
}

TEST_F(Bars, ErrorBarsSkipMissingPointsOfTheirDataSetAndPointsOutside) {
  range(10, 10);
  dataset_rec *d = set(1, {1, 2, 3, 11}, {1, 2, 3, 1});
  d->err_up = "D2";
  d->err_width = 0.2;
  set(2, {1, 2}, {0.5, 0.5}, {0, 1}); // shorter than d1, and point 2 missing
  console(errbars_draw);
  EXPECT_EQ(count("line"), 2); // only point 1 has a bar
}

// A bar naming a data set without points is said and left out; the other
// data sets' bars are still drawn.
TEST_F(Bars, AMissingErrorDataSetLeavesOutOnlyItsOwnBars) {
  dataset_rec *d = set(1, {1}, {1});
  d->err_up = "D3";
  d->err_line = 7;
  dataset_rec *e = set(2, {1}, {1});
  e->err_up = "1";
  record_clear();
  EXPECT_EQ(console(errbars_draw), "=== \n7: Dataset 3 doesn't exist at all\n"); // at the ERR line
  EXPECT_EQ(count("line"), 2); // d2's bar and its cap
  dataset_use(3);
  EXPECT_EQ(console(errbars_draw), "7: Dataset 3 doesn't exist\n");
  // Points all missing (a file without the column) are no points either.
  set(3, {1}, {1})->miss[0] = 1;
  EXPECT_EQ(console(errbars_draw), "7: Dataset 3 doesn't exist\n");
  EXPECT_EQ(g().gxmax, 10); // the range is back
}

} // namespace
