// The grid generator's answer reading, range parsing and grid size.
#include "surfgen/surfgen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

namespace {

// Blanks, tabs, commas and colons all separate, and a run of them counts once. A missing minimum
// is 0, a missing maximum 30 and a missing step a thirtieth of the range, so "3" gives 27/30. A
// fourth number is ignored.
TEST(Surfgen, RangeAnswersFillInWhatIsMissing) {
  struct Case {
    const char *text;
    double min, max, step;
  } cases[] = {
      {"", 0, 30, 1},
      {"0,10", 0, 10, 10 / 30.0},
      {"0 10 0.5", 0, 10, 0.5},
      {"-1:1:0.25", -1, 1, 0.25},
      {" 5 ,, 35\t", 5, 35, 1},
      {"1,2,0.5,99", 1, 2, 0.5},
      {"3", 3, 30, 27 / 30.0},
  };
  for (const Case &c : cases) {
    // Values no case expects, so an output left unset shows up.
    double min = -9, max = -9, step = -9;
    get_range(c.text, min, max, step);
    EXPECT_EQ(min, c.min) << c.text;
    EXPECT_EQ(max, c.max) << c.text;
    EXPECT_EQ(step, c.step) << c.text;
  }
}

// The count includes both ends: 0 to 10 by 0.5 gives 21. A step of zero, one pointing away from
// max, a count too large to use and a NaN limit all give -1.
TEST(Surfgen, GridSizeRefusesStepsThatGiveNoGrid) {
  struct Case {
    double min, max, step;
    long count;
  } cases[] = {
      {0, 30, 1, 31},     {0, 10, 0.5, 21},  {0, 10, 10 / 30.0, 31}, {10, 0, -2, 6},
      {5, 5, 1, 1},       {5, 5, -1, 1},     {0, 10, 0, -1},         {0, 0, 0, -1},
      {0, 10, -1, -1},    {10, 0, 1, -1},    {0, 1, 1e-300, -1},     {0, NAN, 1, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(surfgen_count(c.min, c.max, c.step), c.count) << c.min << " " << c.max << " " << c.step;
}

TEST(Surfgen, AnswersLoseCommentsBlanksAndCarriageReturns) {
  std::string path = testing::TempDir() + "surfgen." + std::to_string(getpid()) + ".answers.let";
  std::ofstream(path) << "demo.z ! the data file\r\n0, 30, 1\n\n! all comment\nx*y";
  std::ifstream in(path);
  ASSERT_TRUE(in);
  surfgen_input(&in);
  EXPECT_EQ(get_line(), "demo.z ");
  EXPECT_EQ(get_line(), "0, 30, 1");
  EXPECT_EQ(get_line(), "");
  EXPECT_EQ(get_line(), "");
  EXPECT_EQ(get_line(), "x*y"); // a last line without a newline
  // get_line ends the process when the input runs out; EXPECT_EXIT runs it in a child, so the test
  // carries on.
  EXPECT_EXIT(get_line(), testing::ExitedWithCode(1), "");
  // Detaches the reader from in, which is about to go out of scope.
  surfgen_input(nullptr);
  std::remove(path.c_str());
  std::string eq = " x * y\t+ 1 ";
  stripblank(eq);
  EXPECT_EQ(eq, "x*y+1");
}

} // namespace
