// Flattening: step counts, arc pieces, rounded corners, hatching, CURVE, clipping.
#include <cmath>
#include <cstdio>

#include "kzat/graphics/curves.h"
#include "tests/kzat/graphics/core_fixture.h"

namespace {

struct Pt {
  double x, y;
};

// The points of the "line" or "move" entries, in order.
std::vector<Pt> points(const std::string &name) {
  std::vector<Pt> out;
  for (const auto &e : record_log()) {
    Pt p;
    if (e.rfind(name + " ", 0) == 0 && std::sscanf(e.c_str() + name.size(), "%lf %lf", &p.x, &p.y) == 2)
      out.push_back(p);
  }
  return out;
}

double rad(double deg) { return deg * 3.14159265 / 180; }

TEST_F(Core, BezierStepsFollowTheEndPointDistance) {
  struct Case {
    double dx, dy; // end point from the start (1, 1)
    int lines;     // lines the curve becomes
  } cases[] = {
      {0.03, 0.02, 1}, // below 0.1: one line to the end
      {0.1, 0.1, 4},   // below 0.3: 3 steps and the opening point
      {0.2, 0.2, 6},   // below 0.5: 5 steps
      {0.5, 0, 11},    // the default 10
      {3, 0, 11},      // 3.0 is not above 3.0
      {2, 2, 21},      // above 3.0: 20
  };
  for (const auto &c : cases) {
    g_move(1, 1);
    record_clear();
    g_bezier(5, 7, -3, 2, 1 + c.dx, 1 + c.dy);
    auto ls = points("line");
    ASSERT_EQ(static_cast<int>(ls.size()), c.lines) << c.dx << "," << c.dy;
    EXPECT_NEAR(ls.back().x, 1 + c.dx, 1e-12);
    EXPECT_NEAR(ls.back().y, 1 + c.dy, 1e-12);
    if (c.lines > 1) {
      EXPECT_EQ(ls.front().x, 1); // a line of no length opens the polyline at the start
      EXPECT_EQ(ls.front().y, 1);
    }
  }
}

TEST_F(Core, BezierPointsLieOnTheCubic) {
  g_move(0, 0);
  record_clear();
  g_bezier(0, 4, 4, 4, 4, 0); // distance 4: 20 steps
  auto ls = points("line");
  ASSERT_EQ(ls.size(), 21u);
  EXPECT_NEAR(ls[10].x, 2, 1e-12); // t = 0.5: (2, 3)
  EXPECT_NEAR(ls[10].y, 3, 1e-12);
  EXPECT_NEAR(ls[5].x, 0.25 * 0.25 * 3 * 4 * 0.75 + 0.25 * 0.25 * 0.25 * 4, 1e-12);
}

TEST_F(Core, ArcPiecesOfAtMostSixtyDegrees) {
  struct Case {
    double t1, t2;
    int pieces;
  } cases[] = {{0, 90, 2}, {0, 60, 2}, {0, 59, 1}, {0, 360, 7}, {270, 90, 4}, {10, 10, 1}};
  for (const auto &c : cases) {
    g_move(0, 0);
    record_clear();
    g_arc(1, c.t1, c.t2, 3, 2);
    EXPECT_EQ(count("bezier"), c.pieces) << c.t1 << " " << c.t2;
    // Each piece starts with a move to its start; the pen ends at the centre.
    auto mv = points("move");
    ASSERT_EQ(static_cast<int>(mv.size()), 2 * c.pieces);
    double t2 = c.t2 < c.t1 ? c.t2 + 360 : c.t2;
    EXPECT_NEAR(mv[0].x, 3 + std::cos(rad(c.t1)), 1e-9);
    EXPECT_NEAR(mv[0].y, 2 + std::sin(rad(c.t1)), 1e-9);
    EXPECT_EQ(mv.back().x, 3);
    EXPECT_EQ(mv.back().y, 2);
    auto ls = points("line");
    EXPECT_NEAR(ls[ls.size() - 1].x, 3 + std::cos(rad(t2)), 1e-9);
    EXPECT_NEAR(ls[ls.size() - 1].y, 2 + std::sin(rad(t2)), 1e-9);
    EXPECT_EQ(g_get_in_line(), 0);
  }
}

TEST_F(Core, ArcOfCountlessTurnsIsDrawnAsOneTurn) {
  struct Case {
    double t1, t2;
    int pieces;
  } cases[] = {{0, 720, 13}, {5, 36005, 601}, {0, 3.6e6, 7}, {30, 1e300, 7}};
  for (const auto &c : cases) {
    record_clear();
    g_arc(1, c.t1, c.t2, 0, 0);
    EXPECT_EQ(count("bezier"), c.pieces) << c.t2;
  }
}

TEST_F(Core, ArcPieceControlPointsAtAThirdOfTheChord) {
  g_arc(2, 0, 45, 0, 0); // one piece
  auto bz = ops("bezier");
  ASSERT_EQ(bz.size(), 1u);
  double x1, y1, x2, y2, x3, y3;
  ASSERT_EQ(std::sscanf(bz[0].c_str(), "bezier %lf %lf %lf %lf %lf %lf", &x1, &y1, &x2, &y2, &x3, &y3), 6);
  double chord = 2 * 2 * std::sin(rad(22.5));
  EXPECT_NEAR(x1, 2, 1e-5); // the tangent at 0 degrees points up
  EXPECT_NEAR(y1, chord / 3, 1e-5);
  EXPECT_NEAR(std::hypot(x2 - x3, y2 - y3), chord / 3, 1e-5);
}

TEST_F(Core, ArcInPathModeJoinsItsPiecesWithLines) {
  g_set_path(1);
  g_move(0, 0);
  record_clear();
  g_arc(1, 0, 90, 0, 0);
  EXPECT_EQ(count("move"), 0);
  EXPECT_EQ(g_get_in_line(), 1);
  EXPECT_EQ(record_log().at(1), "line 1 0"); // after the arc itself
}

TEST_F(Core, CircleIsSevenPiecesAndNarcDrawsLikeArc) {
  g_move(1, 1);
  record_clear();
  g_circle_fill(0.5);
  EXPECT_EQ(count("bezier"), 7);
  record_clear();
  g_narc(1, 10, 100, 0, 0);
  auto n = points("line");
  record_clear();
  g_arc(1, 10, 100, 0, 0);
  auto a = points("line");
  ASSERT_EQ(n.size(), a.size());
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_EQ(n[i].x, a[i].x);
    EXPECT_EQ(n[i].y, a[i].y);
  }
}

