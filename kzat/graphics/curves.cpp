// Flattening of composite primitives into moves and lines, the CURVE
// command's smooth curve, and segment clipping.
#include "kzat/graphics/curves.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kzat/base/msg.h"
#include "kzat/graphics/graphics.h"
#include "lib/expr/general.h"

namespace {

constexpr double single_line_below = 0.1; // a shorter Bézier is one line to its end
constexpr double arc_piece_max = 60;      // degrees of the largest arc piece
constexpr double arc_turns_max = 100 * 360.0; // a longer arc is drawn as one turn
constexpr double arc_control = 3;         // chord / 3 gives an arc piece's control distance
constexpr double corner_control = 2.5;    // chord / 2.5 for a rounded corner
constexpr double deg_to_rad = 0.017453292516666667; // 3.141592653 / 180
constexpr int hatch_max_luminance = 1500; // paler fills are left blank
constexpr double hatch_per_luminance = 700; // spacing (L + 50) / 700 cm
constexpr double hatch_slope = 0.4;
constexpr double hatch_lines_max = 100000; // a box needing more is left unfilled, with a message
constexpr int curve_max = 28;             // displacements a CURVE command may give
constexpr float curve_tension = 0.25f;

// What the hatching of a colour is spaced by.
int luminance(colortyp c) {
  return 3 * static_cast<int>(c >> 16 & 0xff) + 2 * static_cast<int>(c >> 8 & 0xff) + static_cast<int>(c & 0xff);
}

struct Curve {
  double x[30], y[30];   // the points, 0 before the start
  double tx[30], ty[30]; // tangents at the inner points
  int n = 0;             // displacements read after the start point
};
Curve cv;

void polar(double r, double angle, double *dx, double *dy) { polar_xy(r, angle, dx, dy); }

} // namespace

namespace {

// The points a Bézier from (x0, y0) is flattened into, handed to put in
// order: 3, 5, 10 or 20 steps by the end-point distance, only the end below
// 0.1 cm. Returns false when the curve is that single line.
template <class Put>
bool flatten(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3, Put put) {
  double d = std::fabs(x3 - x0) + std::fabs(y3 - y0);
  int n = 10;
  if (d > 3.0) n = 20;
  if (d < 0.5) n = 5;
  if (d < 0.3) n = 3;
  if (d < single_line_below) {
    put(x3, y3);
    return false;
  }
  double ax = 3 * (x1 - x0), bx = 3 * (x2 - x1) - ax, cx = x3 - x0 - ax - bx;
  double ay = 3 * (y1 - y0), by = 3 * (y2 - y1) - ay, cy = y3 - y0 - ay - by;
  for (int i = 0; i <= n; i++) {
    double t = static_cast<double>(i) / n;
    put(cx * t * t * t + bx * t * t + ax * t + x0, cy * t * t * t + by * t * t + ay * t + y0);
  }
  return true;
}

// Draws arc pieces through the core: in path mode joined to the path, else
// each from a move, the pen back at the centre afterwards.
void draw_pieces(const std::vector<g_arc_piece> &pieces, double cx, double cy) {
  for (const g_arc_piece &p : pieces) {
    if (g_get_path()) {
      g_line(p.x0, p.y0);
      g_bezier(p.x1, p.y1, p.x2, p.y2, p.x3, p.y3);
    } else {
      g_move(p.x0, p.y0);
      g_bezier(p.x1, p.y1, p.x2, p.y2, p.x3, p.y3);
      g_move(cx, cy);
    }
  }
}

} // namespace

void g_flat_bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  double x0, y0;
  g_get_xy(&x0, &y0);
  // The first point is the start itself: a line of no length opens the polyline there.
  flatten(x0, y0, x1, y1, x2, y2, x3, y3, [](double x, double y) { g_line(x, y); });
}

void g_bezier_bounds(double x1, double y1, double x2, double y2, double x3, double y3) {
  double x0, y0;
  g_get_xy(&x0, &y0);
  flatten(x0, y0, x1, y1, x2, y2, x3, y3, [](double x, double y) { g_update_bounds(x, y); });
}

