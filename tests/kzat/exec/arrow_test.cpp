// Arrow heads: barbs for a line-only device, a filled triangle for a device
// that fills paths; either way the line ends at its target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kzat/device/record.h"
#include "kzat/exec/arrow.h"
#include "kzat/graphics/graphics.h"
#include "tests/kzat/graphics/core_fixture.h"

namespace {

// The core on the recording device, curves drawn by the device itself, text
// height 2 so that barbs are 1 cm long, the current point at (1, 1).
class Arrow : public Core {
protected:
  void SetUp() override {
    Core::SetUp();
    record_set_flatten(false);
    g_set_hei(2);
    g_move(1, 1);
    record_clear();
  }
  void TearDown() override {
    arrow_set_fillpath(false);
    Core::TearDown();
  }
  // The log without the polyline flushes.
  static std::vector<std::string> drawn() {
    std::vector<std::string> out;
    for (const auto &e : record_log())
      if (e != "flush") out.push_back(e);
    return out;
  }
};

TEST_F(Arrow, NoMaskIsAPlainLine) {
  arrow_line(4, 1, 0);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"line 4 1"}));
}

TEST_F(Arrow, BarbsRunBackAlongTheLineTenDegreesOff) {
  arrow_line(4, 1, 2);
  // line, then barb, back to the tip, barb, back to the tip.
  const auto log = drawn();
  ASSERT_EQ(log.size(), 5u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[0], "line 4 1");
  double x, y;
  ASSERT_EQ(std::sscanf(log[1].c_str(), "line %lf %lf", &x, &y), 2);
  EXPECT_NEAR(x, 4 - std::cos(10 * 3.14159265 / 180), 1e-7);
  EXPECT_NEAR(std::abs(y - 1), std::sin(10 * 3.14159265 / 180), 1e-7);
  EXPECT_EQ(log[2], "move 4 1");
  EXPECT_EQ(log[4], "move 4 1");
  EXPECT_EQ(count("fill"), 0);
}

TEST_F(Arrow, AFillingDeviceGetsClosedTrianglesAtBothEnds) {
  arrow_set_fillpath(true);
  arrow_line(4, 1, 3);
  EXPECT_EQ(count("closepath"), 2);
  EXPECT_EQ(count("fill"), 2);
  EXPECT_EQ(g_get_path(), 0); // path mode is left as it was
  double x, y;
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 1);
}

// A head is filled in the line's colour, whatever the fill colour is; the
// fill colour is left as it was.
TEST_F(Arrow, HeadsAreFilledInTheLinesColour) {
  arrow_set_fillpath(true);
  g_set_color(0x01FF0000);
  g_set_fill(0x010000FF);
  record_clear();
  arrow_line(4, 1, 1);
  std::vector<std::string> fills;
  std::string fill_colour;
  for (const std::string &e : record_log()) {
    if (e.rfind("set_fill", 0) == 0) fill_colour = e;
    if (e == "fill") fills.push_back(fill_colour);
  }
  EXPECT_EQ(fills, std::vector<std::string>{"set_fill 1ff0000"});
  EXPECT_EQ(g_get_fill(), 0x010000FFu);
}

} // namespace
