#include "kzat/graph/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kzat/base/msg.h"
#include "kzat/graph/timeaxis.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "kzat/text/text.h"
#include "lib/expr/caltime.h"

namespace {

constexpr int max_ticks = 90;      // NTICKS / DTICKS beyond this fall back to automatic spacing
constexpr int max_subticks = 2000; // subticks beyond this fall back to the tick spacing
// A value this small a fraction of a step short of a whole number of steps is
// on it: 0.7 / 0.1 computes as 6.999..., and the 0.7 tick must not be lost.
constexpr double step_tolerance = 1e-6;
constexpr int just_top_centre = 0x12, just_right_centre = 0x21, just_base_centre = 0x110,
              just_left_centre = 0x01, just_bottom_centre = 0x10;

// Whole steps of `step` in v, counting one that rounding leaves just short.
double whole_steps(double v, double step) { return std::floor(v / step + step_tolerance); }

bool power_of_ten(double v) {
  double l = std::log10(v);
  return std::fabs(l - std::floor(l + 0.5)) < 0.001;
}

// Decade exponent of t, and t's leading digit; t is a walked value that may
// carry rounding from the additions.
int decade(double t) { return static_cast<int>(std::floor(std::log10(t) + 0.0001)); }
int leading_digit(double t) {
  return static_cast<int>(std::floor(t / std::pow(10.0, decade(t)) + 1e-6));
}

// The log range as drawn: a non-positive min is 1, a non-positive max 10.
void log_ends(axis_rec &a, bool report) {
  if (a.min <= 0) {
    if (report) msg_printf("FATAL ERROR, LOG AXIS WITH MIN OF ZERO***\n");
    a.min = 1;
  }
  if (a.max <= 0) a.max = 10;
}

// First and last walked value of a log axis.
void log_first_last(const axis_rec &a, double &first, double &last) {
  double lmin = std::log10(a.min);
  double d = std::pow(10.0, std::floor(lmin));
  if (std::floor(lmin) == lmin) first = d;
  else {
    double below = std::floor(a.min / d) * d;
    first = (a.min - below < 0.01 * d) ? below : below + d;
  }
  double lmax = std::log10(a.max);
  if (std::floor(lmax) == lmax) last = a.max;
  else {
    double D = std::pow(10.0, std::floor(lmax));
    last = whole_steps(a.max, D) * D;
  }
}

// Walks the digits 1..9 of every decade from first to last: f(t) for each.
template <class F> void log_walk(const axis_rec &a, F f) {
  double first, last;
  log_first_last(a, first, last);
  double t = first;
  while (t > 0 && std::isfinite(t) && t <= last + std::pow(10.0, decade(t)) / 100) {
    f(t);
    int e = decade(t);
    // Rebuilt from digit and decade so that rounding does not pile up.
    t = (leading_digit(t) + 1) * std::pow(10.0, e);
  }
}

// One axis being drawn, or measured: with an ink rectangle nothing is drawn
// and nothing reported, the rectangle grows round what would be drawn.
struct Axis {
  axis_rec &a;      // its settings
  bool horizontal;  // x and x2
  double ox, oy;    // its origin, page cm
  double dticks = 0; // tick spacing of a linear axis
  double min, max;  // the range positions are measured on
  axis_ink *ink = nullptr; // measuring: what would be drawn, page cm
};

void ink_add(axis_ink &k, double x, double y) {
  k.xmin = std::min(k.xmin, x);
  k.xmax = std::max(k.xmax, x);
  k.ymin = std::min(k.ymin, y);
  k.ymax = std::max(k.ymax, y);
}

// The measured text (box l r t b) at (px, py) with justification just: drawn,
// or its box added to the ink; turn is 0, or +-90 for a text rotated about
// its reference point.
void put_text(const Axis &x, double px, double py, int just, double l, double r, double t, double b,
              int turn = 0) {
  if (!x.ink) {
    g_move(px, py);
    if (turn) g_rotate(turn);
    text_draw_last(just);
    if (turn) g_rotate(-turn);
    return;
  }
  double sx = 0, sy = 0;
  g_dotjust(&sx, &sy, l, r, t, b, just);
  for (double u : {sx + l, sx + r})
    for (double v : {sy + b, sy + t}) {
      if (turn == 90) ink_add(*x.ink, px - v, py + u);
      else if (turn == -90) ink_add(*x.ink, px + v, py - u);
      else ink_add(*x.ink, px + u, py + v);
    }
}

double position(const Axis &x, double v) {
  if (x.a.log) return (std::log10(v) - std::log10(x.min)) / (std::log10(x.max) - std::log10(x.min)) * x.a.length;
  return (v - x.min) / (x.max - x.min) * x.a.length;
}

// A mark of signed length len across the axis at value v.
void mark(const Axis &x, double v, double len) {
  double p = position(x, v);
  if (!std::isfinite(p)) return;
  if (x.horizontal) {
    g_move(x.ox + p, x.oy);
    g_line(x.ox + p, x.oy + len);
  } else {
    g_move(x.ox, x.oy + p);
    g_line(x.ox + len, x.oy + p);
  }
}

// An empty style is the solid line: axes and labels are not drawn in the
// dashes the script happens to use.
void set_style(colortyp c, double lwidth, const std::string &lstyle) {
  g_set_color(c);
  g_set_line_width(lwidth);
  g_set_line_style(lstyle.c_str());
}

void draw_ticks(Axis &x, double ticklen, double sublen) {
  axis_rec &a = x.a;
  g_gsave();
  // A time axis has subticks only at a DSUBTICKS of its own, in seconds.
  if (!a.log && !(a.time && a.dsubticks == 0)) {
    double dsub = a.nsubticks > 0 ? x.dticks / (a.nsubticks + 1) : 0;
    if (a.dsubticks != 0) dsub = a.dsubticks;
    if (dsub == 0) dsub = x.dticks / 2;
    if ((x.max - x.min) / dsub > max_subticks) {
      msg_printf("too many subticks \n");
      dsub = x.dticks;
    }
    set_style(a.subticks_color, a.subticks_lwidth, a.subticks_lstyle);
    double subdir = (a.type == 3 || a.type == 4) ? -sublen : sublen;
    // The first subtick is the first multiple of dsub not below min, on
    // either side of 0.
    if (!a.off[axis_off_subticks] && dsub > 0 && std::isfinite(dsub) &&
        (x.max - x.min) / dsub <= max_subticks) {
      double t0 = std::ceil(x.min / dsub - step_tolerance) * dsub;
      for (long i = 0;; i++) {
        double t = t0 + static_cast<double>(i) * dsub;
        if (t > x.max + dsub * step_tolerance) break;
        mark(x, t, subdir);
      }
    }
  }
  set_style(a.ticks_color, a.ticks_lwidth, a.ticks_lstyle);
  double tickdir = (a.type == 3 || a.type == 4) ? -ticklen : ticklen;
  if (!a.off[axis_off_ticks]) {
    if (a.log) log_walk(a, [&](double t) { mark(x, t, power_of_ten(t) ? tickdir : tickdir / 2); });
    else
      for (double p : a.places) mark(x, p, tickdir);
  }
  g_grestore();
}

// A number's minus signs as the true minus (MINUS TRUE).
std::string true_minus(const std::string &s) {
  std::string out;
  for (char c : s) out += c == '-' ? std::string("\\minus ") : std::string(1, c);
  return out;
}

void make_labels(Axis &x, double lhei) {
  axis_rec &a = x.a;
  if (!a.names.empty()) return;
  bool minus = graph_get().minus != 0;
  char buf[64];
  bool dense = a.log && (std::log10(x.max) - std::log10(x.min)) < 5;
  for (double t : a.places) {
    if (a.log) {
      if (power_of_ten(t)) {
        std::snprintf(buf, sizeof buf, "10\\sup {%d}", static_cast<int>(std::floor(std::log10(t) + 0.5)));
        a.names.push_back(minus ? true_minus(buf) : buf);
      } else if (dense) {
        std::snprintf(buf, sizeof buf, "{\\sethei{%g}%d}", lhei * 0.7, leading_digit(t));
        a.names.push_back(buf);
      } else a.names.push_back("");
    } else {
      std::string label = axis_label(t, x.dticks, a.dpoints);
      a.names.push_back(minus ? true_minus(label) : label);
    }
  }
}

void draw_labels(Axis &x, double labdist, double lhei, double &lx, double &ly) {
  axis_rec &a = x.a;
  const double ox = x.ox, oy = x.oy;
  double l, r, t, b;
  double depth = 0;
  MsgAt at(a.names_line);
  for (auto &s : a.names) {
    if (s.empty()) continue;
    MsgMute measured_again; // below, where each name says its faults once
    text_measure(s.c_str(), l, r, t, b);
    depth = std::max(depth, -b);
  }
  int n = static_cast<int>(a.names.size());
  int np = static_cast<int>(a.places.size());
  for (int i = 0; i < n; i++) {
    const std::string &s = a.names[static_cast<size_t>(i)];
    if (s.empty()) continue;
    text_measure(s.c_str(), l, r, t, b);
    // Names beyond the places stand at the value 0.
    double p = position(x, i < np ? a.places[static_cast<size_t>(i)] : 0) + a.shift;
    if (!std::isfinite(p)) continue;
    bool end = i == 0 || i == n - 1;
    switch (a.type) {
    case 1:
      ly = std::min(ly, oy - labdist - (t - b) - 0.3 * lhei);
      put_text(x, ox + p, oy - labdist, just_top_centre, l, r, t, b);
      break;
    case 2:
      if (!end) lx = std::min(lx, ox - (r - l) - labdist - 0.3 * lhei);
      put_text(x, ox - labdist, oy + p, just_right_centre, l, r, t, b);
      break;
    case 3:
      ly = std::max(ly, oy + labdist + depth + t);
      put_text(x, ox + p, oy + labdist + depth, just_base_centre, l, r, t, b);
      break;
    default:
      if (!end) lx = std::max(lx, ox + (r - l) + labdist + 0.3 * lhei);
      put_text(x, ox + labdist, oy + p, just_left_centre, l, r, t, b);
      break;
    }
  }
}

void draw_title(Axis &x, double lhei, double lx, double ly) {
  axis_rec &a = x.a;
  double font = g_get_font(), hei = g_get_hei();
  if (!x.ink) g_gsave();
  double h = a.title_hei != 0 ? a.title_hei : lhei * 1.3;
  if (!x.ink) g_set_color(a.title_color);
  g_set_font(a.title_font);
  g_set_hei(h);
  double l, r, t, b;
  MsgAt at(a.title_line);
  text_measure(a.title.c_str(), l, r, t, b);
  if (!a.title_off) {
    switch (a.type) {
    case 1: put_text(x, x.ox + a.length / 2, ly - a.title_dist, just_top_centre, l, r, t, b); break;
    case 2: put_text(x, lx - a.title_dist, x.oy + a.length / 2, just_bottom_centre, l, r, t, b, 90); break;
    case 3: put_text(x, x.ox + a.length / 2, ly + a.title_dist, just_bottom_centre, l, r, t, b); break;
    default:
      if (a.title_rot) put_text(x, lx + a.title_dist, x.oy + a.length / 2, just_bottom_centre, l, r, t, b, -90);
      else put_text(x, lx + a.title_dist, x.oy + a.length / 2, just_top_centre, l, r, t, b, 90);
      break;
    }
  }
  if (x.ink) {
    g_set_font(static_cast<int>(font));
    g_set_hei(hei);
    return;
  }
  g_grestore();
  g_move(x.ox, x.oy);
}

} // namespace

