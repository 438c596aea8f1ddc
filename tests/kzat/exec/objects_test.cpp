// Named objects: storing in page coordinates, lookups, and the geometry of
// JOIN (attachment points, outline correction, arrow ends, swapped names).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kzat/compiler/record.h"
#include "kzat/device/record.h"
#include "kzat/base/msg.h"
#include "kzat/exec/objects.h"
#include "kzat/graphics/graphics.h"
#include "tests/kzat/graphics/core_fixture.h"

namespace {

struct Pt {
  double x, y;
};

class Objects : public Core {
protected:
  void SetUp() override {
    Core::SetUp();
    record_set_flatten(false);
    objects_clear();
    name_object("a", 1, 1, 3, 2);     // centre (2, 1.5), half sizes 1 and 0.5
    name_object("b", 8, 6, 6, 4);     // given corner to corner the other way round
    record_clear();
  }
  // The points of the "move" and "line" entries of the log, in order.
  static std::vector<Pt> path(std::vector<std::string> *ops = nullptr) {
    std::vector<Pt> out;
    for (const auto &e : record_log()) {
      char op[16];
      double x, y;
      if (std::sscanf(e.c_str(), "%15s %lf %lf", op, &x, &y) == 3 &&
          (std::string(op) == "move" || std::string(op) == "line")) {
        out.push_back({x, y});
        if (ops) ops->push_back(op);
      }
    }
    return out;
  }
  static Pt here() {
    Pt p;
    g_get_xy(&p.x, &p.y);
    return p;
  }
  static std::string captured(void (*body)()) {
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Objects, LookupNormalizesAndKeepsThePagePlace) {
  double x1, y1, x2, y2;
  ASSERT_TRUE(name_lookup("B", x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(x1, 6);
  EXPECT_DOUBLE_EQ(y1, 4);
  EXPECT_DOUBLE_EQ(x2, 8);
  EXPECT_DOUBLE_EQ(y2, 6);
  g_translate(1, 2); // the name means the same place on the page
  ASSERT_TRUE(name_lookup("A", x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(y1, -1);
  EXPECT_DOUBLE_EQ(x2, 2);
  EXPECT_DOUBLE_EQ(y2, 0);
}

TEST_F(Objects, LookupIsExactCaseAndReportsUnknownNames) {
  double x1 = 7, y1 = 7, x2 = 7, y2 = 7;
  std::string out = captured([] {
    double a, b, c, d;
    EXPECT_FALSE(name_lookup("a", a, b, c, d));
  });
  EXPECT_NE(out.find("Name not defined {a} \n"), std::string::npos);
  EXPECT_FALSE(name_lookup("ZZ", x1, y1, x2, y2));
  EXPECT_EQ(x1, 7); // outputs unchanged
}

TEST_F(Objects, RedefinitionReplacesAndTheFortiethNameIsRefused) {
  name_object("a", 0, 0, 1, 1);
  double x1, y1, x2, y2;
  ASSERT_TRUE(name_lookup("A", x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(x2, 1);
  for (int i = 0; i < 37; i++) name_object("n" + std::to_string(i), 0, 0, 0, 0); // 39 in all
  std::string out = captured([] { name_object("one_more", 0, 0, 0, 0); });
  EXPECT_NE(out.find("Too many names in zat file, reuse them\n"), std::string::npos);
  EXPECT_FALSE(name_lookup("ONE_MORE", x1, y1, x2, y2));
  name_object("n5", 2, 2, 2, 2); // an existing name can still be reused
  ASSERT_TRUE(name_lookup("N5", x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(x1, 2);
}

TEST_F(Objects, BoxJoinRunsFromOutlineToOutlineWithTheHeadAtTheSecond) {
  join("a", "b", 1);
  std::vector<std::string> ops;
  std::vector<Pt> p = path(&ops);
  ASSERT_GE(p.size(), 2u);
  // From the centre (2, 1.5) towards (7, 5) the line leaves a through its top
  // edge (slope 0.7 beats 0.5 / 1) and enters b through its left edge.
  EXPECT_EQ(ops[0], "move");
  EXPECT_NEAR(p[0].x, 2 + 0.5 / 0.7, 1e-6);
  EXPECT_NEAR(p[0].y, 2, 1e-6);
  EXPECT_NEAR(p[1].x, 6, 1e-6);
  EXPECT_NEAR(p[1].y, 4.3, 1e-6);
  // One head at b: two barbs of half the text height, each ending back at b.
  ASSERT_EQ(p.size(), 6u);
  for (int k : {2, 4}) {
    double dx = p[k].x - 6, dy = p[k].y - 4.3;
    EXPECT_NEAR(dx * dx + dy * dy, 0.25, 1e-6);
    EXPECT_LT(dx, 0); // back towards a
    EXPECT_DOUBLE_EQ(p[k + 1].x, p[1].x); // back to the tip
  }
  Pt e = here();
  EXPECT_NEAR(e.x, 6, 1e-6);
  EXPECT_NEAR(e.y, 4.3, 1e-6);
}

TEST_F(Objects, ReversedArrowPutsTheHeadAtTheFirstObject) {
  join("a", "b", 2);
  std::vector<Pt> p = path();
  ASSERT_EQ(p.size(), 6u);
  // The head comes first, at a's outline, and the line follows from there.
  double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y;
  EXPECT_NEAR(dx * dx + dy * dy, 0.25, 1e-6);
  EXPECT_NEAR(p[5].x, 6, 1e-6);
  EXPECT_NEAR(p[5].y, 4.3, 1e-6);
}

TEST_F(Objects, NamedAttachmentPointsAreNotCorrected) {
  join("a.tc", "b.bc", 4);
  std::vector<Pt> p = path();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_DOUBLE_EQ(p[0].x, 2);
  EXPECT_DOUBLE_EQ(p[0].y, 2);
  EXPECT_DOUBLE_EQ(p[1].x, 7);
  EXPECT_DOUBLE_EQ(p[1].y, 4);
}

TEST_F(Objects, VerticalAttachmentBelongsToTheSecondObject) {
  // a.v is given first: the names change places, so the line starts on b's
  // outline below its centre and ends on a's top edge at b's centre x.
  join("a.v", "b", 4);
  std::vector<Pt> p = path();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0].x, 7, 1e-6);
  EXPECT_NEAR(p[0].y, 4, 1e-6);
  EXPECT_DOUBLE_EQ(p[1].x, 7);
  EXPECT_DOUBLE_EQ(p[1].y, 2);
}

TEST_F(Objects, CircleAttachmentStopsOnTheInscribedCircle) {
  join("a.tc", "b.c", 4);
  std::vector<Pt> p = path();
  ASSERT_EQ(p.size(), 2u);
  double dx = p[1].x - 7, dy = p[1].y - 5;
  EXPECT_NEAR(dx * dx + dy * dy, 1, 1e-6); // radius: half b's width
  EXPECT_LT(dx, 0);
}

TEST_F(Objects, JoinWithAnUndefinedNameDrawsNothing) {
  g_move(3, 3);
  record_clear();
  std::string out = captured([] { join("a", "c", 1); });
  EXPECT_NE(out.find("Name not defined {C} \n"), std::string::npos);
  EXPECT_TRUE(path().empty());
  EXPECT_DOUBLE_EQ(here().x, 3);
  // Each missing name is reported, the first one included.
  out = captured([] { join("x", "y", 1); });
  EXPECT_NE(out.find("Name not defined {X} \n"), std::string::npos);
  EXPECT_NE(out.find("Name not defined {Y} \n"), std::string::npos);
  EXPECT_TRUE(path().empty());
}

// An elbow of every form from the box m to a box at each of the four
// diagonal places: it leaves m and reaches the other box on their outlines,
// each leg along x or y, the first and the last leg as the form says, never
// running back.
TEST_F(Objects, EveryElbowRunsFromEdgeToEdgeInEveryDirection) {
  struct Form {
    int code;
    const char *word;
    size_t points;     // move and lines
    bool first_along_x; // the first leg runs along x
    bool last_along_x;
  } forms[] = {{join_hv, "-|", 3, true, false},
               {join_vh, "|-", 3, false, true},
               {join_hvh, "-|-", 4, true, true},
               {join_vhv, "|-|", 4, false, false}};
  struct Place {
    const char *name;
    double x1, y1; // lower left corner of a 2 x 1 box
  } places[] = {{"ur", 9, 8}, {"ul", 0, 8}, {"lr", 9, 0}, {"ll", 0, 0}};
  name_object("m", 4, 4, 6, 5);
  auto on_outline = [](Pt p, double x1, double y1, double x2, double y2) {
    bool in_x = p.x >= x1 - 1e-9 && p.x <= x2 + 1e-9, in_y = p.y >= y1 - 1e-9 && p.y <= y2 + 1e-9;
    return (in_y && (std::fabs(p.x - x1) < 1e-9 || std::fabs(p.x - x2) < 1e-9)) ||
           (in_x && (std::fabs(p.y - y1) < 1e-9 || std::fabs(p.y - y2) < 1e-9));
  };
  for (const Place &pl : places) {
    name_object(pl.name, pl.x1, pl.y1, pl.x1 + 2, pl.y1 + 1);
    for (const Form &f : forms) {
      record_clear();
      join_elbow("m", pl.name, f.code, 0, 0);
      std::vector<std::string> ops;
      std::vector<Pt> p = path(&ops);
      std::string what = std::string(f.word) + " to " + pl.name;
      ASSERT_EQ(p.size(), f.points) << what;
      EXPECT_EQ(ops[0], "move") << what;
      EXPECT_TRUE(on_outline(p.front(), 4, 4, 6, 5)) << what;
      EXPECT_TRUE(on_outline(p.back(), pl.x1, pl.y1, pl.x1 + 2, pl.y1 + 1)) << what;
      for (size_t k = 0; k + 1 < p.size(); k++) {
        bool along_x = p[k].y == p[k + 1].y, along_y = p[k].x == p[k + 1].x;
        EXPECT_NE(along_x, along_y) << what << " leg " << k;
        // Towards the other box in both directions, never back.
        EXPECT_GE((p[k + 1].x - p[k].x) * (p.back().x - p.front().x), 0) << what;
        EXPECT_GE((p[k + 1].y - p[k].y) * (p.back().y - p.front().y), 0) << what;
      }
      EXPECT_EQ(p[0].y == p[1].y, f.first_along_x) << what;
      EXPECT_EQ(p[p.size() - 2].y == p.back().y, f.last_along_x) << what;
    }
  }
  // The two-turn forms turn half way between the outlines.
  record_clear();
  join_elbow("m", "ur", join_hvh, 0, 0);
  std::vector<Pt> p = path();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_DOUBLE_EQ(p[0].x, 6);
  EXPECT_DOUBLE_EQ(p[1].x, 7.5);
  EXPECT_DOUBLE_EQ(p[3].x, 9);
  EXPECT_DOUBLE_EQ(p[3].y, 8.5);
}

TEST_F(Objects, ElbowEndsNamedByCompassPointsAndTheCurrentPointAtTheEnd) {
  // a.e is a's right centre (3, 1.5), b.s b's bottom centre (7, 4).
  join_elbow("a.e", "b.s", join_hv, 0, 0);
  std::vector<Pt> p = path();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_DOUBLE_EQ(p[0].x, 3);
  EXPECT_DOUBLE_EQ(p[0].y, 1.5);
  EXPECT_DOUBLE_EQ(p[1].x, 7);
  EXPECT_DOUBLE_EQ(p[1].y, 1.5);
  EXPECT_DOUBLE_EQ(p[2].y, 4);
  EXPECT_DOUBLE_EQ(here().x, 7);
  EXPECT_DOUBLE_EQ(here().y, 4);
  // A straight join reads compass points too.
  record_clear();
  join("a.n", "b.w", 4);
  p = path();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_DOUBLE_EQ(p[0].y, 2);
  EXPECT_DOUBLE_EQ(p[1].x, 6);
}

TEST_F(Objects, RoundedCornersAreHeldToHalfTheShorterLeg) {
  // -| from a.e (3, 1.5) by (7, 1.5) to b.s (7, 4): legs of 4 and 2.5.
  join_elbow("a.e", "b.s", join_hv, 0, 0.5);
  const auto &log = record_log();
  EXPECT_NE(std::find(log.begin(), log.end(), "line 5 1.5"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "arcto 7 1.5 7 2.75 0.5"), log.end());
  record_clear();
  join_elbow("a.e", "b.s", join_hv, 0, 9);
  EXPECT_NE(std::find(log.begin(), log.end(), "arcto 7 1.5 7 2.75 1.25"), log.end());
}

TEST_F(Objects, ElbowHeadsFollowTheirLegs) {
  join_elbow("a.e", "b.s", join_hv, arrow_both, 0);
  std::vector<std::string> ops;
  std::vector<Pt> p = path(&ops);
  // Start head: barbs from (3, 1.5) to the right; end head at (7, 4), barbs below it.
  ASSERT_EQ(p.size(), 11u);
  for (int k : {1, 3}) {
    EXPECT_GT(p[k].x, 3);
    EXPECT_NEAR(std::hypot(p[k].x - 3, p[k].y - 1.5), 0.5 * g_get_hei(), 1e-9);
  }
  for (int k : {7, 9}) {
    EXPECT_LT(p[k].y, 4);
    EXPECT_NEAR(std::hypot(p[k].x - 7, p[k].y - 4), 0.5 * g_get_hei(), 1e-9);
  }
}

TEST_F(Objects, ElbowsOfObjectsInLineAndOfAnObjectToItself) {
  // b level with a: the -| has no vertical leg and is one straight line.
  name_object("c", 6, 1, 8, 2);
  join_elbow("a", "c", join_hv, 0, 0.3);
  std::vector<Pt> p = path();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_DOUBLE_EQ(p[0].x, 3);
  EXPECT_DOUBLE_EQ(p[1].x, 6);
  g_move(1, 1);
  record_clear();
  std::string out = captured([] { join_elbow("a.n", "A.E", join_vh, 0, 0); });
  EXPECT_NE(out.find("Elbow JOIN of {A} to itself, nothing drawn \n"), std::string::npos);
  EXPECT_TRUE(path().empty());
  EXPECT_DOUBLE_EQ(here().x, 1);
}

} // namespace
