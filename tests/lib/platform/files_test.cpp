// Names written in scripts arrive upper-cased; they still find their files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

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
  FILE *g = open_input(::testing::TempDir() + "CASEDIR/DATA.TXT");
  ASSERT_NE(g, nullptr);
  std::fclose(g);
}

TEST(Files, ExeDirIsAnAbsoluteFolder) {
  std::string d = exe_dir();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front(), '/');
  EXPECT_EQ(d.back(), '/');
}

} // namespace
