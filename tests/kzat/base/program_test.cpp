// The stored program: records stored in order with their encoding flags,
// over records the statement compiler writes.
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

} // namespace
