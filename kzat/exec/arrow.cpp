#include "kzat/exec/arrow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kzat/graphics/graphics.h"
#include "lib/expr/general.h"

namespace {

constexpr double barb_angle = 10.0; // degrees between the line and each barb
constexpr double head_widths = 3.0;  // a filled head is at least this many line widths wide

struct Arrow {
  bool fillpath = false; // the device fills paths: heads become filled triangles
};
Arrow ar;

double sin_deg(double a) { return std::sin(a * std::numbers::pi / 180); }
double tan_deg(double a) { return std::tan(a * std::numbers::pi / 180); }

// A filled head on a wide line grows, in its own proportions, to a few line
// widths, or the line would hide it.
double barb_length() {
  double barb = g_get_hei() / 2;
  double lw = g_get_line_width();
  if (!(ar.fillpath && lw > 0 && std::isfinite(lw))) return barb;
  return std::max(barb, head_widths * lw / 2 / sin_deg(barb_angle));
}

// How far from the tip a wide line stops, so that neither its end nor its
// cap shows past the narrow point of a filled head.
double line_short_of_tip() {
  double lw = g_get_line_width();
  if (!(ar.fillpath && !g_get_path() && lw > 0 && std::isfinite(lw))) return 0;
  return lw / 2 / tan_deg(barb_angle) + lw / 2;
}

// Head at the current point (hx, hy), pointing against the direction (dx, dy):
// the barbs run from the tip along (dx, dy).
void head(double hx, double hy, double dx, double dy) {
  double len = 0, angle = 0; // a zero-length line keeps these (xy_polar reports it)
  xy_polar(dx, dy, &len, &angle);
  double barb = barb_length();
  double ax, ay, bx, by;
  polar_xy(barb, angle + barb_angle, &ax, &ay);
  polar_xy(barb, angle - barb_angle, &bx, &by);
  if (ar.fillpath && !g_get_path()) {
    g_set_path(1);
    g_newpath();
    g_move(hx, hy);
    g_line(hx + ax, hy + ay);
    g_line(hx + bx, hy + by);
    g_closepath();
    // The head is part of the line: it is filled in the line's colour.
    colortyp fill = g_get_fill();
    g_set_fill(g_get_color());
    g_fill();
    g_set_fill(fill);
    g_set_path(0);
    g_move(hx, hy);
    return;
  }
  g_line(hx + ax, hy + ay);
  g_move(hx, hy);
  g_line(hx + bx, hy + by);
  g_move(hx, hy);
}

} // namespace

void arrow_set_fillpath(bool on) { ar.fillpath = on; }

void arrow_line(double x, double y, int mask) {
  if ((mask & 3) == 0) {
    g_line(x, y);
    return;
  }
  double x0, y0;
  g_get_xy(&x0, &y0);
  if (mask & 1) head(x0, y0, x - x0, y - y0);
  double len = std::hypot(x - x0, y - y0);
  double cut = line_short_of_tip();
  double c0 = mask & 1 ? cut : 0, c1 = mask & 2 ? cut : 0;
  if (cut > 0 && len > 0) {
    // The line runs between the heads' narrow parts; the current point ends
    // at the tip all the same.
    double ux = (x - x0) / len, uy = (y - y0) / len;
    if (c0 + c1 < len) {
      g_move(x0 + ux * c0, y0 + uy * c0);
      g_line(x - ux * c1, y - uy * c1);
    }
    g_move(x, y);
  } else {
    g_line(x, y);
  }
  if (mask & 2) head(x, y, x0 - x, y0 - y);
}
