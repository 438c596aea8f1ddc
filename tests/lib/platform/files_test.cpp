// Names written in scripts arrive upper-cased; they still find their files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/platform/files.h"

namespace {

TEST(Files, InputNamesMatchWithoutRegardToCase) {
  std::string dir = ::testing::TempDir() + "CaseDir";
  mkdir(dir.c_str(), 0755);
  std::string real = dir + "/Data.Txt";
  FILE *f = std::fopen(real.c_str(), "w");
  std::fputs("1 2\n", f);
  std::fclose(f);

  struct Case {
    std::string asked;
    std::string found;
  } cases[] = {
      {real, real},                                            // as given
      {::testing::TempDir() + "CASEDIR/DATA.TXT", real},       // every component folded
      {::testing::TempDir() + "casedir/data.txt", real},
      {::testing::TempDir() + "CASEDIR/NOPE.TXT", ::testing::TempDir() + "CASEDIR/NOPE.TXT"},
  };
  for (const auto &c : cases) EXPECT_EQ(resolve_input(c.asked), c.found) << c.asked;
  // Beside a lower-case name that differs only in case: the name as written
  // wins, then the lower-case one, in whichever order the folder lists them.
  std::string low = dir + "/data.txt";
  FILE *l = std::fopen(low.c_str(), "w");
  std::fclose(l);
  EXPECT_EQ(resolve_input(::testing::TempDir() + "CASEDIR/DATA.TXT"), low);
  EXPECT_EQ(resolve_input(::testing::TempDir() + "CASEDIR/Data.Txt"), real);
  EXPECT_EQ(resolve_input(real), real);
  std::remove(low.c_str());
  FILE *g = open_input(::testing::TempDir() + "CASEDIR/DATA.TXT");
  ASSERT_NE(g, nullptr);
  std::fclose(g);
}

// Data and include files come from DOS as often as from Linux, and the last
// line need not end; an empty line still counts as a line.
TEST(Files, InputLinesLoseTheirLineEnds) {
  std::string name = ::testing::TempDir() + "lines.txt";
  FILE *f = std::fopen(name.c_str(), "wb");
  std::fputs("dos\r\nunix\n\nlast", f);
  std::fclose(f);
  FILE *g = std::fopen(name.c_str(), "rb");
  ASSERT_NE(g, nullptr);
  std::vector<std::string> got;
  std::string line;
  while (read_input_line(g, line)) got.push_back(line);
  std::fclose(g);
  EXPECT_EQ(got, (std::vector<std::string>{"dos", "unix", "", "last"}));
}

TEST(Files, ExeDirIsAnAbsoluteFolder) {
  std::string d = exe_dir();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front(), '/');
  EXPECT_EQ(d.back(), '/');
}

} // namespace