axis_ticks axis_linear_ticks(const axis_rec &a, bool report) {
  axis_ticks r{0, a.min, a.max, {}, false};
  double dt = 0;
  if (a.nticks > 0) dt = (r.max - r.min) / a.nticks;
  if (a.dticks != 0) dt = a.dticks;
  if (dt > 0 && (r.max - r.min) / dt > max_ticks) {
    if (report) msg_printf("too many ticks \n");
    dt = 0;
  }
  double range = r.max - r.min;
  if (range == 0) {
    if (report) msg_printf("Axis range error min=%g max=%g \n", r.min, r.max);
    r.max = r.min + 10;
    range = 10;
  }
  // A spacing that does not step forwards is chosen anew.
  if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
  double c = std::fabs(range) / 10;
  double e = std::floor(std::log10(c));
  double m = c / std::pow(10.0, e);
  double f = m > 5 ? 10 : m > 2 ? 5 : m > 1 ? 2 : 1;
  if (dt == 0) dt = f * std::pow(10.0, e);
  r.dticks = dt;
  double first = r.min, last = r.max;
  double below_min = whole_steps(r.min, dt), below_max = whole_steps(r.max, dt);
  if (r.min - range / 1000 > below_min * dt) first = (below_min + 1) * dt;
  if (r.max - range / 1000 > below_max * dt) last = below_max * dt;
  if (a.nofirst) first += dt;
  if (a.nolast) last -= dt;
  last += dt / 100;
  for (long i = 0;; i++) {
    double t = first + static_cast<double>(i) * dt;
    if (!(t <= last)) break;
    if (static_cast<int>(r.places.size()) >= graph_max_places) {
      r.too_many = true;
      break;
    }
    r.places.push_back(t);
  }
  return r;
}

