#include "lib/expr/caltime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

using namespace std::chrono;

constexpr double day_seconds = 86400;

bool digits(std::string_view t, size_t at, size_t n, int &v) {
  if (at + n > t.size()) return false;
  v = 0;
  for (size_t k = at; k < at + n; k++) {
    char c = t[k];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// The clock after a date: hh:mm[:ss[.fff]], then an optional zone. Returns
// the seconds into the day (the zone's offset taken off), false when the
// rest of text is no clock.
bool clock(std::string_view t, size_t k, double &secs) {
  int h = 0, mi = 0, s = 0;
  if (!digits(t, k, 2, h) || k + 2 >= t.size() || t[k + 2] != ':' || !digits(t, k + 3, 2, mi)) return false;
  k += 5;
  double frac = 0;
  if (k < t.size() && t[k] == ':') {
    if (!digits(t, k + 1, 2, s)) return false;
    k += 3;
    if (k < t.size() && (t[k] == '.' || t[k] == ',')) {
      double scale = 0.1;
      size_t start = ++k;
      while (k < t.size() && t[k] >= '0' && t[k] <= '9') {
        frac += (t[k] - '0') * scale;
        scale /= 10;
        k++;
      }
      if (k == start) return false;
    }
  }
  if (h > 23 || mi > 59 || s > 60) return false;
  double zone = 0;
  if (k < t.size() && t[k] == 'Z') k++;
  else if (k < t.size() && (t[k] == '+' || t[k] == '-')) {
    int zh = 0, zm = 0;
    int sign = t[k] == '-' ? -1 : 1;
    if (!digits(t, k + 1, 2, zh)) return false;
    k += 3;
    if (k < t.size() && t[k] == ':') k++;
    if (k < t.size()) {
      if (!digits(t, k, 2, zm)) return false;
      k += 2;
    }
    if (zh > 23 || zm > 59) return false;
    zone = sign * (zh * 3600.0 + zm * 60.0);
  }
  if (k != t.size()) return false;
  secs = h * 3600.0 + mi * 60.0 + s + frac - zone;
  return true;
}

} // namespace

double caltime_from_civil(double y, double m, double d, double h, double mi, double s) {
  // Whole months carry into the year; the day, hours and so on simply add.
  double months = std::floor(m) - 1;
  double yy = std::floor(y) + std::floor(months / 12);
  int mm = static_cast<int>(months - 12 * std::floor(months / 12)) + 1;
  if (!(std::fabs(yy) < 30000)) return NAN;
  sys_days first = year{static_cast<int>(yy)} / month{static_cast<unsigned>(mm)} / day{1};
  double days = static_cast<double>(first.time_since_epoch().count()) + (d - 1);
  return days * day_seconds + h * 3600 + mi * 60 + s;
}

bool caltime_parse(std::string_view t, double &out) {
  int y = 0, m = 0, d = 0;
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return false;
  if (!digits(t, 0, 4, y) || !digits(t, 5, 2, m) || !digits(t, 8, 2, d)) return false;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return false;
  double secs = 0;
  if (t.size() > 10) {
    if (t[10] != 'T' && t[10] != ' ') return false;
    if (!clock(t, 11, secs)) return false;
  }
  out = static_cast<double>(sys_days{ymd}.time_since_epoch().count()) * day_seconds + secs;
  return true;
}

std::string caltime_format(double t, const std::string &format) {
  if (!std::isfinite(t) || std::fabs(t) > 1e15 || format.empty()) return "";
  std::time_t whole = static_cast<std::time_t>(std::floor(t));
  std::tm parts{};
  if (!gmtime_r(&whole, &parts)) return "";
  // strftime gives no length it needs: room is doubled until the text fits
  // (a format whose text is empty stops at the last try).
  for (size_t room = 64; room <= 65536; room *= 4) {
    std::string out(room, '\0');
    size_t n = std::strftime(out.data(), room, format.c_str(), &parts);
    if (n > 0) {
      out.resize(n);
      return out;
    }
  }
  return "";
}

caltime_parts caltime_split(double t) {
  // The calendar's years are ints: beyond some 28,000 years either side of
  // 1970 (or for no number at all) the parts are those of 1970.
  if (!(std::fabs(t) < 9e11)) t = 0;
  double days = std::floor(t / day_seconds);
  double rest = t - days * day_seconds;
  year_month_day ymd{sys_days{std::chrono::days{static_cast<long>(days)}}};
  caltime_parts p{};
  p.year = static_cast<int>(ymd.year());
  p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  p.hour = static_cast<int>(rest / 3600);
  p.minute = static_cast<int>((rest - p.hour * 3600) / 60);
  p.second = rest - p.hour * 3600 - p.minute * 60;
  return p;
}
