// The graphics state: matrix composition, bounds, messages, the polyline flag.
#include <cmath>

#include "tests/kzat/graphics/core_fixture.h"

namespace {


// The parameter is a plain function pointer, so only lambdas without captures fit: they act on the
// global graphics state and need locals of their own. Captures can't nest, since gtest stops on a
// second CaptureStdout before the first is collected.
std::string captured(void (*f)()) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST_F(Core, RotationTurnsAboutTheCurrentPoint) {
  g_move(2, 1);
  g_rotate(90);
  double px, py;
  // (3, 1) lies one unit right of the pivot (2, 1); a quarter turn counterclockwise puts it one
  // unit above, at (2, 2).
  g_dev(3, 1, &px, &py);
  EXPECT_NEAR(px, 2, 1e-8);
  EXPECT_NEAR(py, 2, 1e-8);
  // The user point (2, 1) stays where it was on the page.
  g_dev(2, 1, &px, &py);
  EXPECT_NEAR(px, 2, 1e-8);
  EXPECT_NEAR(py, 1, 1e-8);
}

// The order matters: the scale comes after the turn, so its x factor stretches the user's x axis,
// which by then points up the page.
TEST_F(Core, ScaleActsAlongTheRotatedAxesAboutTheCurrentPoint) {
  g_move(3, 4);
  g_rotate(90);
  g_scale(2, 1);
  double dx, dy, px, py;
  g_dev_rel(1, 0, &dx, &dy); // the rotated x axis is the page's y direction
  EXPECT_NEAR(dx, 0, 1e-8);
  EXPECT_NEAR(dy, 2, 1e-8);
  // The user's y axis now points to the page's negative x and its factor is 1, hence (-1, 0).
  g_dev_rel(0, 1, &dx, &dy);
  EXPECT_NEAR(dx, -1, 1e-8);
  EXPECT_NEAR(dy, 0, 1e-8);
  g_dev(3, 4, &px, &py);
  EXPECT_NEAR(px, 3, 1e-8);
  EXPECT_NEAR(py, 4, 1e-8);
}

TEST_F(Core, TranslateAfterScaleMovesByScaledUnits) {
  g_scale(2, 2); // about the current point (0, 0)
  g_translate(1, 1);
  double px, py;
  g_dev(0, 0, &px, &py);
  EXPECT_NEAR(px, 2, 1e-12);
  EXPECT_NEAR(py, 2, 1e-12);
  // The inverse undoes the shift of 2 page units, then the scale: (4 - 2) / 2 = 1 and (6 - 2) / 2
  // = 2.
  g_undev(4, 6, &px, &py);
  EXPECT_NEAR(px, 1, 1e-12);
  EXPECT_NEAR(py, 2, 1e-12);
}

TEST_F(Core, IdentityMatrixMapsByCopyAndEveryChangeReachesTheDevice) {
  double m[9];
  g_get_matrix(m);
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[4], 1);
  g_translate(0, 0); // the same matrix: the device hears nothing
  EXPECT_EQ(count("set_matrix"), 0);
  g_translate(1, 0);
  EXPECT_EQ(count("set_matrix"), 1);
  // The entry lists the two upper rows of the matrix, row by row, so the x shift is the third
  // number.
  EXPECT_EQ(ops("set_matrix")[0], "set_matrix 1 0 1 0 1 0");
}

TEST_F(Core, FirstLineAddsItsStartToEmptyBounds) {
  g_init_bounds();
  double x1, y1, x2, y2;
  // Empty bounds are an inverted box, low sides at 1e30 and high sides at -1e30, so the first
  // point replaces both.
  g_get_bounds(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 1e30);
  EXPECT_EQ(x2, -1e30);
  g_move(0, 0);
  g_line(1, 0);
  g_get_bounds(&x1, &y1, &x2, &y2);
  // If only the line's end counted, x1 would be 1.
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 1);
  EXPECT_EQ(y2, 0);
}

TEST_F(Core, BoundsSurviveARotationReexpressedInNewCoordinates) {
  g_init_bounds();
  g_move(0, 0);
  g_line(1, 1);
  g_move(0, 0); // the turn is about the current point
  g_rotate(45);
  double x1, y1, x2, y2;
  g_get_bounds(&x1, &y1, &x2, &y2);
  // The whole box is carried over, not just the diagonal drawn in it. In the turned axes its
  // corners (1, 0) and (0, 1) become (h, -h) and (h, h), and (1, 1) becomes (2h, 0); the line
  // alone would give a y range of 0 to 0.
  double h = std::sqrt(0.5);
  EXPECT_NEAR(x1, 0, 1e-8);
  EXPECT_NEAR(x2, 2 * h, 1e-8);
  EXPECT_NEAR(y1, -h, 1e-8);
  EXPECT_NEAR(y2, h, 1e-8);
}

