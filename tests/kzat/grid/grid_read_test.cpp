/*
 * Checks that grid text becomes a Grid or is refused with a message, and that grids can be
 * tabulated from a function, stored and looked up. The tests of file input go through read_text,
 * which writes the text to a temporary file, reads it back and returns the outcome, the grid and
 * the messages together. A missing point does not make the input bad: it becomes a hole in the
 * lattice. Stored grids are shared state, which grid_forget clears.
 */
#include "kzat/grid/grid_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "kzat/base/msg.h"

#include <unistd.h>

namespace {

struct Read {
  bool ok;
  Grid g;
  std::string out; // the messages
};

Read read_text(const std::string &text) {
  // One file a process: the tests run side by side.
  std::string name = testing::TempDir() + "grid_read_test." + std::to_string(getpid()) + ".z";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(name) << text;
  Read r;
  testing::internal::CaptureStdout();
  r.ok = grid_read_file(name, r.g);
  msg_out("\n");
  r.out = testing::internal::GetCapturedStdout();
  std::remove(name.c_str());
  return r;
}

TEST(GridRead, SurfgenFile) {
  Read r = read_text("! nx 3 ny 2 xmin 0 xmax 1 ymin -1 ymax 1 \n1 2 3 \n4 * nan \n");
  ASSERT_TRUE(r.ok) << r.out;
  EXPECT_EQ(r.g.nx, 3);
  EXPECT_EQ(r.g.ny, 2);
  EXPECT_DOUBLE_EQ(r.g.x_at(1), 0.5);
  EXPECT_DOUBLE_EQ(r.g.y_at(1), 1);
  // at takes the column first, then the row, and the first line of values is row 0. Both * and nan
  // are read as holes.
  EXPECT_EQ(r.g.at(2, 0), 3);
  EXPECT_EQ(r.g.at(0, 1), 4);
  EXPECT_TRUE(Grid::hole(r.g.at(1, 1)));
  EXPECT_TRUE(Grid::hole(r.g.at(2, 1)));
}

// Columns in any order; the lattice point (1, 1) no line gives is a hole, as
// is the whole column x = 2 between x = 1 and x = 3.
TEST(GridRead, ColumnsAnyOrder) {
  // The x values 0, 1 and 3 have a smallest step of 1, so the lattice gets (3 - 0) / 1 + 1 = 4
  // columns, one of them without any point.
  Read r = read_text("\" x y z\n3 1 31\n1 0 10\n3 0 30\n0 1 1\n0 0 0\n");
  ASSERT_TRUE(r.ok) << r.out;
  EXPECT_EQ(r.g.nx, 4);
  EXPECT_EQ(r.g.ny, 2);
  EXPECT_EQ(r.g.xmax, 3);
  EXPECT_EQ(r.g.at(3, 1), 31);
  EXPECT_EQ(r.g.at(1, 0), 10);
  EXPECT_TRUE(Grid::hole(r.g.at(1, 1)));
  EXPECT_TRUE(Grid::hole(r.g.at(2, 0)));
}

TEST(GridRead, BadInputIsNoGrid) {
  // The first five texts have the ! header, the others are x y z columns or blank. Line numbers
  // count from 1 with the header included. In the irregular case 2.5 is no whole number of steps
  // of 1 from 0.
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"! nx 3 ny 2 xmin 0 xmax 1 ymin 0 ymax 1 \n1 2 3 \n4 5 \n", "line 3: 2 values, nx is 3"},
      {"! nx 3 ny 3 xmin 0 xmax 1 ymin 0 ymax 1 \n1 2 3 \n4 5 6 \n", "2 rows, ny is 3"},
      {"! nx 2 ny 1 xmin 0 xmax 1 ymin 0 ymax 1 \n1 2\n3 4\n", "2 rows, ny is 1"},
      {"! nx 2 ny 1 xmin 0 xmax 1 ymin 0 ymax 1 \n1 two\n", "line 2: {two} is not a number"},
      {"! nx 2 ny 1 xmin 0 ymin 0 ymax 1 \n1 2\n", "expecting ! nx n ny n xmin a xmax b ymin c ymax d"},
      {"0 0 1\n1 0 2\n2.5 0 3\n", "the points are not on a regular grid"},
      {"0 0 1\n1 0 2\n1 0 3\n", "line 3: x 1 y 0 given twice"},
      {"0 0 1\n1 0\n", "line 2: 2 values, expecting x y z"},
      {"0 a 1\n", "line 1: {a} is not a number"},
      {"\n\n", "holds no points"},
  };
  for (auto &c : cases) {
    Read r = read_text(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    // Only a part of the output is compared, so the wording around the message may differ.
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.text << "\n" << r.out;
  }
}

TEST(GridRead, Tabulate) {
  Grid g;
  // The points are x 0, 1, 2 by y 0, 1. Only (0, 1) takes the root of a negative number, which is
  // NaN; (1, 1) gives 0, a proper value.
  long holes = grid_tabulate([](double x, double y) { return std::sqrt(x - y); }, 0, 2, 0, 1, 3, 2, g);
  EXPECT_EQ(holes, 1); // x 0, y 1
  EXPECT_DOUBLE_EQ(g.at(2, 1), 1);
  EXPECT_TRUE(Grid::hole(g.at(0, 1)));
}

TEST(GridRead, LookupAndUsable) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(grid_lookup("G3"), nullptr);
  Grid small;
  grid_tabulate([](double, double) { return 1.0; }, 0, 1, 0, 1, 1, 5, small);
  EXPECT_FALSE(grid_usable(small, "G1"));
  Grid empty;
  grid_tabulate([](double, double) { return NAN; }, 0, 1, 0, 1, 2, 2, empty);
  EXPECT_FALSE(grid_usable(empty, "G2"));
  // This grid was just found unusable, yet it is stored and found: lookup tells whether a grid
  // exists, not whether it can be drawn.
  grid_store(3, small);
  EXPECT_NE(grid_lookup("G3"), nullptr);
  EXPECT_EQ(grid_lookup("no-such-file.z"), nullptr);
  grid_forget();
  EXPECT_EQ(grid_lookup("G3"), nullptr);
  msg_out("\n");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("No grid G3"), std::string::npos) << out;
  EXPECT_NE(out.find("has 1 x 5 points, at least 2 x 2 needed"), std::string::npos) << out;
  EXPECT_NE(out.find("has no values, every point is missing"), std::string::npos) << out;
  EXPECT_NE(out.find("Unable to open grid file {no-such-file.z}"), std::string::npos) << out;
}

} // namespace
