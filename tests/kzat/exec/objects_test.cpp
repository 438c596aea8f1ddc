// Named objects: storing in page coordinates, lookups, and the geometry of
// JOIN (attachment points, outline correction, arrow ends, swapped names).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

} // namespace