std::vector<double> axis_log_places(axis_rec &a, bool report) {
  log_ends(a, report);
  double w = a.length / (std::log10(a.max) - std::log10(a.min));
  a.log_25 = a.base * 4.5 < w;
  a.log_every = a.base * 22 < w;
  std::vector<double> places;
  log_walk(a, [&](double t) {
    int m = leading_digit(t);
    if (power_of_ten(t) || a.log_every || (a.log_25 && (m == 2 || m == 5))) places.push_back(t);
  });
  return places;
}

std::string axis_label(double v, double dticks, int dpoints) {
  if (std::fabs(v) < dticks * 1e-5) v = 0; // also turns -0 into 0
  char buf[64];
  if (dpoints > 0) {
    std::snprintf(buf, sizeof buf, "%.*f", std::min(dpoints, 30), v);
    return std::string(buf).substr(0, 19);
  }
  double av = std::fabs(v);
  if (v == 0 || (av > 1e-5 && av < 1e6)) std::snprintf(buf, sizeof buf, "%f", v);
  else std::snprintf(buf, sizeof buf, "%e", v);
  std::string s = buf;
  size_t e = s.find('e');
  if (e != std::string::npos) {
    size_t z = e;
    while (z > 0 && s[z - 1] == '0') z--;
    return s.substr(0, z) + s.substr(e);
  }
  s.erase(0, s.find_first_not_of(' '));
  size_t dot = s.find('.');
  if (dot == std::string::npos) return s;
  size_t end = s.size();
  while (end > dot + 1 && s[end - 1] == '0') end--;
  bool fractional = dticks != std::floor(dticks);
  if (end == dot + 1) end = fractional ? dot + 2 : dot;
  return s.substr(0, end);
}

