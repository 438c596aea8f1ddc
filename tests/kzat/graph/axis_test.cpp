// Axes and ranges: the range a graph chooses from its data, the tick spacing
// and places of linear axes, the label texts, the places of logarithmic
// axes, and what a drawn axis sends to the device.
#include <gtest/gtest.h>

#include <cmath>

#include "kzat/graph/axis.h"
#include "kzat/graph/gdraw.h"
#include "tests/kzat/graph/graph_fixture.h"

namespace {

using V = std::vector<double>;

TEST(NiceRange, WidensToWholeStepsAndAnExactEndByOneStep) {
  struct {
    double min, max, want_min, want_max;
  } cases[] = {
      {0, 10, -1, 11},
      {0.3, 9.7, 0, 10},
      {1, 4, 0.5, 4.5},
      {-3.7, 12.2, -4, 14},
      {5, 5, 5, 5},          // no spread: left alone
      {1e30, -1e30, 10, 100}, // no data at all
  };
  for (auto c : cases) {
    double lo = c.min, hi = c.max;
    nice_range(lo, hi);
    EXPECT_DOUBLE_EQ(lo, c.want_min) << c.min << " " << c.max;
    EXPECT_DOUBLE_EQ(hi, c.want_max) << c.min << " " << c.max;
  }
}

TEST(AxisTicks, SpacingAndPlacesOfLinearAxes) {
  struct {
    double min, max;
    int nticks;
    double dticks, want_d, first, last;
    size_t count;
  } cases[] = {
      {0, 10, 0, 0, 1, 0, 10, 11},
      {0, 7, 0, 0, 1, 0, 7, 8},
      {0, 1, 0, 0, 0.1, 0, 1, 11},
      {-3.7, 12.2, 0, 0, 2, -2, 12, 8},
      {0, 10, 4, 0, 2.5, 0, 10, 5},
      {0, 10, 0, 0.5, 0.5, 0, 10, 21},
      {0, 100, 0, 1, 10, 0, 100, 11}, // 100 ticks asked: automatic spacing
      // Ends a whole number of steps away, though max / dticks rounds below it.
      {0, 0.7, 0, 0, 0.1, 0, 0.7, 8},
      {0, 0.3, 0, 0, 0.05, 0, 0.3, 7},
      {-0.7, 0, 0, 0, 0.1, -0.7, 0, 8},
      {0.1, 0.7, 0, 0.3, 0.3, 0.3, 0.6, 2}, // ends off the steps stay inside
  };
  for (auto c : cases) {
    axis_rec a;
    a.min = c.min;
    a.max = c.max;
    a.nticks = c.nticks;
    a.dticks = c.dticks;
    testing::internal::CaptureStdout();
    axis_ticks t = axis_linear_ticks(a);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.dticks == 1 ? "0: too many ticks \n" : "") << c.min << " " << c.max;
    EXPECT_DOUBLE_EQ(t.dticks, c.want_d) << c.min << " " << c.max;
    ASSERT_EQ(t.places.size(), c.count) << c.min << " " << c.max;
    EXPECT_NEAR(t.places.front(), c.first, 1e-12);
    EXPECT_NEAR(t.places.back(), c.last, 1e-12);
  }
}

