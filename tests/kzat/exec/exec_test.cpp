// The executor's control state: FOR loops and their stack, the IF/ELSE skip
// modes and their nesting, the depth guards, and the opening of the page.
// Programs are built record by record (the layout of kzat/compiler/record.h)
// and run the way the driver runs them; every body appends a digit to S, so
// the order in which bodies ran can be read off one number.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kzat/compiler/record.h"
#include "kzat/device/record.h"
#include "kzat/driver/msg.h"
#include "kzat/exec/exec.h"
#include "kzat/graphics/graphics.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"

namespace {

using Rec = std::vector<int32_t>;

int var(const char *name) {
  int type = 0;
  return var_findadd(name, &type);
}

void expr(Rec &r, const char *text) {
  int len = static_cast<int>(r.size()), type = 0;
  polish(text, r, len, type);
  r.resize(static_cast<size_t>(len));
}

Rec size() {
  Rec r{cmd_size};
  expr(r, "10");
  expr(r, "10");
  r.push_back(0);
  return r;
}
Rec assign(const char *name, const char *value) {
  Rec r{cmd_assign, var(name)};
  expr(r, value);
  return r;
}
Rec digit(const char *d) { return assign("S", (std::string("S*10+") + d).c_str()); }
Rec for_(const char *name, const char *from, const char *to, const char *step = nullptr) {
  Rec r{cmd_for, var(name)};
  expr(r, from);
  expr(r, to);
  r.push_back(0); // the STEP slot
  if (step) {
    r.back() = 1; // the step expression follows the one-word area
    expr(r, step);
  }
  return r;
}
Rec next() {
  Rec r{cmd_next};
  expr(r, "0");
  return r;
}
Rec if_(const char *cond) {
  Rec r{cmd_if};
  expr(r, cond);
  return r;
}
Rec else_() { return Rec{cmd_else}; }
Rec end(int type) {
  Rec r(1 + area_end, 0);
  r[0] = cmd_end;
  r[1] = type;
  return r;
}
Rec begin(int type) {
  Rec r{cmd_begin, type};
  if (type == blk_path) r.insert(r.end(), area_begin_path, 0);
  if (type == blk_box) r.insert(r.end(), area_begin_box, 0);
  return r;
}

class Exec : public ::testing::Test {
protected:
  const zat_device *old = nullptr;
  void SetUp() override {
    g_reset();
    old = d_use(record_device());
    exec_reset();
    var_set(var("S"), 0);
  }
  void TearDown() override {
    d_use(old);
    g_reset();
  }
  // Runs the records like the driver does, lines from 1; returns the console text.
  static std::string run(std::vector<Rec> prog) {
    testing::internal::CaptureStdout();
    for (int i = 1; i <= static_cast<int>(prog.size()); i++) {
      Rec &r = prog[static_cast<size_t>(i - 1)];
      int pos = 0;
      do_pcode(i, r.data(), static_cast<int>(r.size()), pos);
    }
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  static double s() { return var_get(var("S")); }
};

TEST_F(Exec, LoopsRunInOrderAndLeaveTheVariablePastTheLimit) {
  struct Case {
    const char *from, *to, *step;
    double digits, after;
  };
  const Case cases[] = {
      {"1", "3", nullptr, 123, 4},
      {"1", "0", nullptr, 1, 2}, // the body always runs once
      {"3", "1", "-1", 321, 0},
      {"1", "5", "2", 135, 7},
  };
  for (const Case &c : cases) {
    var_set(var("S"), 0);
    run({size(), for_("I", c.from, c.to, c.step), digit("I"), next()});
    EXPECT_EQ(s(), c.digits) << c.from << " to " << c.to;
    EXPECT_EQ(var_get(var("I")), c.after) << c.from << " to " << c.to;
  }
}

TEST_F(Exec, AFinishedInnerLoopSkipsOnlyToItsOwnNext) {
  run({size(), for_("I", "1", "2"), for_("J", "1", "0"), digit("J"), next(), digit("9"), next()});
  EXPECT_EQ(s(), 1919);
}

TEST_F(Exec, IfElseSkippingHonoursNesting) {
  std::vector<Rec> prog = {size(),
                           if_("0"),
                           if_("1"), digit("1"), else_(), digit("2"), end(blk_if),
                           end(blk_path), // silent inside a skipped THEN part
                           else_(), digit("3"),
                           if_("0"), digit("4"), else_(), digit("5"), end(blk_if),
                           end(blk_if),
                           if_("1"), digit("6"),
                           else_(), digit("7"), end(blk_path),
                           end(blk_if),
                           digit("8")};
  std::string out = run(prog);
  EXPECT_EQ(s(), 3568);
  // Only the END PATH in the skipped ELSE part is reported (line 21).
  EXPECT_NE(out.find("21: Wrong end 1 \n"), std::string::npos) << out;
  EXPECT_EQ(out.find("8: Wrong end"), std::string::npos) << out;
}

TEST_F(Exec, ATwentyNinthLoopNestsAndAThirtiethIsPassedOver) {
  for (int depth : {29, 30}) {
    var_set(var("S"), 0);
    std::vector<Rec> prog = {size()};
    for (int k = 0; k < depth; k++) prog.push_back(for_(("V" + std::to_string(k)).c_str(), "1", "1"));
    prog.push_back(digit("1"));
    for (int k = 0; k < depth; k++) prog.push_back(next());
    prog.push_back(digit("2"));
    std::string out = run(prog);
    if (depth == 29) {
      EXPECT_EQ(s(), 12);
      EXPECT_EQ(out.find("Too many"), std::string::npos) << out;
    } else {
      EXPECT_EQ(s(), 2); // the refused loop's body did not run, the rest went on
      EXPECT_NE(out.find("Too many nested FOR loops"), std::string::npos) << out;
    }
  }
}

TEST_F(Exec, PathAndBoxLevelsBeyondTheirLimitsAreRefusedAndPaired) {
  std::vector<Rec> prog = {size()};
  for (int k = 0; k < 4; k++) prog.push_back(begin(blk_path));
  for (int k = 0; k < 5; k++) prog.push_back(end(blk_path));
  for (int k = 0; k < 10; k++) prog.push_back(begin(blk_box));
  for (int k = 0; k < 11; k++) prog.push_back(end(blk_box));
  std::string out = run(prog);
  EXPECT_NE(out.find("Too many nested paths"), std::string::npos) << out;
  EXPECT_NE(out.find("10: Too many end path's \n"), std::string::npos) << out;
  EXPECT_NE(out.find("Too many nested boxes"), std::string::npos) << out;
  EXPECT_NE(out.find("31: Too many end boxes \n"), std::string::npos) << out;
  EXPECT_EQ(g_get_path(), 0);
}

TEST_F(Exec, NextWithoutForIsReportedAndTheRunGoesOn) {
  std::string out = run({size(), next(), digit("1")});
  EXPECT_NE(out.find("2: Next without for\n"), std::string::npos) << out;
  EXPECT_EQ(s(), 1);
}

TEST_F(Exec, AFirstLineOtherThanSizeOpensTheDefaultPageInstead) {
  std::string out = run({digit("1"), digit("2")});
  EXPECT_NE(out.find("1: No SIZE command at top of graph, assuming 10cm by 10cm\n"), std::string::npos);
  EXPECT_EQ(s(), 2); // the first line was not run
  double w = 0, h = 0;
  g_get_usersize(&w, &h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
}

} // namespace

// Every executed line is announced to a device that keeps comments; the
// plotter throws them away, so none is made for it.
TEST_F(Exec, EachLineIsACommentForADeviceThatKeepsThem) {
  record_clear();
  run({size(), digit("1")});
  std::vector<std::string> comments;
  for (const std::string &e : record_log())
    if (e.rfind("comment ", 0) == 0) comments.push_back(e);
  EXPECT_EQ(comments, (std::vector<std::string>{"comment {Command 42 {SIZE} \n}", "comment {Command 51 {Assignment} \n}"}));
  EXPECT_TRUE(d_keeps_comments());
  d_use(old); // the plotter
  EXPECT_FALSE(d_keeps_comments());
  d_use(record_device());
}