std::vector<g_arc_piece> g_arc_pieces(double r, double t1, double t2, double cx, double cy, bool clockwise) {
  std::vector<g_arc_piece> out;
  if (!std::isfinite(r) || !std::isfinite(t1) || !std::isfinite(t2)) return out; // nothing sensible to draw
  // Every turn after the first retraces the same circle; an arc of countless
  // turns would write pieces without end, so it is drawn as the one turn it shows.
  if (!clockwise) {
    if (t2 < t1) t2 += 360;
    if (t2 - t1 > arc_turns_max) t2 = t1 + 360;
  } else {
    if (t2 > t1) t2 -= 360;
    if (t1 - t2 > arc_turns_max) t2 = t1 - 360;
  }
  double n = std::floor(std::fabs(t2 - t1) / arc_piece_max) + 1;
  double h = (t2 - t1) / n;
  double turn = clockwise ? -90 : 90; // from a radius to the direction of travel
  for (double k = 1; k <= n; k++) {
    double a = t1 + (k - 1) * h, b = t1 + k * h;
    double px, py, qx, qy;
    polar(r, a, &px, &py);
    polar(r, b, &qx, &qy);
    double c = std::hypot(qx - px, qy - py);
    double ox, oy;
    polar(c / arc_control, a + turn, &ox, &oy);
    double c1x = px + ox, c1y = py + oy;
    polar(c / arc_control, b - turn, &ox, &oy);
    double c2x = qx + ox, c2y = qy + oy;
    out.push_back({cx + px, cy + py, cx + c1x, cy + c1y, cx + c2x, cy + c2y, cx + qx, cy + qy});
  }
  return out;
}

void g_flat_arc(double r, double t1, double t2, double cx, double cy) {
  draw_pieces(g_arc_pieces(r, t1, t2, cx, cy, false), cx, cy);
}

void g_flat_narc(double r, double t1, double t2, double cx, double cy) {
  draw_pieces(g_arc_pieces(r, t1, t2, cx, cy, true), cx, cy);
}

void g_flat_circle(double r) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  g_flat_arc(r, 0, 360, cx, cy);
}

void g_flat_arcto(double x1, double y1, double x2, double y2, double r) {
  double x0, y0;
  g_get_xy(&x0, &y0);
  double r1 = 0, a1 = 0, r2 = 0, a2 = 0;
  xy_polar(x1 - x0, y1 - y0, &r1, &a1);
  xy_polar(x2 - x1, y2 - y1, &r2, &a2);
  double h = 180 - a2 + a1;
  double sign = 1;
  if (90 < h / 2 && h / 2 < 180) sign = -1;
  if (-90 < h / 2 && h / 2 < 0) sign = -1;
  double d = sign * r / std::tan(deg_to_rad * h / 2);
  // A path that turns straight back has no corner to round: it keeps a sharp one.
  if (!std::isfinite(d)) d = 0;
  double ox, oy;
  polar(-d, a1, &ox, &oy);
  double t1x = x1 + ox, t1y = y1 + oy;
  polar(d, a2, &ox, &oy);
  double t2x = x1 + ox, t2y = y1 + oy;
  g_line(t1x, t1y);
  double c = std::hypot(t2x - t1x, t2y - t1y);
  polar(c / corner_control + r1 - d, a1, &ox, &oy);
  double c1x = x0 + ox, c1y = y0 + oy;
  polar(-c / corner_control - r2 + d, a2, &ox, &oy);
  double c2x = x2 + ox, c2y = y2 + oy;
  g_bezier(c1x, c1y, c2x, c2y, t2x, t2y);
  g_line(x2, y2);
}

void g_flat_box_stroke(double x1, double y1, double x2, double y2) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  g_move(x1, y1);
  g_line(x2, y1);
  g_line(x2, y2);
  g_line(x1, y2);
  g_closepath();
  g_move(cx, cy);
}

double g_hatch_spacing(colortyp c) { return (luminance(c) + 50) / hatch_per_luminance; }

void g_flat_image(double x1, double y1, double x2, double y2, const d_image &img) {
  if (img.width <= 0 || img.height <= 0) return;
  colortyp old = g_get_fill();
  double dx = (x2 - x1) / double(img.width), dy = (y2 - y1) / double(img.height);
  for (long j = 0; j < img.height; j++) {
    const d_rgba *row = img.pixels.data() + size_t(j) * size_t(img.width);
    double top = y2 - dy * double(j);
    for (long i = 0; i < img.width;) {
      d_rgba p = row[i];
      long e = i + 1;
      while (e < img.width && row[e].r == p.r && row[e].g == p.g && row[e].b == p.b && row[e].a == p.a) e++;
      if (p.a != 0) {
        g_set_fill(g_black | colortyp(p.r) << 16 | colortyp(p.g) << 8 | p.b);
        g_box_fill(x1 + dx * double(i), top - dy, x1 + dx * double(e), top);
      }
      i = e;
    }
  }
  g_set_fill(old);
}