TEST_F(Core, RoundedCornerTangentPointsAreRFromTheCorner) {
  struct Case {
    double x1, y1, x2, y2; // corner, end; the start is (0, 0)
    double t1x, t1y, t2x, t2y;
  } cases[] = {
      {2, 0, 2, 2, 1.5, 0, 2, 0.5},   // left turn
      {2, 0, 2, -2, 1.5, 0, 2, -0.5}, // right turn
  };
  for (const auto &c : cases) {
    g_move(0, 0);
    record_clear();
    g_arcto(c.x1, c.y1, c.x2, c.y2, 0.5);
    auto ls = points("line");
    ASSERT_GE(ls.size(), 3u);
    EXPECT_NEAR(ls[0].x, c.t1x, 1e-6);
    EXPECT_NEAR(ls[0].y, c.t1y, 1e-6);
    auto bz = ops("bezier");
    ASSERT_EQ(bz.size(), 1u);
    double cx1, cy1, cx2, cy2, ex, ey;
    std::sscanf(bz[0].c_str(), "bezier %lf %lf %lf %lf %lf %lf", &cx1, &cy1, &cx2, &cy2, &ex, &ey);
    EXPECT_NEAR(ex, c.t2x, 1e-6);
    EXPECT_NEAR(ey, c.t2y, 1e-6);
    // Controls: each tangent point moved chord / 2.5 towards the corner.
    double chord = std::hypot(c.t2x - c.t1x, c.t2y - c.t1y);
    EXPECT_NEAR(std::hypot(cx1 - c.t1x, cy1 - c.t1y), chord / 2.5, 1e-6);
    EXPECT_NEAR(std::hypot(cx2 - c.t2x, cy2 - c.t2y), chord / 2.5, 1e-6);
    EXPECT_EQ(ls.back().x, c.x2);
    EXPECT_EQ(ls.back().y, c.y2);
    double x, y;
    g_get_xy(&x, &y);
    EXPECT_EQ(x, c.x2);
    EXPECT_EQ(g_get_in_line(), 1);
  }
}

TEST_F(Core, RoundedCornerThatTurnsStraightBackStaysSharp) {
  g_move(0, 0);
  record_clear();
  g_arcto(2, 0, 0, 0, 0.5);
  for (const auto &p : points("line")) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GE(p.x, -1e-9);
    EXPECT_LE(p.x, 2 + 1e-9);
  }
}

