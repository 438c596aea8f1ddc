/*
 * Checks how a LET Gn line turns an expression in X and Y into a named grid. Each test hands a
 * line straight to let_run, then fetches the result with grid_lookup or searches the captured
 * messages. Faulty lines must name their fault and leave no grid behind.
 */
#include "kzat/graph/gridlet.h"

#include "kzat/graph/dataset.h"
#include "kzat/grid/grid_read.h"
#include "tests/kzat/graph/graph_fixture.h"

namespace {

class GridLet : public Graph {
protected:
  // The added newline flushes a blank that a message may leave pending, so a line without
  // complaints returns exactly one newline.
  static std::string let(const std::string &line) {
    testing::internal::CaptureStdout();
    let_run(line);
    msg_out("\n");
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(GridLet, TabulatesOverTheRange) {
  EXPECT_EQ(let("LET G1 = X+10*Y FROM 0,0 TO 2,1 POINTS 3,2"), "\n");
  const Grid *g = grid_lookup("G1");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->nx, 3);
  EXPECT_EQ(g->ny, 2);
  // Column 2 is x = 2 and row 1 is y = 1, giving 2 + 10 * 1 = 12.
  EXPECT_DOUBLE_EQ(g->at(2, 1), 12);
  EXPECT_DOUBLE_EQ(g->at(1, 0), 1);
  // One range for both, 101 points by default; X is no data set's X.
  let("LET G2 = X*Y FROM -1 TO 1");
  g = grid_lookup("G2");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->nx, 101);
  EXPECT_EQ(g->ymin, -1);
  EXPECT_DOUBLE_EQ(g->at(100, 0), -1);
}

// The points with no value are holes, told once with their number.
TEST_F(GridLet, PointsWithoutValueAreHoles) {
  // X takes 0, 1 and 2; the middle column divides by zero in each of its 4 rows, hence 4 holes.
  std::string out = let("LET G3 = 1/(X-1) FROM 0,0 TO 2,3 POINTS 3,4");
  const Grid *g = grid_lookup("G3");
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(Grid::hole(g->at(1, 2)));
  EXPECT_DOUBLE_EQ(g->at(2, 3), 1);
  EXPECT_NE(out.find("4 points of G3 have no value, left as holes"), std::string::npos) << out;
}

TEST_F(GridLet, BadLines) {
  struct Case {
    const char *line, *message;
  } cases[] = {
      {"LET G1 = X FROM 0 POINTS 3", "Expecting LET Gn = expression FROM x1,y1 TO x2,y2"},
      {"LET G1 = X FROM 0 TO 1 STEP 3", "Unrecognized LET Gn option {STEP}"},
      {"LET G1 = X FROM 0 TO 1 POINTS 0", "POINTS 0,0 is no grid size"},
      {"LET G100 = X FROM 0 TO 1", "Grid number out of range 1..99 {G100}"},
      {"LET G1 X FROM 0 TO 1", "When expecting {=}"},
  };
  for (auto &c : cases) {
    std::string out = let(c.line);
    EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
  }
  // The lookup runs under capture so that anything it prints about the absent grid stays out of
  // the test output.
  testing::internal::CaptureStdout();
  EXPECT_EQ(grid_lookup("G1"), nullptr);
  testing::internal::GetCapturedStdout();
}

} // namespace