void g_flat_box_fill(double x1, double y1, double x2, double y2) {
  colortyp fill = g_get_fill();
  // CLEAR carries no colour bytes; hatched by luminance it would come out the
  // densest black, the opposite of what it asks for.
  if ((fill >> 24) == 0xff || luminance(fill) > hatch_max_luminance) return;
  double s = g_hatch_spacing(fill);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  double w = x2 - x1, h = y2 - y1;
  if (w == 0 || h == 0) return;
  double cx, cy;
  g_get_xy(&cx, &cy);
  // Each hatch line rises s - hatch_slope across the box, so the lines that
  // start further below the box than that never reach it: skip them whole
  // steps at a time, keeping the pattern where it was, so that a very wide box
  // does not spin through lines that are all clipped away.
  double y0 = y1 - w;
  // One step is kept in hand: the line on the box's corner is then rounded
  // just as the step-by-step sum would round it.
  double skip = std::floor((w - std::max(0.0, s - hatch_slope)) / s) - 1;
  if (skip > 0) y0 += skip * s;
  if ((y2 - y0) / s > hatch_lines_max) {
    msg_printf("Box too large to fill, fill left out\n");
    return;
  }
  colortyp old = g_get_color();
  g_set_color(fill);
  for (double y = y0; y < y2; y += s) {
    double sx = x1, sy = y, ex = x2, ey = y + s - hatch_slope;
    bool outside = sx < x1 || sx > x2 || sy < y1 || sy > y2 || ex < x1 || ex > x2 || ey < y1 || ey > y2;
    if (!outside || clip_segment(&sx, &sy, &ex, &ey, x1, y1, x2, y2) == 0) {
      g_move(sx, sy);
      g_line(ex, ey);
    }
    if (y + s == y) break; // a box so large that the spacing is lost in rounding
  }
  g_set_color(old);
  g_move(cx, cy);
}

void g_flat_area_fill(const std::vector<d_ring> &rings) {
  colortyp fill = g_get_fill();
  if ((fill >> 24) == 0xff || luminance(fill) > hatch_max_luminance) return;
  // Lines at 45 degrees, spaced as a box of the same colour is hatched, on
  // one lattice for every area: neighbouring bands' lines meet at their edge.
  // Along a line y - x = v is constant and x runs; the winding number of the
  // rings' edges crossed so far tells inside from outside.
  const double dv = g_hatch_spacing(fill) * std::sqrt(2.0);
  struct Crossing {
    double k, x; // the line's number, where the edge crosses it
    int dir;     // +1 an edge rising in v, -1 falling
  };
  std::vector<Crossing> cross;
  for (const d_ring &r : rings) {
    size_t n = r.size() / 2;
    for (size_t a = 0; a < n; a++) {
      size_t b = (a + 1) % n;
      double x1 = r[2 * a], y1 = r[2 * a + 1], x2 = r[2 * b], y2 = r[2 * b + 1];
      double v1 = y1 - x1, v2 = y2 - x2;
      if (!(v1 != v2) || !std::isfinite(v1) || !std::isfinite(v2)) continue;
      double lo = std::min(v1, v2), hi = std::max(v1, v2);
      double k1 = std::ceil(lo / dv), k2 = std::ceil(hi / dv);
      if (k2 - k1 > hatch_lines_max || cross.size() > 20 * hatch_lines_max) {
        msg_printf("Area too large to fill, fill left out\n");
        return;
      }
      for (double k = k1; k < k2; k++) {
        double t = (k * dv - v1) / (v2 - v1);
        cross.push_back({k, x1 + t * (x2 - x1), v2 > v1 ? 1 : -1});
      }
    }
  }
  std::sort(cross.begin(), cross.end(),
            [](const Crossing &a, const Crossing &b) { return a.k != b.k ? a.k < b.k : a.x < b.x; });
  double cx, cy;
  g_get_xy(&cx, &cy);
  colortyp old = g_get_color();
  g_set_color(fill);
  int wind = 0;
  for (size_t i = 0; i < cross.size(); i++) {
    if (i > 0 && cross[i].k != cross[i - 1].k) wind = 0;
    int before = wind;
    wind += cross[i].dir;
    // Two rings along one edge cross a line at points a rounding apart: no line between them.
    if (before != 0 && i > 0 && cross[i - 1].k == cross[i].k && cross[i].x - cross[i - 1].x > 1e-9) {
      double v = cross[i].k * dv;
      g_move(cross[i - 1].x, cross[i - 1].x + v);
      g_line(cross[i].x, cross[i].x + v);
    }
  }
  g_set_color(old);
  g_move(cx, cy);
}

