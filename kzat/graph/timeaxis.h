// Time axes (XAXIS TIME, and so on): calendar ticks for an axis whose values
// are seconds since 1970 UTC. The unit and step are chosen from the range
// as matplotlib's automatic date locator chooses them: the coarsest of
// years, months, days, hours, minutes and seconds that gives at least 5
// ticks, with the smallest of its steps that gives at most its 11 or 12
// (months 1, 2, 3, 4 or 6; days 1, 2, 3, 7, 14 or 21 counted from the
// first of the month; ...). Ticks sit on whole units: 1 January, the first of
// a month, midnight, the full hour.
#pragma once
#include <string>
#include <vector>

struct timeaxis_ticks {
  std::vector<double> places; // tick values within min..max
  std::string format;         // the strftime format that suits the unit
};
timeaxis_ticks timeaxis_choose(double min, double max);
