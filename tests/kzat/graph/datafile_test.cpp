// The field rule of data files: numbers, dates, missing marks and the rest;
// and a line's values as the reader gives them, plain numbers taking the
// quick way and anything else the whole rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kzat/graph/datafile.h"

namespace {

TEST(DataField, EachFieldIsANumberAMissingMarkOrText) {
  struct Case {
    const char *field;
    datafile_kind kind;
    double v;
  };
  const Case cases[] = {
      {"1.5", datafile_kind::number, 1.5},        {"+5", datafile_kind::number, 5},
      {"-.5", datafile_kind::number, -0.5},       {"\" 7 \"", datafile_kind::number, 7},
      {"2024-01-02", datafile_kind::number, 1704153600},
      {"", datafile_kind::missing, 0},            {"NA", datafile_kind::missing, 0},
      {"nan", datafile_kind::missing, 0},         {"NaN", datafile_kind::missing, 0},
      {"*", datafile_kind::missing, 0},           {"-", datafile_kind::missing, 0},
      {"\"\"", datafile_kind::missing, 0},        {"1.2.3", datafile_kind::text, 0},
      {"12abc", datafile_kind::text, 0},          {"inf", datafile_kind::text, 0},
      {"0x10", datafile_kind::text, 0},           {"1e", datafile_kind::text, 0},
      {"*1", datafile_kind::text, 0},             {"2024-02-30", datafile_kind::text, 0},
  };
  for (const Case &c : cases) {
    double v = 0;
    EXPECT_EQ(datafile_value(c.field, v), c.kind) << c.field;
    if (c.kind == datafile_kind::number) {
      EXPECT_EQ(v, c.v) << c.field;
    }
  }
  double v = 0;
  EXPECT_EQ(datafile_value("1e999", v), datafile_kind::number);
  EXPECT_TRUE(std::isinf(v));
}

// The values next() gives for a line after a first line "0 0", "*" for a
// missing one, "end" when the line gave no data line; messages after " | ".
std::string read_line_values(const std::string &line, const std::vector<int> &read = {}) {
  auto path = std::filesystem::temp_directory_path() / ("df" + std::to_string(getpid()) + ".dat");
  std::ofstream(path, std::ios::binary) << "0 0\n" << line << "\n";
  DataFile df;
  EXPECT_TRUE(df.open(path.string()));
  if (!read.empty()) df.report_only(read);
  std::vector<double> v{9, 9, 9, 9, 9}; // stale values of a longer line must not show
  std::vector<int16_t> m;
  EXPECT_TRUE(df.next(v, m));
  testing::internal::CaptureStdout();
  std::string out;
  if (!df.next(v, m)) out = "end";
  for (size_t i = 0; i < v.size(); i++) {
    char t[32];
    std::snprintf(t, sizeof t, "%g", v[i]);
    out += (i ? " " : "") + (m.at(i) ? std::string("*") : std::string(t));
  }
  std::fflush(stdout);
  std::string said = testing::internal::GetCapturedStdout();
  df.close();
  std::filesystem::remove(path);
  return said.empty() ? out : out + " | " + said;
}

TEST(DataFile, LinesOfNumbersAndTheRest) {
  struct Case {
    std::string line, want;
  };
  const Case cases[] = {
      {"1 2", "1 2"},
      {"  +3,4=5\t6", "3 4 5 6"},
      {".5 -.5 1e3", "0.5 -0.5 1000"},
      {"1e999 2", "* 2"}, // infinite: missing, and no text to report
      {"7 8 ! note", "7 8"},
      {"9 \"said", "9"},
      {"1 2 ;c", "1 2"},
      {"- * NA", "* * *"},
      {"2024-01-02 12:00:00 5", "1.7042e+09 5"},
      {std::string("10 11\0 12", 9), "10 11"},
      {"   ", "end"},
      {"1 2;3", "1 * | 0: Not a number {2;3} in column 2 of"},
      {"1.5abc 2", "* 2 | 0: Not a number {1.5abc} in column 1 of"},
      {"-inf 2", "* 2 | 0: Not a number {-inf} in column 1 of"},
      {"2 0x10", "2 * | 0: Not a number {0x10} in column 2 of"},
  };
  for (const Case &c : cases) {
    std::string got = read_line_values(c.line);
    // A message is matched up to the file's name.
    if (c.want.find(" | ") == std::string::npos) {
      EXPECT_EQ(got, c.want) << c.line;
    } else {
      EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.line;
    }
  }
  // A column no command reads is neither converted nor reported.
  EXPECT_EQ(read_line_values("abc 5", {2}), "* 5");
  EXPECT_EQ(read_line_values("abc 5 6", {2}), "* 5 *");
}

} // namespace
