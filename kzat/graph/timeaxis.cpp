#include "kzat/graph/timeaxis.h"

#include <cmath>

#include "lib/expr/caltime.h"

namespace {

enum Unit { years, months, days, hours, minutes, seconds };

// Per unit, coarsest first: the steps it may take and the most ticks it may
// give (matplotlib's AutoDateLocator intervals and maxticks).
struct UnitRule {
  std::vector<int> steps; // in the unit
  int max_ticks;          // at most
  const char *format;     // the labels' strftime format
};
const UnitRule rules[] = {
    {{1, 2, 4, 5, 10, 20, 40, 50, 100, 200, 400, 500, 1000, 2000, 4000, 5000, 10000}, 11, "%Y"},
    {{1, 2, 3, 4, 6}, 12, "%b"},
    {{1, 2, 3, 7, 14, 21}, 11, "%b %d"},
    {{1, 2, 3, 4, 6, 12}, 12, "%H:%M"},
    {{1, 5, 10, 15, 30}, 11, "%H:%M"},
    {{1, 5, 10, 15, 30}, 11, "%H:%M:%S"},
};
constexpr int min_ticks = 5;
constexpr double day = 86400;

// The whole units of each kind from min to max, as a calendar counts them
// (months by the calendar, so January 31 to March 1 is one month).
void spans(double min, double max, double n[6]) {
  caltime_parts a = caltime_split(min), b = caltime_split(max);
  int whole_months = (b.year - a.year) * 12 + (b.month - a.month);
  // Short of a whole month when the later day and clock come before the earlier one's.
  double in_a = a.day * day + a.hour * 3600 + a.minute * 60 + a.second;
  double in_b = b.day * day + b.hour * 3600 + b.minute * 60 + b.second;
  if (in_b < in_a) whole_months--;
  n[years] = std::floor(whole_months / 12.0);
  n[months] = whole_months;
  double secs = max - min;
  n[days] = std::floor(secs / day);
  n[hours] = std::floor(secs / 3600);
  n[minutes] = std::floor(secs / 60);
  n[seconds] = std::floor(secs);
}

// Ticks of unit u every step, within min..max.
std::vector<double> walk(Unit u, int step, double min, double max) {
  std::vector<double> out;
  auto keep = [&](double t) {
    if (t >= min && t <= max) out.push_back(t);
  };
  caltime_parts a = caltime_split(min), b = caltime_split(max);
  if (u == years) {
    for (int y = a.year; y <= b.year; y++)
      if (y % step == 0) keep(caltime_from_civil(y, 1, 1));
  } else if (u == months) {
    for (int m = a.year * 12 + a.month - 1; m <= b.year * 12 + b.month - 1; m++)
      if ((m % 12) % step == 0) keep(caltime_from_civil(m / 12, m % 12 + 1, 1));
  } else if (u == days) {
    for (double d = std::floor(min / day); d * day <= max; d++) {
      caltime_parts p = caltime_split(d * day);
      if ((p.day - 1) % step == 0) keep(d * day);
    }
  } else {
    double size = u == hours ? 3600 : u == minutes ? 60 : 1;
    int per = u == hours ? 24 : 60; // the step restarts each day, hour or minute
    for (double k = std::floor(min / size); k * size <= max; k++) {
      long within = static_cast<long>(std::fmod(k, per) + per) % per;
      if (within % step == 0) keep(k * size);
    }
  }
  return out;
}

} // namespace

timeaxis_ticks timeaxis_choose(double min, double max) {
  timeaxis_ticks r;
  // Dates beyond some 28,000 years either side of 1970 have no calendar here.
  constexpr double far = 9e11;
  if (!(min < max) || !(std::fabs(min) < far) || !(std::fabs(max) < far)) {
    r.format = rules[years].format;
    return r;
  }
  double n[6];
  spans(min, max, n);
  int u = seconds;
  for (int k = years; k <= seconds; k++)
    if (n[k] >= min_ticks) {
      u = k;
      break;
    }
  const UnitRule &rule = rules[u];
  int step = rule.steps.back();
  for (int s : rule.steps)
    if (n[u] <= s * (rule.max_ticks - 1)) {
      step = s;
      break;
    }
  r.places = walk(static_cast<Unit>(u), step, min, max);
  r.format = rule.format;
  // Month names need their year once the ticks run over a year's end.
  if (u == months && caltime_split(min).year != caltime_split(max).year) r.format = "%b %Y";
  if (u == hours && max - min > day) r.format = "%b %d %H:%M";
  return r;
}
