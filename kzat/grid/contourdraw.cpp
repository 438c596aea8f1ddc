#include "kzat/grid/contourdraw.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "kzat/graphics/curves.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "kzat/grid/boxcut.h"
#include "kzat/text/text.h"

namespace {

constexpr int just_centre = 0x11;        // centred both ways
constexpr double label_pad = 0.6;        // label heights of line left out beside the text
constexpr double label_bend = 0.2;       // label heights a labelled stretch may stray from its chord
constexpr double label_apart = 8;        // a line gets one label per this many label lengths
constexpr int labels_per_line_max = 20;  // however long the line
constexpr double label_margin = 0.1;     // label heights kept clear round a label's box

struct Pt {
  double x, y;
};
using Piece = std::vector<Pt>;

double frac(double v, double lo, double hi, int log) {
  if (log) return (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
  return (v - lo) / (hi - lo);
}

// The line cut at the frame's range, as pieces in page cm.
std::vector<Piece> page_pieces(const ContourLine &l, const GridFrame &f) {
  std::vector<Piece> out;
  Piece cur;
  double xlo = std::min(f.xmin, f.xmax), xhi = std::max(f.xmin, f.xmax);
  double ylo = std::min(f.ymin, f.ymax), yhi = std::max(f.ymin, f.ymax);
  auto flush = [&] {
    if (cur.size() > 1) out.push_back(std::move(cur));
    cur.clear();
  };
  for (size_t k = 0; k + 1 < l.x.size(); k++) {
    double x1 = l.x[k], y1 = l.y[k], x2 = l.x[k + 1], y2 = l.y[k + 1];
    bool inside = x1 >= xlo && x1 <= xhi && y1 >= ylo && y1 <= yhi && x2 >= xlo && x2 <= xhi &&
                  y2 >= ylo && y2 <= yhi;
    if (!inside) {
      double ox1 = x1, oy1 = y1;
      if (clip_segment(&x1, &y1, &x2, &y2, xlo, ylo, xhi, yhi) != 0) {
        flush();
        continue;
      }
      if (x1 != ox1 || y1 != oy1) flush();
    }
    if (cur.empty()) cur.push_back({f.px(x1), f.py(y1)});
    cur.push_back({f.px(x2), f.py(y2)});
    if (!inside && (x2 != l.x[k + 1] || y2 != l.y[k + 1])) flush();
  }
  flush();
  return out;
}

// Arc length along a piece: at[k] is the length up to point k.
std::vector<double> arc_lengths(const Piece &p) {
  std::vector<double> at(p.size(), 0);
  for (size_t k = 1; k < p.size(); k++) at[k] = at[k - 1] + std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
  return at;
}

Pt point_at(const Piece &p, const std::vector<double> &at, double s) {
  size_t k = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), s) - at.begin());
  if (k == 0) return p.front();
  if (k >= p.size()) return p.back();
  double len = at[k] - at[k - 1], t = len > 0 ? (s - at[k - 1]) / len : 0;
  return {p[k - 1].x + t * (p[k].x - p[k - 1].x), p[k - 1].y + t * (p[k].y - p[k - 1].y)};
}

// Whether the stretch s1..s2 of a piece keeps within bend of its chord.
bool straight(const Piece &p, const std::vector<double> &at, double s1, double s2, double bend) {
  Pt a = point_at(p, at, s1), b = point_at(p, at, s2);
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len < 0.9 * (s2 - s1)) return false;
  size_t k = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), s1) - at.begin());
  for (; k < p.size() && at[k] < s2; k++)
    if (std::fabs((p[k].x - a.x) * dy - (p[k].y - a.y) * dx) / len > bend) return false;
  return true;
}

// The text's box for a label on the chord a..b: centred on its middle and
// turned along it, half extents hw and hh.
ContourLabelBox box_on(Pt a, Pt b, double hw, double hh) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  ContourLabelBox r;
  r.cx = (a.x + b.x) / 2;
  r.cy = (a.y + b.y) / 2;
  r.ux = len > 0 ? dx / len : 1;
  r.uy = len > 0 ? dy / len : 0;
  r.hw = hw;
  r.hh = hh;
  return r;
}

