// Calendar time: a date and clock as one number, the seconds since
// 1970-01-01 00:00 UTC, which data files, DATE() and FORMAT$() and the time
// axes share. Every date is read and written in UTC, so a script draws the
// same picture in every time zone. Only the ISO 8601 forms are read.
#pragma once
#include <string>
#include <string_view>

// The seconds of y-m-d h:mi:s. Months beyond 1..12 carry into the year and
// days beyond the month into the next ones (DATE(2024,1,32) is 1 February).
double caltime_from_civil(double y, double m, double d, double h = 0, double mi = 0, double s = 0);
// An ISO 8601 date or date-time: 2024-01-31, 2024-01-31T12:30, 2024-01-31
// 12:30:05.5, each with Z or an offset (+01:00, +0100, -05) allowed after a
// clock. false (t untouched) when text is not one or names no real day.
bool caltime_parse(std::string_view text, double &t);
// t written by strftime's format in UTC (fractions of a second dropped); an
// empty text when t is no date strftime can write.
std::string caltime_format(double t, const std::string &format);

// The calendar parts of t (those of 1970 for a t beyond some 28,000 years).
struct caltime_parts {
  int year, month, day;    // month 1..12, day 1..31
  int hour, minute;        // 0..23, 0..59
  double second;           // 0 up to 60
};
caltime_parts caltime_split(double t);
