#include "kzat/exec/arrow.h"

#include "kzat/graphics/graphics.h"
#include "lib/expr/general.h"

namespace {

constexpr double barb_angle = 10.0; // degrees between the line and each barb

struct Arrow {
  bool fillpath = false; // the device fills paths: heads become filled triangles
};
Arrow ar;

// Head at the current point (hx, hy), pointing against the direction (dx, dy):
// the barbs run from the tip along (dx, dy).
void head(double hx, double hy, double dx, double dy) {
  double len = 0, angle = 0; // a zero-length line keeps these (xy_polar reports it)
  xy_polar(dx, dy, &len, &angle);
  double barb = g_get_hei() / 2;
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
  g_line(x, y);
  if (mask & 2) head(x, y, x0 - x, y0 - y);
}