// Whether two boxes share a point: no axis of either separates them.
bool overlap(const ContourLabelBox &a, const ContourLabelBox &b) {
  double dx = b.cx - a.cx, dy = b.cy - a.cy;
  for (const ContourLabelBox *k : {&a, &b})
    for (int side = 0; side < 2; side++) {
      double nx = side ? -k->uy : k->ux, ny = side ? k->ux : k->uy;
      auto reach = [&](const ContourLabelBox &q) {
        return q.hw * std::fabs(q.ux * nx + q.uy * ny) + q.hh * std::fabs(-q.uy * nx + q.ux * ny);
      };
      if (std::fabs(dx * nx + dy * ny) >= reach(a) + reach(b)) return false;
    }
  return true;
}

// Whether a box lies wholly inside the frame's box.
bool inside_frame(const ContourLabelBox &b, const GridFrame &f) {
  double ex = b.hw * std::fabs(b.ux) + b.hh * std::fabs(b.uy), ey = b.hw * std::fabs(b.uy) + b.hh * std::fabs(b.ux);
  return b.cx - ex >= std::min(f.left, f.right) && b.cx + ex <= std::max(f.left, f.right) &&
         b.cy - ey >= std::min(f.bottom, f.top) && b.cy + ey <= std::max(f.bottom, f.top);
}

// Where a piece's labels go: stretches s1..s2, in order along it, each the
// straight one nearest the middle of its share of the line that take(a, b)
// accepts for the chord from a to b.
template <typename Take>
std::vector<std::pair<double, double>> label_places(const Piece &p, const std::vector<double> &at, double width,
                                                    double hei, Take take) {
  std::vector<std::pair<double, double>> places;
  double total = at.back();
  if (total < 2 * width) return places;
  int m = std::clamp(static_cast<int>(total / (label_apart * width)), 1, labels_per_line_max);
  double share = total / m;
  for (int q = 0; q < m; q++) {
    // The straight stretch nearest the middle of this label's share of the line.
    double mid = (q + 0.5) * share, reach = share / 2 - width / 2;
    for (double d = 0; d <= reach; d += width / 4) {
      bool found = false;
      for (double c : {mid - d, mid + d}) {
        double s1 = c - width / 2, s2 = c + width / 2;
        if (s1 < 0 || s2 > total || !straight(p, at, s1, s2, label_bend * hei)) continue;
        if (!take(point_at(p, at, s1), point_at(p, at, s2))) continue;
        places.emplace_back(s1, s2);
        found = true;
        break;
      }
      if (found) break;
    }
  }
  return places;
}

// The piece drawn but for its label stretches (in order, apart).
void draw_piece(const Piece &p, const std::vector<double> &at, const std::vector<std::pair<double, double>> &gaps) {
  double from = 0;
  size_t k = 1;
  auto shown = [&](double to) {
    Pt a = point_at(p, at, from);
    g_move(a.x, a.y);
    for (; k < p.size() && at[k] < to; k++) g_line(p[k].x, p[k].y);
    Pt b = point_at(p, at, to);
    g_line(b.x, b.y);
  };
  for (auto &gap : gaps) {
    shown(gap.first);
    from = gap.second;
    while (k < p.size() && at[k] <= from) k++;
  }
  shown(at.back());
}

void draw_label(const Piece &p, const std::vector<double> &at, std::pair<double, double> place,
                const std::string &text) {
  Pt a = point_at(p, at, place.first), b = point_at(p, at, place.second);
  double angle = std::atan2(b.y - a.y, b.x - a.x) * 180 / g_pi;
  if (angle > 90) angle -= 180;
  if (angle <= -90) angle += 180;
  g_gsave();
  g_move((a.x + b.x) / 2, (a.y + b.y) / 2);
  g_rotate(angle);
  text_draw(text.c_str(), 0, just_centre);
  g_grestore();
}

d_ring page_ring(const ContourLine &l, const GridFrame &f, bool reversed) {
  d_ring r;
  r.reserve(2 * l.x.size());
  size_t n = l.x.size();
  for (size_t k = 0; k < n; k++) {
    size_t i = reversed ? n - 1 - k : k;
    r.push_back(f.px(l.x[i]));
    r.push_back(f.py(l.y[i]));
  }
  return r;
}

} // namespace