void g_curve_begin() {
  g_get_xy(&cv.x[0], &cv.y[0]);
  cv.n = 0;
}

bool g_curve_full() {
  if (cv.n < curve_max) return false;
  msg_printf("Too many param in curve\n");
  return true;
}

bool g_curve_add(double dx, double dy) {
  if (g_curve_full()) return false;
  cv.n++;
  cv.x[cv.n] = cv.x[cv.n - 1] + dx;
  cv.y[cv.n] = cv.y[cv.n - 1] + dy;
  return true;
}

void g_curve_end() {
  int n = cv.n;
  double ex = cv.x[1] - cv.x[0], ey = cv.y[1] - cv.y[0];
  if (n == 0) return;
  // Point 1 becomes the current point; point 0 lies one first displacement before it.
  for (int i = 0; i <= n; i++) {
    cv.x[i] -= ex;
    cv.y[i] -= ey;
  }
  for (int i = 1; i <= n - 1; i++) {
    cv.tx[i] = (cv.x[i + 1] - cv.x[i - 1]) * curve_tension;
    cv.ty[i] = (cv.y[i + 1] - cv.y[i - 1]) * curve_tension;
  }
  for (int i = 1; i <= n - 2; i++) {
    double px, py;
    g_get_xy(&px, &py);
    g_bezier(px + cv.tx[i], py + cv.ty[i], cv.x[i + 1] - cv.tx[i + 1], cv.y[i + 1] - cv.ty[i + 1], cv.x[i + 1],
             cv.y[i + 1]);
  }
}

int clip_segment(double *x1, double *y1, double *x2, double *y2, double xmin, double ymin, double xmax, double ymax) {
  if (*x2 > xmax) {
    if (*x1 > xmax || *x2 == *x1) return 1;
    *y2 = *y1 + (xmax - *x1) * (*y2 - *y1) / (*x2 - *x1);
    *x2 = xmax;
  }
  if (*x1 > xmax) {
    if (*x1 == *x2) return 1;
    *y1 = *y2 + (xmax - *x2) * (*y1 - *y2) / (*x1 - *x2);
    *x1 = xmax;
  }
  if (*y2 > ymax) {
    if (*y1 > ymax || *y2 == *y1) return 1;
    *x2 = *x1 + (ymax - *y1) * (*x2 - *x1) / (*y2 - *y1);
    *y2 = ymax;
  }
  if (*y1 > ymax) {
    if (*y1 == *y2) return 1;
    *x1 = *x2 + (ymax - *y2) * (*x1 - *x2) / (*y1 - *y2);
    *y1 = ymax;
  }
  if (*x2 < xmin) {
    if (*x1 < xmin || *x2 == *x1) return 1;
    *y2 = *y1 + (xmin - *x1) * (*y2 - *y1) / (*x2 - *x1);
    *x2 = xmin;
  }
  if (*x1 < xmin) {
    if (*x1 == *x2) return 1;
    *y1 = *y2 + (xmin - *x2) * (*y1 - *y2) / (*x1 - *x2);
    *x1 = xmin;
  }
  if (*y2 < ymin) {
    if (*y1 < ymin || *y2 == *y1) return 1;
    *x2 = *x1 + (ymin - *y1) * (*x2 - *x1) / (*y2 - *y1);
    *y2 = ymin;
  }
  if (*y1 < ymin) {
    if (*y1 == *y2) return 1;
    *x1 = *x2 + (ymin - *y2) * (*x1 - *x2) / (*y1 - *y2);
    *y1 = ymin;
  }
  return 0;
}
