// The executor's control state: FOR loops and their stack, the IF/ELSE skip
// modes and their nesting, the depth guards, the opening of the page, and the
// option slots it reads. Scripts are compiled with the statement compiler,
// stored in the program and run the way the driver runs them; a body appends
// a digit to S, so the order in which bodies ran can be read off one number.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../compiler/compile_fixture.h"
#include "kzat/compiler/record.h"
#include "kzat/device/record.h"
#include "kzat/base/program.h"
#include "kzat/exec/exec.h"
#include "kzat/exec/objects.h"
#include "kzat/graphics/graphics.h"
#include "lib/platform/check.h"

namespace {

int var(const char *name) {
  int type = 0;
  return var_findadd(name, &type);
}

std::string digit(int d) { return "s = s*10+" + std::to_string(d); }

class Exec : public CompileTest {
protected:
  const zat_device *old = nullptr;
  void SetUp() override {
    CompileTest::SetUp();
    g_reset();
    old = d_use(record_device());
    record_set_flatten(false);
    record_set_type("RECORD");
    fresh();
  }
  // A new script: no program, no variables, a fresh executor and picture.
  void fresh() {
    program_clear();
    compile_eof_check();
    var_reset();
    sub_clear();
    stored = 0;
    out.clear();
    g_reset();
    d_use(record_device());
    record_clear();
    exec_reset();
    objects_clear();
    var_set(var("S"), 0);
  }
  void TearDown() override {
    program_clear();
    d_use(old);
    g_reset();
    CompileTest::TearDown();
  }
  // Compiles the script line by line into the program, as the compile pass does.
  void load(const std::vector<std::string> &script) {
    for (const std::string &t : script) {
      line(t);
      program_store(rec);
    }
    out += eof();
  }
  // Runs the stored lines like the driver does; returns the console text.
  static std::string run() {
    testing::internal::CaptureStdout();
    for (int i = 1; i <= program_lines(); i++) {
      int pos = 0;
      do_pcode(i, gpcode(i), gplen(i), pos);
    }
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  std::string run(const std::vector<std::string> &script) { return run(script, ""); }
  // A script with ends the compiler pairs with nothing: it says so, and the
  // lines still run.
  std::string run(const std::vector<std::string> &script, const std::string &compiled) {
    load(script);
    EXPECT_EQ(out, compiled) << "the compiler's messages";
    return run();
  }
  static double s() { return var_get(var("S")); }
  static int count(const std::string &op) {
    int n = 0;
    for (const auto &e : record_log()) n += e == op || e.rfind(op + " ", 0) == 0;
    return n;
  }
};

TEST_F(Exec, LoopsRunInOrderAndLeaveTheVariablePastTheLimit) {
  struct Case {
    const char *loop;
    double digits, after;
  };
  const Case cases[] = {
      {"for i = 1 to 3", 123, 4},
      {"for i = 1 to 0", 1, 2}, // the body always runs once
      {"for i = 3 to 1 step -1", 321, 0},
      {"for i=1 to 5 step 2", 135, 7},
  };
  for (const Case &c : cases) {
    fresh();
    run({"size 10 10", c.loop, "s = s*10+i", "next i"});
    EXPECT_EQ(s(), c.digits) << c.loop;
    EXPECT_EQ(var_get(var("I")), c.after) << c.loop;
  }
}

TEST_F(Exec, AFinishedInnerLoopSkipsOnlyToItsOwnNext) {
  run({"size 10 10", "for i = 1 to 2", "for j = 1 to 0", "s = s*10+j", "next j", digit(9), "next i"});
  EXPECT_EQ(s(), 1919);
}

TEST_F(Exec, IfElseSkippingHonoursNesting) {
  std::string said = run({"size 10 10",
                         "if 0 then",
                         "if 1 then", digit(1), "else", digit(2), "end if",
                         "end path", // silent inside a skipped THEN part
                         "else", digit(3),
                         "if 0 then", digit(4), "else", digit(5), "end if",
                         "end if",
                         "if 1 then", digit(6),
                         "else", digit(7), "end path",
                         "end if",
                         digit(8)},
                         "8: END PATH without BEGIN PATH\n21: END PATH without BEGIN PATH\n");
  EXPECT_EQ(s(), 3568);
  // Only the END PATH in the skipped ELSE part is reported (line 21).
  EXPECT_NE(said.find("21: Wrong end 1 \n"), std::string::npos) << said;
  EXPECT_EQ(said.find("8: Wrong end"), std::string::npos) << said;
}

TEST_F(Exec, ATwentyNinthLoopNestsAndAThirtiethIsPassedOver) {
  for (int depth : {29, 30}) {
    fresh();
    std::vector<std::string> script = {"size 10 10"};
    for (int k = 0; k < depth; k++) script.push_back("for v" + std::to_string(k) + " = 1 to 1");
    script.push_back(digit(1));
    for (int k = depth - 1; k >= 0; k--) script.push_back("next v" + std::to_string(k));
    script.push_back(digit(2));
    std::string said = run(script);
    if (depth == 29) {
      EXPECT_EQ(s(), 12);
      EXPECT_EQ(said.find("Too many"), std::string::npos) << said;
    } else {
      EXPECT_EQ(s(), 2); // the refused loop's body did not run, the rest went on
      EXPECT_NE(said.find("Too many nested FOR loops"), std::string::npos) << said;
    }
  }
}

// Loops, paths and boxes an earlier run left open are no levels of the next
// run: a run that left every FOR level open does not take the next run's
// loop from it (its levels held records the end of that run freed).
TEST_F(Exec, ARunStartsWithNoLevelsOfAnEarlierOne) {
  std::vector<std::string> open = {"size 10 10", "begin path", "begin box"};
  std::string unclosed = "2: BEGIN PATH at line 2 has no END PATH\n3: BEGIN BOX at line 3 has no END BOX\n";
  for (int k = 0; k < 29; k++) {
    open.push_back("for v" + std::to_string(k) + " = 1 to 2");
    unclosed += std::to_string(k + 4) + ": FOR at line " + std::to_string(k + 4) + " has no NEXT\n";
  }
  run(open, unclosed);
  fresh();
  std::string said = run({"size 10 10", "for i = 1 to 2", digit(1), "next i", "end path", "end box"},
                         "5: END PATH without BEGIN PATH\n6: END BOX without BEGIN BOX\n");
  EXPECT_EQ(s(), 11);
  EXPECT_EQ(said.find("Too many nested FOR"), std::string::npos) << said;
  // No path or box is open either.
  EXPECT_NE(said.find("5: Too many end path's"), std::string::npos) << said;
  EXPECT_NE(said.find("6: Too many end boxes"), std::string::npos) << said;
}

TEST_F(Exec, PathAndBoxLevelsBeyondTheirLimitsAreRefusedAndPaired) {
  std::vector<std::string> script = {"size 10 10"};
  for (int k = 0; k < 4; k++) script.push_back("begin path");
  for (int k = 0; k < 5; k++) script.push_back("end path");
  for (int k = 0; k < 10; k++) script.push_back("begin box");
  for (int k = 0; k < 11; k++) script.push_back("end box");
  std::string said = run(script, "10: END PATH without BEGIN PATH\n31: END BOX without BEGIN BOX\n");
  EXPECT_NE(said.find("Too many nested paths"), std::string::npos) << said;
  EXPECT_NE(said.find("10: Too many end path's \n"), std::string::npos) << said;
  EXPECT_NE(said.find("Too many nested boxes"), std::string::npos) << said;
  EXPECT_NE(said.find("31: Too many end boxes \n"), std::string::npos) << said;
  EXPECT_EQ(g_get_path(), 0);
}

TEST_F(Exec, NextWithoutForIsReportedAndTheRunGoesOn) {
  std::string said = run({"size 10 10", "next i", digit(1)}, "2: NEXT without FOR\n");
  EXPECT_NE(said.find("2: Next without for\n"), std::string::npos) << said;
  EXPECT_EQ(s(), 1);
}

TEST_F(Exec, AFirstLineOtherThanSizeOpensTheDefaultPageInstead) {
  std::string said = run({digit(1), digit(2)});
  EXPECT_NE(said.find("1: No SIZE command at top of graph, assuming 10cm by 10cm\n"), std::string::npos);
  EXPECT_EQ(s(), 2); // the first line was not run
  double w = 0, h = 0;
  g_get_usersize(&w, &h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
}

// BEGIN BOX places its options in other slots than BOX (ADD first, FILL
// before NOSTROKE); each reads its own.
TEST_F(Exec, BoxAndBeginBoxReadTheirOwnSlots) {
  struct Case {
    const char *options;
    int fills, strokes;
    double x1, y1, x2, y2; // the named rectangle
  };
  const Case cases[] = {
      {"name n", 0, 1, 1, 1, 3, 2},
      {"fill red name n", 1, 1, 1, 1, 3, 2},
      {"nostroke name n", 0, 0, 1, 1, 3, 2},
      {"add 0.5 fill red nostroke name n", 1, 0, 0.5, 0.5, 3.5, 2.5},
  };
  for (const Case &c : cases) {
    for (bool block : {false, true}) {
      if (!block && std::string(c.options).find("add") != std::string::npos) continue; // BOX has no ADD
      fresh();
      if (block) run({"size 10 10", "amove 1 1", std::string("begin box ") + c.options, "rline 2 1", "end box"});
      else run({"size 10 10", "amove 1 1", std::string("box 2 1 ") + c.options});
      EXPECT_EQ(count("box_fill"), c.fills) << c.options << (block ? " (BEGIN BOX)" : " (BOX)");
      EXPECT_EQ(count("box_stroke"), c.strokes) << c.options << (block ? " (BEGIN BOX)" : " (BOX)");
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      ASSERT_TRUE(name_lookup("N", x1, y1, x2, y2)) << c.options;
      EXPECT_DOUBLE_EQ(x1, c.x1) << c.options;
      EXPECT_DOUBLE_EQ(y1, c.y1) << c.options;
      EXPECT_DOUBLE_EQ(x2, c.x2) << c.options;
      EXPECT_DOUBLE_EQ(y2, c.y2) << c.options;
      }
  }
}

TEST_F(Exec, BeginPathReadsStrokeFillAndClipFromTheirSlots) {
  struct Case {
    const char *options;
    int fills, strokes, clips;
  };
  const Case cases[] = {
      {"", 0, 0, 0},
      {"stroke", 0, 1, 0},
      {"fill red", 1, 0, 0},
      {"clip", 0, 0, 1},
      {"clip fill blue stroke", 1, 1, 1},
  };
  for (const Case &c : cases) {
    fresh();
    run({"size 10 10", std::string("begin path ") + c.options, "rline 2 1", "rline -1 1", "end path"});
    EXPECT_EQ(count("fill"), c.fills) << c.options;
    EXPECT_EQ(count("stroke"), c.strokes) << c.options;
    EXPECT_EQ(count("clip"), c.clips) << c.options;
  }
}

TEST_F(Exec, SizeBoxFramesThePage) {
  run({"size 10 8 box"});
  EXPECT_EQ(count("box_stroke"), 1);
  fresh();
  run({"size 10 8"});
  EXPECT_EQ(count("box_stroke"), 0);
}

// A block whose BEGIN line opened the default page instead of running has its
// next line, a text line of the block, run as the BEGIN: the text stands
// where the area would be, and the rest of the block is read as usual.
TEST_F(Exec, ATextLineRunAsBeginTextReadsTheRestOfTheBlock) {
  std::string said = run({"begin text", "hello", "world", "end text", digit(1)});
  EXPECT_NE(said.find("1: No SIZE command"), std::string::npos) << said;
  EXPECT_EQ(s(), 1); // the counter went on from the end record
}

// The executor holds a record to the layout the compiler writes; one cut
// short would read as zeros, and is caught where the checks are on (Debug,
// the sanitizer and fuzz builds).
TEST_F(Exec, ARecordCutShortIsCaught) {
  load({"size 10 10", "box 2 1 fill red"});
  run();
  std::vector<int32_t> box(gpcode(2), gpcode(2) + gplen(2));
  for (int cut : {8, 12}) { // inside the second argument, inside the area
    std::vector<int32_t> r(box.begin(), box.begin() + cut);
    auto run_cut = [&r] {
      int line = 2, pos = 0;
      testing::internal::CaptureStdout(); // without checks it reads zeros, and says so
      do_pcode(line, r.data(), static_cast<int>(r.size()), pos);
      testing::internal::GetCapturedStdout();
    };
    if (check_on) EXPECT_DEATH(run_cut(), "internal check failed: .*exec.cpp") << cut;
    else run_cut();
  }
}

// Every executed line is announced to a device that keeps comments; the
// plotter throws them away, so none is made for it.
TEST_F(Exec, EachLineIsACommentForADeviceThatKeepsThem) {
  record_clear();
  run({"size 10 10", digit(1)});
  std::vector<std::string> comments;
  for (const std::string &e : record_log())
    if (e.rfind("comment ", 0) == 0) comments.push_back(e);
  EXPECT_EQ(comments, (std::vector<std::string>{"comment {Command 42 {SIZE} \n}", "comment {Command 51 {Assignment} \n}"}));
  EXPECT_TRUE(d_keeps_comments());
  d_use(old); // the plotter
  EXPECT_FALSE(d_keeps_comments());
  d_use(record_device());
}

// The block reader, over records the statement compiler writes.
TEST_F(Exec, TellsTheKindsOfRecordABlockReaderMeets) {
  load({"begin text", "hello", "end text", "amove 1 2"});
  EXPECT_EQ(exec_record_kind(0), RecordKind::past_end);
  // BEGIN TEXT has the shape of a text line of a TEXT block: the kinds hold
  // only after a BEGIN, where the readers look.
  EXPECT_EQ(exec_record_kind(1), RecordKind::block_text);
  EXPECT_EQ(exec_record_kind(2), RecordKind::block_text);
  EXPECT_EQ(exec_record_kind(3), RecordKind::block_end);
  EXPECT_EQ(exec_record_kind(4), RecordKind::statement);
  EXPECT_EQ(exec_record_kind(5), RecordKind::past_end);
}

TEST_F(Exec, ReadsABlockUpToItsEndRecord) {
  load({"size 10 10", "begin graph", "  size 5 5", "", "d1 line ! a comment", "end graph", "amove 1 1"});
  ProgramBlock b = exec_block(2);
  ASSERT_EQ(b.lines.size(), 3u);
  EXPECT_EQ(b.lines[0].line, 3);
  EXPECT_EQ(b.lines[0].text, "  size 5 5"); // as written
  EXPECT_EQ(b.lines[1].text, "");
  EXPECT_EQ(b.lines[2].text, "d1 line ! a comment");
  EXPECT_EQ(b.texts(), (std::vector<std::string>{"  size 5 5", "", "d1 line ! a comment"}));
  EXPECT_EQ(b.end, 6); // the counter goes onto END GRAPH
  EXPECT_FALSE(b.stopped_at_statement);
}

TEST_F(Exec, ABlockLeftOpenRunsToTheLastStoredLine) {
  load({"size 10 10", "begin table", "a\tb", "c\td"}); // END OF FILE while in block type 18
  ProgramBlock b = exec_block(2);
  EXPECT_EQ(b.lines.size(), 2u);
  EXPECT_EQ(b.end, 4);
  // Past the stored lines (a big file's line) there is nothing to read.
  b = exec_block(5);
  EXPECT_TRUE(b.lines.empty());
  EXPECT_EQ(b.end, 5);
}

TEST_F(Exec, AnEmptyBlockEndsOnItsEndRecord) {
  load({"begin key", "end key"});
  ProgramBlock b = exec_block(1);
  EXPECT_TRUE(b.lines.empty());
  EXPECT_EQ(b.end, 2);
}

// The compiler never stores a statement inside a block; a reader that meets
// one stops before it, and the block check says so once a line was read.
TEST_F(Exec, AStatementInsideABlockStopsTheReader) {
  load({"begin graph", "size 5 5"});
  load({"amove 1 1"});
  ProgramBlock b = exec_block(1);
  EXPECT_EQ(b.lines.size(), 1u);
  EXPECT_EQ(b.end, 2);
  EXPECT_TRUE(b.stopped_at_statement);
  EXPECT_EQ(b.stray, cmd_amove);
  testing::internal::CaptureStdout();
  msg_line = 2;
  program_block_check(b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2: Expecting another text in pcode (5) , got 2 \n");
  // Before any line was read it stops silently.
  b = exec_block(2);
  EXPECT_TRUE(b.lines.empty());
  EXPECT_TRUE(b.stopped_at_statement);
  testing::internal::CaptureStdout();
  program_block_check(b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