TEST(AxisTicks, NofirstNolastAndAnEmptyRange) {
  axis_rec a;
  a.max = 10;
  a.nofirst = a.nolast = 1;
  axis_ticks t = axis_linear_ticks(a);
  EXPECT_EQ(t.places, (V{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  axis_rec b;
  b.min = b.max = 3;
  testing::internal::CaptureStdout();
  t = axis_linear_ticks(b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0: Axis range error min=3 max=3 \n");
  EXPECT_DOUBLE_EQ(t.max, 13);
  EXPECT_EQ(t.places.size(), 11u);
  axis_rec c;
  c.max = 1000;
  c.dticks = 20; // 50 places
  EXPECT_TRUE(axis_linear_ticks(c).too_many);
}

TEST_F(Graph, CountsTooLargeForAWholeNumberAskForTooManyTicks) {
  EXPECT_EQ(run({"XAXIS MIN 0 MAX 10 NTICKS 1E10 NSUBTICKS 1E10 DPOINTS 1E10"}), "");
  EXPECT_GT(axis(1).nticks, 90);
  EXPECT_GT(axis(1).nsubticks, 0);
  EXPECT_GT(axis(1).dpoints, 0);
  testing::internal::CaptureStdout();
  axis_ticks t = axis_linear_ticks(axis(1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0: too many ticks \n");
  EXPECT_DOUBLE_EQ(t.dticks, 1);
}

TEST(AxisLabel, NumbersAreTrimmedAndKeepADecimalForFractionalSteps) {
  struct {
    double v, dticks;
    int dpoints;
    const char *want;
  } cases[] = {
      {2, 1, 0, "2"},
      {2, 0.5, 0, "2.0"},
      {0.25, 0.05, 0, "0.25"},
      {-3, 1, 0, "-3"},
      {0, 0.1, 0, "0.0"},
      {2e-17, 1, 0, "0"},
      {-1e-9, 0.1, 0, "0.0"},
      {15e6, 5e6, 0, "1.5e+07"},
      {1e7, 1e6, 0, "1.e+07"},
      {2.5, 0.5, 3, "2.500"},
      {0.000001, 0.000001, 0, "1.e-06"},
  };
  for (auto c : cases) EXPECT_EQ(axis_label(c.v, c.dticks, c.dpoints), c.want) << c.v;
}

TEST(AxisLog, DecadeLengthChoosesTheLabelledDigits) {
  axis_rec a;
  a.log = 1;
  a.min = 1;
  a.max = 1000;
  a.base = 0.3;
  a.length = 10; // a decade of 3.33 cm: 2 and 5 labelled, not every digit
  EXPECT_EQ(axis_log_places(a), (V{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}));
  a.length = 30; // 10 cm a decade: every digit
  std::vector<double> p = axis_log_places(a);
  EXPECT_EQ(p.size(), 28u);
  EXPECT_NEAR(p[6], 7, 1e-12);
  a.length = 3; // 1 cm a decade: powers of ten only
  a.min = 0.03;
  a.max = 250;
  EXPECT_EQ(axis_log_places(a), (V{0.1, 1, 10, 100}));
  a.min = 0;
  testing::internal::CaptureStdout();
  p = axis_log_places(a);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0: FATAL ERROR, LOG AXIS WITH MIN OF ZERO***\n");
  EXPECT_EQ(a.min, 1);
  EXPECT_EQ(p, (V{1, 10, 100}));
  a.length = 30; // a max whose digit rounds below 3 is still the last place
  a.min = 0.1;
  a.max = 0.3;
  p = axis_log_places(a);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p.back(), 0.3, 1e-12);
}

class AxisDrawing : public Graph {
protected:
  // The lines axis a draws on min..max, length cm long with base, from (x, y).
  static std::vector<std::string> drawn(axis_rec &a, double min, double max, double length, double base,
                                        double x, double y) {
    a.min = min;
    a.max = max;
    a.length = length;
    a.base = base;
    g_move(x, y);
    record_clear();
    axis_draw(a);
    return ops("line");
  }
};

// A drawn x axis: side line, subticks every 0.5, ticks every 1 (page 20 x 20
// on the recording device, lengths in cm).
TEST_F(AxisDrawing, AnXAxisDrawsItsLineTicksAndSubticks) {
  axis_rec &a = axis(1);
  a.off[axis_off_labels] = 1;
  auto lines = drawn(a, 0, 10, 10, 0.5, 2, 3);
  // 1 side line, 21 subticks, 11 ticks.
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0], "line 12 3");
  EXPECT_EQ(lines[2], "line 2.5 3.05"); // the subtick at 0.5, 0.05 long
  EXPECT_EQ(lines[22], "line 2 3.1");   // the first tick, base / 5 long
  EXPECT_EQ(lines[32], "line 12 3.1");
}

// The top axis points its ticks down into the box.
TEST_F(AxisDrawing, TopAndRightAxesTickInwards) {
  axis_rec &a = axis(4);
  a.off[axis_off_subticks] = 1;
  auto lines = drawn(a, 0, 1, 5, 1, 10, 2);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[1], "line 9.8 2");
  EXPECT_EQ(lines[11], "line 9.8 7");
}

// Every axis, x, y, x2 and y2, keeps the tick, the subtick and the label at
// its end when max / dticks rounds just below a whole number of steps.
TEST_F(AxisDrawing, AnAxisEndingOnAWholeStepDrawsItsLastTickAndLabel) {
  struct {
    double max;
    size_t subticks, ticks;
    const char *last_label;
  } ranges[] = {
      {0.7, 15, 8, "0.7"}, // ticks every 0.1, subticks every 0.05
      {0.3, 13, 7, "0.3"}, // ticks every 0.05, subticks every 0.025
  };
  const char *last_tick[] = {"", "line 7 3.1", "line 2.1 8", "line 7 2.9", "line 1.9 8"};
  for (auto r : ranges)
    for (int type = 1; type <= 4; type++) {
      graph_reset();
      axis_rec &a = axis(type);
      a.off[axis_off_labels] = 1;
      auto lines = drawn(a, 0, r.max, 5, 0.5, 2, 3);
      ASSERT_EQ(lines.size(), 1 + r.subticks + r.ticks) << r.max << " axis " << type;
      EXPECT_EQ(lines.back(), last_tick[type]) << r.max << " axis " << type;
      EXPECT_EQ(a.names.back(), r.last_label) << r.max << " axis " << type;
    }
}

} // namespace

namespace {

// MINUS TRUE (or SET MINUS TRUE before the graph) writes the labels' minus
// signs as the true minus, a graph's own MINUS line winning; without either
// they keep the hyphen.
TEST_F(AxisDrawing, MinusTrueWritesTheTrueMinusInLabels) {
  struct Case {
    bool set_minus;
    const char *line; // a graph line, or ""
    const char *first_label;
  };
  const Case cases[] = {
      {false, "", "-1.0"},
      {false, "MINUS TRUE", "\\minus 1.0"},
      {true, "", "\\minus 1.0"},
      {true, "MINUS FALSE", "-1.0"},
  };
  for (const Case &c : cases) {
    graph_set_minus(c.set_minus);
    graph_reset();
    if (*c.line) graph_command(c.line);
    axis_rec &a = axis(1);
    a.off[axis_off_labels] = 0;
    drawn(a, -1, 1, 5, 0.5, 2, 3);
    ASSERT_FALSE(a.names.empty());
    EXPECT_EQ(a.names.front(), c.first_label) << c.set_minus << " " << c.line;
  }
  graph_set_minus(false);
  testing::internal::CaptureStdout();
  graph_command("MINUS MAYBE");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0: MINUS expects TRUE or FALSE, not {MAYBE} \n");
}

} // namespace
