// Time axes: the calendar unit and step chosen from the range, and ticks on
// whole units.
#include <gtest/gtest.h>

#include <cmath>

#include "kzat/graph/timeaxis.h"
#include "lib/expr/caltime.h"

namespace {

std::vector<std::string> labels(double min, double max, const char *format = nullptr) {
  timeaxis_ticks t = timeaxis_choose(min, max);
  std::vector<std::string> out;
  for (double p : t.places) out.push_back(caltime_format(p, format ? format : t.format));
  return out;
}

TEST(TimeAxis, TheUnitAndStepFollowTheRange) {
  // A daily series of 2024: the first of every month.
  EXPECT_EQ(labels(caltime_from_civil(2024, 1, 1), caltime_from_civil(2024, 12, 31)),
            (std::vector<std::string>{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                      "Nov", "Dec"}));
  EXPECT_EQ(labels(caltime_from_civil(2024, 1, 1), caltime_from_civil(2024, 12, 31), "%Y-%m-%dT%H:%M:%S")[1],
            "2024-02-01T00:00:00");
  struct Case {
    double min, max;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // Years, every 10 of them on the round ones.
      {caltime_from_civil(1931, 6, 1), caltime_from_civil(2024, 1, 1),
       {"1940", "1950", "1960", "1970", "1980", "1990", "2000", "2010", "2020"}},
      // 22 months: every second month (at most 11 steps of 2), with its year.
      {caltime_from_civil(2023, 1, 15), caltime_from_civil(2024, 12, 1),
       {"Mar 2023", "May 2023", "Jul 2023", "Sep 2023", "Nov 2023", "Jan 2024", "Mar 2024", "May 2024",
        "Jul 2024", "Sep 2024", "Nov 2024"}},
      // 23 months: every third.
      {caltime_from_civil(2023, 1, 1), caltime_from_civil(2024, 12, 1),
       {"Jan 2023", "Apr 2023", "Jul 2023", "Oct 2023", "Jan 2024", "Apr 2024", "Jul 2024", "Oct 2024"}},
      // Six weeks: every 7th day counted from the first of each month.
      {caltime_from_civil(2024, 2, 3), caltime_from_civil(2024, 3, 16),
       {"Feb 08", "Feb 15", "Feb 22", "Feb 29", "Mar 01", "Mar 08", "Mar 15"}},
      // 11 whole hours: every hour; 12 of them: every second hour.
      {caltime_from_civil(2024, 5, 1, 7, 10), caltime_from_civil(2024, 5, 1, 19, 0),
       {"08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00", "17:00", "18:00",
        "19:00"}},
      {caltime_from_civil(2024, 5, 1, 7, 0), caltime_from_civil(2024, 5, 1, 19, 0),
       {"08:00", "10:00", "12:00", "14:00", "16:00", "18:00"}},
      // Ten minutes: every minute... 10 of them, under the 11 allowed.
      {caltime_from_civil(2024, 5, 1, 7, 0, 30), caltime_from_civil(2024, 5, 1, 7, 10, 30),
       {"07:01", "07:02", "07:03", "07:04", "07:05", "07:06", "07:07", "07:08", "07:09", "07:10"}},
      // A minute: every 10 seconds.
      {caltime_from_civil(2024, 5, 1, 7, 0, 0), caltime_from_civil(2024, 5, 1, 7, 1, 0),
       {"07:00:00", "07:00:10", "07:00:20", "07:00:30", "07:00:40", "07:00:50", "07:01:00"}},
  };
  for (const Case &c : cases) EXPECT_EQ(labels(c.min, c.max), c.want) << caltime_format(c.min, "%F %T");
  EXPECT_TRUE(timeaxis_choose(5, 5).places.empty());
  EXPECT_TRUE(timeaxis_choose(NAN, 5).places.empty());
}

} // namespace
