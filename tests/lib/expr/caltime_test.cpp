// Calendar time: ISO 8601 fields, civil dates and strftime texts, in UTC.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/expr/caltime.h"

namespace {

// A text is read in two steps that the cases tell apart: the date gives whole days and the time of
// day adds to them. With an offset the result is the stated time less that offset: 12:30+01:00 is
// 11:30 UTC, 41400 s into the day, and 12:30-0500 is 17:30 UTC, 63000 s.
TEST(Caltime, IsoFormsReadAsSecondsSince1970Utc) {
  struct Case {
    const char *text;
    double seconds;
  };
  const Case cases[] = {
      {"1970-01-01", 0},
      {"2024-01-31", 1706659200},
      {"2024-02-29", 1709164800},
      {"2024-01-31T12:30", 1706659200 + 45000},
      {"2024-01-31 12:30:05", 1706659200 + 45005},
      {"2024-01-31T12:30:05.25Z", 1706659200 + 45005.25},
      {"2024-01-31T12:30+01:00", 1706659200 + 41400},
      {"2024-01-31T12:30-0500", 1706659200 + 63000},
      {"1969-12-31T23:59:59", -1},
  };
  for (const Case &c : cases) {
    double t = 0;
    EXPECT_TRUE(caltime_parse(c.text, t)) << c.text;
    EXPECT_EQ(t, c.seconds) << c.text;
  }
  for (const char *bad : {"2024-02-30", "2023-02-29", "2024-13-01", "2024-01-31T25:00", "2024-01-31x",
                          "2024-1-31", "12:30", "2024-01-31T12", "1.2.3", ""}) {
    // The 7 is a marker: a refused text has to leave the caller's value untouched.
    double t = 7;
    EXPECT_FALSE(caltime_parse(bad, t)) << bad;
    EXPECT_EQ(t, 7);
  }
}

TEST(Caltime, CivilDatesCarryAndFormatBack) {
  // Out-of-range fields carry instead of failing: January 32 is February 1, month 13 is the next
  // January and month 0 the December before.
  EXPECT_EQ(caltime_from_civil(2024, 1, 31), 1706659200);
  EXPECT_EQ(caltime_from_civil(2024, 1, 32), caltime_from_civil(2024, 2, 1));
  EXPECT_EQ(caltime_from_civil(2024, 13, 1), caltime_from_civil(2025, 1, 1));
  EXPECT_EQ(caltime_from_civil(2024, 0, 1), caltime_from_civil(2023, 12, 1));
  EXPECT_EQ(caltime_from_civil(2024, 1, 31, 12, 30, 5), 1706659200 + 45005);
  EXPECT_EQ(caltime_format(1706659200 + 45005, "%Y-%m-%d %H:%M:%S"), "2024-01-31 12:30:05");
  EXPECT_EQ(caltime_format(caltime_from_civil(2024, 3, 1), "%b %Y"), "Mar 2024");
  EXPECT_EQ(caltime_format(-1, "%Y-%m-%dT%H:%M:%S"), "1969-12-31T23:59:59");
  EXPECT_EQ(caltime_format(NAN, "%Y"), "");
  // The fraction stays with the seconds: 45005.5 is 12 * 3600 + 30 * 60 + 5.5.
  caltime_parts p = caltime_split(1706659200 + 45005.5);
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.month, 1);
  EXPECT_EQ(p.day, 31);
  EXPECT_EQ(p.hour, 12);
  EXPECT_EQ(p.minute, 30);
  EXPECT_EQ(p.second, 5.5);
}

} // namespace