namespace {

// Draws axis x, or measures it when x has an ink rectangle; false when it
// stopped at too many places.
bool run_axis(Axis &x) {
  axis_rec &a = x.a;
  const bool draw = !x.ink;
  const double ox = x.ox, oy = x.oy;
  if (draw) {
    int cap = g_get_line_cap();
    g_gsave();
    set_style(a.side_color, a.side_lwidth, a.side_lstyle);
    if (!a.off[axis_off_side]) {
      g_set_line_cap(1);
      g_move(ox, oy);
      if (x.horizontal) g_line(ox + a.length, oy);
      else g_line(ox, oy + a.length);
    }
    g_grestore();
    g_set_line_cap(cap);
  } else if (!a.off[axis_off_side]) {
    ink_add(*x.ink, ox, oy);
    ink_add(*x.ink, x.horizontal ? ox + a.length : ox, x.horizontal ? oy : oy + a.length);
  }

  if (a.log) {
    std::vector<double> places = axis_log_places(a, draw);
    if (a.places.empty()) a.places = places;
    // A log axis has no place for 0 or less: such a place is skipped, and its
    // name with it, so that the other names stay at their own places.
    for (size_t i = 0; i < a.places.size();) {
      if (a.places[i] > 0) {
        i++;
        continue;
      }
      if (draw) msg_printf("Place %g is not above 0 on a LOG axis, skipped \n", a.places[i]);
      a.places.erase(a.places.begin() + static_cast<long>(i));
      if (i < a.names.size()) a.names.erase(a.names.begin() + static_cast<long>(i));
    }
    x.min = a.min;
    x.max = a.max;
  } else if (a.time) {
    timeaxis_ticks t = timeaxis_choose(a.min, a.max);
    if (a.places.empty()) a.places = t.places;
    if (a.names.empty())
      for (double p : a.places) a.names.push_back(caltime_format(p, a.time_format.empty() ? t.format : a.time_format));
  } else {
    axis_ticks t = axis_linear_ticks(a, draw);
    x.dticks = t.dticks;
    x.min = t.min;
    x.max = t.max;
    if (a.places.empty()) {
      if (t.too_many) {
        if (draw) msg_printf("Too many places\n");
        return false;
      }
      a.places = t.places;
    }
  }
  if (static_cast<int>(a.places.size()) > graph_max_places) {
    if (draw) msg_printf("Too many places\n");
    return false;
  }

  double ticklen = a.ticks_length != 0 ? a.ticks_length : a.base / 5;
  double sublen = a.subticks_length != 0 ? a.subticks_length : ticklen / 2;
  if (draw) draw_ticks(x, ticklen, sublen);
  else if (!a.off[axis_off_ticks]) {
    // Ticks reach out of the box when their length is negative.
    double reach = std::min({0.0, ticklen, a.off[axis_off_subticks] ? 0.0 : sublen});
    double out = (a.type == 3 || a.type == 4) ? -reach : reach;
    ink_add(*x.ink, x.horizontal ? ox : ox + out, x.horizontal ? oy + out : oy);
  }

  double labdist = ticklen < 0 ? -ticklen : 0;
  double lhei = a.label_hei != 0 ? a.label_hei : a.base;
  labdist += lhei * 0.5;
  if (a.label_dist != 0) labdist = a.label_dist;
  make_labels(x, lhei);
  double font = g_get_font(), hei = g_get_hei();
  // No command sets a line width or style for labels: they get the defaults
  // the other parts of an axis start from.
  if (draw) set_style(a.labels_color, -1, "");
  g_set_font(a.font);
  g_set_hei(lhei);
  double lx = a.type == 4 ? ox + 0.3 * lhei : ox - 0.3 * lhei;
  double ly = a.type == 3 ? oy + labdist : oy - labdist - 0.3 * lhei;
  if (!a.off[axis_off_labels]) draw_labels(x, labdist, lhei, lx, ly);

  if (!a.title.empty()) draw_title(x, lhei, lx, ly);
  if (!draw) {
    g_set_font(static_cast<int>(font));
    g_set_hei(hei);
  }
  return true;
}

} // namespace

void axis_draw(axis_rec &a) {
  g_comment("BEGIN AXIS  =====\n");
  if (a.off[axis_off_all]) return;
  double ox, oy;
  g_get_xy(&ox, &oy);
  Axis x{a, a.type == 1 || a.type == 3, ox, oy, 0, a.min, a.max};
  if (run_axis(x) && !a.title.empty()) g_comment("END AXIS  ===== \n");
}

axis_ink axis_measure(axis_rec a, double ox, double oy) {
  axis_ink ink;
  if (a.off[axis_off_all]) return ink;
  Axis x{a, a.type == 1 || a.type == 3, ox, oy, 0, a.min, a.max, &ink};
  run_axis(x);
  return ink;
}