double GridFrame::px(double x) const { return left + (right - left) * frac(x, xmin, xmax, xlog); }
double GridFrame::py(double y) const { return bottom + (top - bottom) * frac(y, ymin, ymax, ylog); }

bool contour_format_ok(const std::string &fmt) {
  int conversions = 0;
  for (size_t k = 0; k < fmt.size(); k++) {
    if (fmt[k] != '%') continue;
    if (++k < fmt.size() && fmt[k] == '%') continue;
    while (k < fmt.size() && std::string_view("-+ #0").find(fmt[k]) != std::string_view::npos) k++;
    while (k < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[k]))) k++;
    if (k < fmt.size() && fmt[k] == '.') {
      k++;
      while (k < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[k]))) k++;
    }
    if (k >= fmt.size() || std::string_view("efgEFG").find(fmt[k]) == std::string_view::npos) return false;
    conversions++;
  }
  return conversions == 1;
}

std::string contour_label(const std::string &fmt, double v) {
  if (v == 0) v = 0; // no "-0" for a level that rounding put just below zero
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt.c_str(), v);
  return buf;
}

void contour_draw_lines(const Grid &g, const GridFrame &f, const ContourStyle &s,
                        std::vector<ContourLabelBox> *taken) {
  std::vector<ContourLabelBox> own;
  std::vector<ContourLabelBox> &placed = taken ? *taken : own;
  g_gsave();
  if (s.color) g_set_color(s.color);
  if (!s.lstyle.empty()) g_set_line_style(s.lstyle.c_str());
  if (s.lwidth >= 0) g_set_line_width(s.lwidth);
  if (s.label_hei > 0) g_set_hei(s.label_hei);
  double hei = g_get_hei();
  for (double level : s.levels) {
    std::string text;
    double width = 0, hw = 0, hh = 0;
    if (s.labels) {
      text = contour_label(s.format, level);
      double x1, x2, y2, y1;
      text_measure(text.c_str(), x1, x2, y2, y1);
      width = x2 - x1 + label_pad * hei;
      hw = (x2 - x1) / 2;
      hh = std::fabs(y2 - y1) / 2;
    }
    // A place is taken only where the text lies inside the box and, by a
    // margin, clear of the labels placed before; where nothing is in the
    // way that is the straight place nearest the middle of the share.
    double margin = label_margin * hei;
    auto take = [&](Pt a, Pt b) {
      if (!inside_frame(box_on(a, b, hw, hh), f)) return false;
      ContourLabelBox wide = box_on(a, b, hw + margin, hh + margin);
      for (const ContourLabelBox &q : placed)
        if (overlap(wide, q)) return false;
      placed.push_back(box_on(a, b, hw, hh));
      return true;
    };
    for (const ContourLine &l : contour_lines(g, level))
      for (const Piece &p : page_pieces(l, f)) {
        std::vector<double> at = arc_lengths(p);
        std::vector<std::pair<double, double>> places;
        if (s.labels) places = label_places(p, at, width, hei, take);
        draw_piece(p, at, places);
        for (auto &pl : places) draw_label(p, at, pl, text);
      }
  }
  g_grestore();
}

void contour_draw_bands(const Grid &g, const GridFrame &f, const std::vector<double> &levels,
                        const std::vector<colortyp> &colors) {
  if (colors.size() < levels.size() + 1) return;
  g_gsave();
  CutBox cut{std::min(f.left, f.right), std::min(f.bottom, f.top), std::max(f.left, f.right),
             std::max(f.bottom, f.top)};
  // The region above each bound, the lowest bound below every value.
  std::vector<std::vector<ContourLine>> above;
  above.push_back(contour_region(g, -INFINITY));
  for (double level : levels) above.push_back(contour_region(g, level));
  above.emplace_back(); // nothing lies above the top band
  for (size_t k = 0; k + 1 < above.size(); k++) {
    // The band is the region above its lower bound less the one above its
    // upper bound: that one's rings run the other way round.
    std::vector<d_ring> rings;
    for (const ContourLine &l : above[k]) rings.push_back(page_ring(l, f, false));
    for (const ContourLine &l : above[k + 1]) rings.push_back(page_ring(l, f, true));
    rings = boxcut_rings(rings, cut);
    if (rings.empty()) continue;
    g_set_fill(colors[k]);
    g_area_fill(rings);
  }
  g_grestore();
}