TEST_F(Core, BoxHatchingByLuminance) {
  struct Case {
    colortyp fill;
    bool hatched;
  } cases[] = {{0x01ffffff, false}, {0x01fbfbfb, false}, {0x01fafafa, true},
               {0x01000000, true},  {0xff000000, false}}; // the last is CLEAR
  for (const auto &c : cases) {
    g_set_fill(c.fill);
    g_move(7, 7);
    record_clear();
    g_box_fill(3, 2, 1, 1); // corners in any order
    EXPECT_EQ(count("line") > 0, c.hatched) << std::hex << c.fill;
    double x, y;
    g_get_xy(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
  }
}

TEST_F(Core, BlackHatchingSpacingAndColour) {
  g_set_color(0x01ff0000);
  g_set_fill(0x01000000);
  record_clear();
  g_box_fill(1, 1, 3, 2);
  auto mv = points("move");
  auto ls = points("line");
  ASSERT_GT(ls.size(), 10u);
  ASSERT_GE(mv.size(), ls.size()); // a move before each line, then back to the current point
  double s = 50.0 / 700;
  for (size_t i = 0; i < ls.size(); i++) {
    EXPECT_GE(mv[i].x, 1 - 1e-12);
    EXPECT_LE(ls[i].x, 3 + 1e-12);
    EXPECT_GE(std::fmin(mv[i].y, ls[i].y), 1 - 1e-12);
    EXPECT_LE(std::fmax(mv[i].y, ls[i].y), 2 + 1e-12);
  }
  // Unclipped lines run from x1 at y to x2 at y + s - 0.4, y a step of s apart.
  std::vector<double> starts;
  for (size_t i = 0; i < ls.size(); i++)
    if (mv[i].x == 1 && ls[i].x == 3) starts.push_back(mv[i].y);
  ASSERT_GE(starts.size(), 2u);
  for (size_t i = 1; i < starts.size(); i++) EXPECT_NEAR(starts[i] - starts[i - 1], s, 1e-9);
  auto col = ops("set_color");
  ASSERT_EQ(col.size(), 2u);
  EXPECT_EQ(col[0], "set_color 1000000");
  EXPECT_EQ(col[1], "set_color 1ff0000");
}

TEST_F(Core, EmptyBoxIsNotHatched) {
  g_box_fill(1, 1, 1, 3);
  g_box_fill(1, 1, 4, 1);
  EXPECT_EQ(count("line"), 0);
}

TEST_F(Core, BoxOutline) {
  g_move(9, 9);
  record_clear();
  record_set_flatten(false);
  g_box_stroke(1, 2, 3, 4);
  EXPECT_EQ(record_log().front(), "box_stroke 1 2 3 4");
  record_set_flatten(true);
  record_clear();
  g_box_stroke(1, 2, 3, 4);
  auto ls = points("line");
  ASSERT_EQ(ls.size(), 4u);
  Pt want[] = {{3, 2}, {3, 4}, {1, 4}, {1, 2}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(ls[i].x, want[i].x);
    EXPECT_EQ(ls[i].y, want[i].y);
  }
  EXPECT_EQ(points("move").back().x, 9);
}

TEST_F(Core, CurveThroughRelativePoints) {
  struct Case {
    int displacements;
    int segments;
  } cases[] = {{2, 0}, {3, 1}, {5, 3}, {28, 26}};
  for (const auto &c : cases) {
    g_move(1, 1);
    record_clear();
    g_curve_begin();
    for (int i = 0; i < c.displacements; i++) EXPECT_TRUE(g_curve_add(1, i % 2 ? 0.5 : -0.5));
    g_curve_end();
    EXPECT_EQ(count("bezier"), c.segments) << c.displacements;
    double x, y;
    g_get_xy(&x, &y);
    // The curve starts at the current point and ends one displacement before the last point.
    EXPECT_NEAR(x, 1 + (c.segments ? c.displacements - 2 : 0), 1e-12);
  }
}

TEST_F(Core, CurveStopsReadingAfterTwentyEightPoints) {
  g_move(0, 0);
  g_curve_begin();
  for (int i = 0; i < 28; i++) g_curve_add(1, 0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(g_curve_add(1, 0));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Too many param in curve\n"), std::string::npos) << out;
  record_clear();
  g_curve_end();
  EXPECT_EQ(count("bezier"), 26);
}

TEST(ClipSegment, Cases) {
  struct Case {
    double x1, y1, x2, y2;
    int outside;
    double cx1, cy1, cx2, cy2; // the segment left, when something is
  } cases[] = {
      {1, 1, 2, 2, 0, 1, 1, 2, 2},         // inside: unchanged
      {-1, 1, 5, 1, 0, 0, 1, 4, 1},        // through both sides
      {2, -2, 2, 6, 0, 2, 0, 2, 4},        // through top and bottom
      {-2, 0, 2, 4, 0, 0, 2, 2, 4},        // in through the left side
      {5, 1, 6, 2, 1, 0, 0, 0, 0},         // wholly right
      {1, 5, 2, 7, 1, 0, 0, 0, 0},         // wholly above
      {-3, 1, -1, 2, 1, 0, 0, 0, 0},       // wholly left
      {1, -3, 2, -1, 1, 0, 0, 0, 0},       // wholly below
      {5, 1, 5, 2, 1, 0, 0, 0, 0},         // vertical, right of the box
      {3, 5, 5, 3, 0, 4, 4, 4, 4},         // touches the corner only
  };
  for (const auto &c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    int out = clip_segment(&x1, &y1, &x2, &y2, 0, 0, 4, 4);
    EXPECT_EQ(out, c.outside) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    if (out) continue;
    EXPECT_NEAR(x1, c.cx1, 1e-12);
    EXPECT_NEAR(y1, c.cy1, 1e-12);
    EXPECT_NEAR(x2, c.cx2, 1e-12);
    EXPECT_NEAR(y2, c.cy2, 1e-12);
  }
}

} // namespace