// A box of no width still holds points and must not be taken for an empty one. Moving the origin
// by (1, 1) lowers its coordinates by 1: x from 2 to 1, y from 0..3 to -1..2.
TEST_F(Core, BoundsOfAVerticalLineSurviveATranslation) {
  g_init_bounds();
  g_move(2, 0);
  g_line(2, 3);
  g_translate(1, 1);
  double x1, y1, x2, y2;
  g_get_bounds(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 1);
  EXPECT_EQ(x2, 1);
  EXPECT_EQ(y1, -1);
  EXPECT_EQ(y2, 2);
  g_init_bounds();
  g_translate(1, 1); // an empty box stays empty
  g_get_bounds(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 1e30);
  EXPECT_EQ(y2, -1e30);
}

TEST_F(Core, SecondOpenChangesNothingAndZeroPageBecomesTenByTen) {
  g_open(5, 5);
  double w, h;
  g_get_usersize(&w, &h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(count("open"), 0);
  // An open page ignores g_open, so each new size needs a close first.
  g_close();
  std::string out = captured([] { g_open(0, 5); });
  EXPECT_NE(out.find("G_OPEN, Width or height was zero w=0, h=5"), std::string::npos) << out;
  // One zero side replaces both: the height of 5 is dropped too.
  g_get_usersize(&w, &h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(ops("open")[0], "open 10 10");
  // A size beyond the whole numbers the message can show is shown at the nearest one.
  g_close();
  out = captured([] { g_open(-1e12, 0); });
  EXPECT_NE(out.find("w=-2147483648, h=0"), std::string::npos) << out;
  g_close();
  out = captured([] { g_open(0, 3e9); });
  EXPECT_NE(out.find("w=0, h=2147483647"), std::string::npos) << out;
}

TEST_F(Core, ClearSetsDashLengthBeforeStyleAndDefaults) {
  record_clear();
  g_clear();
  const auto &log = record_log();
  // An entry that isn't in the log gets the log's size as its position. The two comparisons below
  // therefore prove that both entries exist as well as their order.
  auto at = [&](const std::string &e) { return std::find(log.begin(), log.end(), e) - log.begin(); };
  EXPECT_LT(at("set_dash_len 0.04"), at("set_line_style {1}"));
  EXPECT_LT(at("set_line_style {1}"), static_cast<long>(log.size()));
  EXPECT_EQ(g_get_just(), 0x100);
  EXPECT_EQ(g_get_color(), 0x01000000u);
  EXPECT_EQ(g_get_hei(), 1.0);
  EXPECT_EQ(g_get_font_width(), -1.0);
}

TEST_F(Core, AttributeMessagesAndIgnoredValues) {
  std::string out = captured([] { g_set_line_cap(5); });
  EXPECT_NE(out.find("Invalid line cap, {5}, valid numbers are \n"), std::string::npos) << out;
  EXPECT_NE(out.find("\t0= butt, 1=round, 2=projecting square \n"), std::string::npos) << out;
  // The message doesn't reject the value: an invalid cap or join is still stored, unlike a height
  // of 0 further down.
  EXPECT_EQ(g_get_line_cap(), 5);
  out = captured([] { g_set_line_join(-1); });
  EXPECT_NE(out.find("Invalid line join, {-1}, valid numbers are \n"), std::string::npos) << out;
  EXPECT_EQ(g_get_line_join(), -1);
  // A height other than the default 1 shows that the zero leaves the old value alone instead of
  // resetting it.
  g_set_hei(2);
  out = captured([] { g_set_hei(0); });
  EXPECT_NE(out.find("HEIGHT SET TO ZERO"), std::string::npos) << out;
  EXPECT_EQ(g_get_hei(), 2);
  record_clear();
  g_set_color(0);
  g_set_line_width(-1);
  g_set_dash_len(0);
  EXPECT_TRUE(record_log().empty());
  g_set_fill(0); // a fill of 0 is stored and passed on
  EXPECT_EQ(g_get_fill(), 0u);
  EXPECT_EQ(count("set_fill"), 1);
}

TEST_F(Core, LineStyleKeepsEightCharactersDeviceSeesAll) {
  g_set_line_style("123456789012");
  EXPECT_EQ(ops("set_line_style")[0], "set_line_style {123456789012}");
  EXPECT_EQ(g_get_line_style(), "12345678");
}

TEST_F(Core, GreyToColour) {
  struct Case {
    double grey;
    // The grey is scaled to 255 and cut, not rounded: 0.5 gives 127.5, so 0x7f in each of the
    // three channels.
    colortyp want;
  } cases[] = {{0.5, 0x017f7f7f}, {1, 0x01ffffff}, {0, 0x01000000}};
  for (const auto &c : cases) EXPECT_EQ(g_grey_to_color(c.grey), c.want) << c.grey;
}

TEST_F(Core, SingularMatrixIsReportedAndOutputsKept) {
  // The first two rows are equal, so the determinant is 1 * 1 - 1 * 1 = 0 and there is no inverse.
  const double flat[9] = {1, 1, 0, 1, 1, 0, 0, 0, 1};
  g_set_matrix(flat);
  double x = 7, y = 8;
  std::string out = captured([] {
    double a = 7, b = 8;
    g_undev(1, 1, &a, &b);
  });
  EXPECT_NE(out.find("Image matrix FLAT, a 1D world, giving up \n"), std::string::npos) << out;
  // Repeated outside the capture because the lambda can't reach x and y.
  g_undev(1, 1, &x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST_F(Core, PolylineFlagEndsAtMovesAndPathChanges) {
  g_move(1, 1);
  EXPECT_EQ(count("flush"), 0); // no polyline in progress
  g_line(2, 1);
  EXPECT_EQ(g_get_in_line(), 1);
  g_move(3, 3);
  EXPECT_EQ(count("flush"), 1);
  EXPECT_EQ(g_get_in_line(), 0);
  g_line(4, 3);
  // Changing the mode ends the polyline just as a move does, hence the second flush.
  g_set_path(1);
  EXPECT_EQ(count("flush"), 2);
  EXPECT_EQ(g_get_in_line(), 0);
  g_set_path(5); // any value but 1 is off
  EXPECT_EQ(g_get_path(), 0);
  g_set_path(0); // unchanged mode: nothing
  // The two entries come from the calls with 1 and 5; the 5 counts because it switches the mode
  // back off.
  EXPECT_EQ(count("set_path"), 2);
}

TEST_F(Core, ClosepathReturnsToTheLastMove) {
  g_move(1, 1);
  g_line(2, 1);
  g_line(2, 2);
  g_closepath();
  EXPECT_EQ(record_log().back(), "flush");
  EXPECT_EQ(ops("line").back(), "line 1 1");
  double x, y;
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  // In path mode the line back to the last move is still drawn, in addition to the device's own
  // closepath.
  g_set_path(1);
  g_move(5, 5);
  g_line(6, 5);
  g_closepath();
  EXPECT_EQ(count("closepath"), 1);
  EXPECT_EQ(ops("line").back(), "line 5 5");
}

TEST_F(Core, Justification) {
  struct Case {
    int just;
    double x1, y1, x2, y2; // the box 0,0 - 4,2 shifted
  } cases[] = {{0x00, 0, 0, 4, 2}, {0x11, -2, -1, 2, 1}, {0x22, -4, -2, 0, 0}, {0x102, 0, -2, 4, 0}};
  for (const auto &c : cases) {
    double x1 = 0, y1 = 0, x2 = 4, y2 = 2;
    g_dojust(&x1, &y1, &x2, &y2, c.just);
    EXPECT_EQ(x1, c.x1) << c.just;
    EXPECT_EQ(y1, c.y1) << c.just;
    EXPECT_EQ(x2, c.x2) << c.just;
    EXPECT_EQ(y2, c.y2) << c.just;
  }
  double x = 10, y = 10;
  // The extents run from 1 to 5 across and from -1 to 3 up, with their middle at (3, 1), so the
  // point becomes (10 - 3, 10 - 1).
  g_dotjust(&x, &y, 1, 5, 3, -1, 0x11); // centre: width 4, height 4
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
  x = 10, y = 10;
  // Here 0x100 overrides the vertical digit 1, while the horizontal 2 takes off the right extent:
  // 10 - 5 = 5.
  g_dotjust(&x, &y, 1, 5, 3, -1, 0x121); // on the baseline: y stays
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 10);
}

TEST_F(Core, CircleBoundsAndCurrentPointKept) {
  g_init_bounds();
  g_move(5, 5);
  g_circle_stroke(1);
  double x1, y1, x2, y2, x, y;
  g_get_bounds(&x1, &y1, &x2, &y2);
  EXPECT_NEAR(x1, 4, 1e-6);
  EXPECT_NEAR(y2, 6, 1e-6);
  // Flattened shapes move the pen as they are drawn, so the current point has to be put back
  // afterwards.
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  g_box_stroke(0, 0, 1, 1);
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
}

} // namespace
