// The stored program: records stored in order, their kinds, and the block
// reader, over records the statement compiler writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compiler/compile_fixture.h"
#include "kzat/compiler/record.h"
#include "kzat/base/program.h"

namespace {

class Program : public CompileTest {
protected:
  void SetUp() override {
    CompileTest::SetUp();
    program_clear();
  }
  void TearDown() override {
    program_clear();
    CompileTest::TearDown();
  }
  // Compiles the lines and stores their records in order.
  void store(std::initializer_list<const char *> texts) {
    for (const char *t : texts) {
      line(t);
      EXPECT_EQ(program_store(rec), stored);
    }
  }
};

TEST_F(Program, StoresRecordsInOrderAndReadsNothingOutsideThem) {
  store({"size 10 10", "", "amove 1 2"});
  ASSERT_EQ(program_lines(), 3);
  EXPECT_EQ(gpcode(1)[0], cmd_size);
  EXPECT_EQ(gplen(2), 1); // an empty line is the word 0
  EXPECT_EQ(gpcode(2)[0], cmd_empty);
  EXPECT_EQ(gpcode(3)[0], cmd_amove);
  EXPECT_EQ(gpcode(0), nullptr);
  EXPECT_EQ(gplen(4), 0);
  program_clear();
  EXPECT_EQ(program_lines(), 0);
  EXPECT_EQ(gpcode(1), nullptr);
}

TEST_F(Program, KeepsEachLinesEncodingWithItsRecord) {
  // Past 64 lines the flags go on in a second word.
  constexpr int n = 70;
  auto utf8 = [](int k) { return k % 3 == 0 || k == 64; };
  for (int k = 1; k <= n; k++) {
    line(k % 2 ? "amove 1 2" : "set color red");
    program_store(rec, utf8(k));
  }
  ProgramView view = program_view();
  EXPECT_EQ(view.lines, n);
  for (int k = 1; k <= n; k++) {
    ProgramLine pl = program_line(k), seen = view.line(k);
    EXPECT_EQ(pl.rec, gpcode(k));
    EXPECT_EQ(pl.len, gplen(k));
    EXPECT_EQ(pl.utf8, utf8(k));
    EXPECT_EQ(program_utf8(k), utf8(k));
    EXPECT_EQ(seen.rec, pl.rec);
    EXPECT_EQ(seen.len, pl.len);
    EXPECT_EQ(seen.utf8, pl.utf8);
  }
  EXPECT_EQ(program_line(n + 1).rec, nullptr);
  EXPECT_EQ(view.line(n + 1).rec, nullptr);
  EXPECT_EQ(view.line(0).rec, nullptr);
  EXPECT_FALSE(program_utf8(0));
  program_clear();
  EXPECT_EQ(program_view().line(1).rec, nullptr);
}

TEST_F(Program, TellsTheKindsOfRecordABlockReaderMeets) {
  store({"begin text", "hello", "end text", "amove 1 2"});
  EXPECT_EQ(program_kind(0), RecordKind::past_end);
  // BEGIN TEXT has the shape of a text line of a TEXT block: the kinds hold
  // only after a BEGIN, where the readers look.
  EXPECT_EQ(program_kind(1), RecordKind::block_text);
  EXPECT_EQ(program_kind(2), RecordKind::block_text);
  EXPECT_EQ(program_kind(3), RecordKind::block_end);
  EXPECT_EQ(program_kind(4), RecordKind::statement);
  EXPECT_EQ(program_kind(5), RecordKind::past_end);
}

TEST_F(Program, ReadsABlockUpToItsEndRecord) {
  store({"size 10 10", "begin graph", "  size 5 5", "", "d1 line ! a comment", "end graph", "amove 1 1"});
  ProgramBlock b = program_block(2);
  ASSERT_EQ(b.lines.size(), 3u);
  EXPECT_EQ(b.lines[0].line, 3);
  EXPECT_EQ(b.lines[0].text, "  size 5 5"); // as written
  EXPECT_EQ(b.lines[1].text, "");
  EXPECT_EQ(b.lines[2].text, "d1 line ! a comment");
  EXPECT_EQ(b.texts(), (std::vector<std::string>{"  size 5 5", "", "d1 line ! a comment"}));
  EXPECT_EQ(b.end, 6); // the counter goes onto END GRAPH
  EXPECT_FALSE(b.stopped_at_statement);
}

TEST_F(Program, ABlockLeftOpenRunsToTheLastStoredLine) {
  store({"size 10 10", "begin table", "a\tb", "c\td"});
  eof(); // END OF FILE while in block type 18
  ProgramBlock b = program_block(2);
  EXPECT_EQ(b.lines.size(), 2u);
  EXPECT_EQ(b.end, 4);
  // Past the stored lines (a big file's line) there is nothing to read.
  b = program_block(5);
  EXPECT_TRUE(b.lines.empty());
  EXPECT_EQ(b.end, 5);
}

TEST_F(Program, AnEmptyBlockEndsOnItsEndRecord) {
  store({"begin key", "end key"});
  ProgramBlock b = program_block(1);
  EXPECT_TRUE(b.lines.empty());
  EXPECT_EQ(b.end, 2);
}

// The compiler never stores a statement inside a block; a reader that meets
// one stops before it, and the block check says so once a line was read.
TEST_F(Program, AStatementInsideABlockStopsTheReader) {
  store({"begin graph", "size 5 5"});
  eof();
  store({"amove 1 1"});
  ProgramBlock b = program_block(1);
  EXPECT_EQ(b.lines.size(), 1u);
  EXPECT_EQ(b.end, 2);
  EXPECT_TRUE(b.stopped_at_statement);
  EXPECT_EQ(b.stray, cmd_amove);
  testing::internal::CaptureStdout();
  msg_line = 2;
  program_block_check(b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2: Expecting another text in pcode (5) , got 2 \n");
  // Before any line was read it stops silently.
  b = program_block(2);
  EXPECT_TRUE(b.lines.empty());
  EXPECT_TRUE(b.stopped_at_statement);
  testing::internal::CaptureStdout();
  program_block_check(b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
