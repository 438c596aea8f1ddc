// The field rule of data files: numbers, dates, missing marks and the rest.
#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
