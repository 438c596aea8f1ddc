// The source text buffer: growth, the default script, long lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kzat/base/textbuf.h"

namespace {

// Mode w replaces the file of an earlier run. Each caller needs a file name of its own, or tests
// run side by side would overwrite each other's script.
std::string write_file(const std::string &name, const std::string &text) {
  std::string path = ::testing::TempDir() + name;
  FILE *f = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return path;
}

// The buffer outlives a single test, so each load starts from an emptied one with the same room
// asked for.
void fresh() {
  textbuf_clear();
  textbuf_expand(500);
}

TEST(TextBuf, GrowsOnceAtLine201For250Lines) {
  std::string text;
  for (int i = 1; i <= 250; i++) text += "amove " + std::to_string(i) + " 0\n";
  fresh();
  ASSERT_TRUE(textbuf_load(write_file("tb250.zat", text)));
  EXPECT_EQ(textbuf_count(), 250);
  EXPECT_EQ(textbuf_capacity(), 1402);
  EXPECT_EQ(textbuf_line(250), "amove 250 0");
}

TEST(TextBuf, FindsEveryLineInAnyOrder) {
  std::string text;
  for (int i = 1; i <= 200; i++) text += std::string(static_cast<size_t>(i % 7), 'x') + std::to_string(i) + "\n";
  fresh();
  ASSERT_TRUE(textbuf_load(write_file("tb200.zat", text)));
  // In order, then back and forth over the places where lines are noted.
  std::vector<int> order;
  for (int k = 1; k <= 200; k++) order.push_back(k);
  for (int k : {130, 5, 64, 65, 66, 128, 129, 200, 1, 199, 64, 63}) order.push_back(k);
  for (int k : order)
    EXPECT_EQ(textbuf_line(k), std::string(static_cast<size_t>(k % 7), 'x') + std::to_string(k)) << "line " << k;
  // One past the last line reads as the end marker; anything further reads as empty.
  EXPECT_EQ(textbuf_line(201), "[EOB]");
  EXPECT_EQ(textbuf_line(202), "");
}

TEST(TextBuf, MissingOrEmptyScriptBecomesTheDefaultPicture) {
  for (bool missing : {true, false}) {
    fresh();
    std::string name = missing ? ::testing::TempDir() + "no_such_script.zat" : write_file("empty.zat", "");
    // Only the missing file makes the load return false, yet the default script is in place in
    // both cases.
    EXPECT_EQ(textbuf_load(name), !missing);
    ASSERT_EQ(textbuf_count(), 2);
    EXPECT_EQ(textbuf_line(1), "size 24 18");
    EXPECT_EQ(textbuf_line(2), "");
  }
}

TEST(TextBuf, DosLineEndsLoseTheirCarriageReturn) {
  fresh();
  ASSERT_TRUE(textbuf_load(write_file("dos.zat", "size 10 10\r\namove 1 1\r\n")));
  EXPECT_EQ(textbuf_line(1), "size 10 10");
  EXPECT_EQ(textbuf_line(2), "amove 1 1");
}

TEST(TextBuf, LongLinesAndAMissingLastNewlineSurviveWhole) {
  std::string longline(5000, 'a');
  fresh();
  ASSERT_TRUE(textbuf_load(write_file("long.zat", "x\n" + longline + "\nlast")));
  // Two newlines give three lines: text after the last newline counts as a line, while a final
  // newline, as in the tests above, adds none.
  EXPECT_EQ(textbuf_count(), 3);
  EXPECT_EQ(textbuf_line(2), longline);
  EXPECT_EQ(textbuf_line(3), "last");
}

} // namespace
