// The graphics state and the g_ operations that forward primitives to the device.
#include "kzat/graphics/graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "kzat/base/msg.h"
#include "kzat/graphics/links.h"
#include "lib/platform/memory.h"

namespace {

constexpr double empty_min = 1e30;  // an empty box has min above max
constexpr double empty_max = -1e30;
constexpr long long room_bytes = 60000; // below this much free memory the font store gives some back
constexpr size_t lstyle_keep = 8;       // characters of a line style the state keeps

struct Graphics {
  g_record r{};                 // the saved part of the state
  int identity = 0;             // 1 while the matrix is exactly the identity
  int page_open = 0;            // set by g_open, cleared by g_close
  double page_w = 0, page_h = 0; // page size as opened, cm
  double xmin = empty_min, ymin = empty_min; // bounds in user coordinates
  double xmax = empty_max, ymax = empty_max;
  double start_x = 0, start_y = 0; // path start: the point of the last g_move
  double font_width = -1.0;     // line width for glyph strokes, negative: keep
  double rot_angle = 0;         // the rotation g_scale takes off and puts back
  double thin_per_cm = 0;       // device columns per page cm curves are thinned to; 0 = none
  double thin_straight = 0;     // columns a thinned curve may pass a point it leaves out by
};
Graphics gs;

constexpr double identity_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void check_identity() {
  const double *m = gs.r.matrix;
  gs.identity = (m[0] == 1.0 && m[4] == 1.0 && m[8] == 1.0 && m[1] == 0.0 && m[2] == 0.0 && m[3] == 0.0 &&
                 m[5] == 0.0 && m[6] == 0.0 && m[7] == 0.0)
                    ? 1
                    : 0;
}

// a × b: b applied first.
void mat_mul(const double a[9], const double b[9], double out[9]) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      double s = 0;
      for (int k = 0; k < 3; k++) s += a[r * 3 + k] * b[k * 3 + c];
      out[r * 3 + c] = s;
    }
}

// v as a whole number for a message: truncated, and held to the range of an int
// so that no size converts out of range.
int whole(double v) {
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Installs t × M, the transformation t given in page terms applied after M.
void premultiply(const double t[9]) {
  double n[9];
  mat_mul(t, gs.r.matrix, n);
  g_set_matrix(n);
}

} // namespace

// ---- page and device ----

void g_open(double width, double height) {
  // A second SIZE, or the automatic page after one, changes nothing.
  if (gs.page_open) return;
  gs.page_open = 1;
  if (width * height == 0) {
    msg_printf("G_OPEN, Width or height was zero w=%d, h=%d\n", whole(width), whole(height));
    width = height = 10.0;
  } else if (!(width > 0 && height > 0)) {
    // A page of negative size (or none at all) no device can draw: it is
    // taken as the zero size is, on every device alike.
    msg_printf("G_OPEN, Width or height was not positive w=%g, h=%g\n", width, height);
    width = height = 10.0;
  }
  gs.page_w = width;
  gs.page_h = height;
  if (free_memory() < room_bytes) link_font_make_room();
  d_open(width, height);
  g_clear();
}

void g_close() {
  gs.page_open = 0;
  g_flush();
  d_close();
}

void g_clear() {
  std::memcpy(gs.r.matrix, identity_matrix, sizeof identity_matrix);
  d_clear();
  link_reset_chardefs();
  gs.r.just = g_just_default;
  // The device reads the dash length when a style is set, so it comes first.
  g_set_dash_len(0.04);
  g_set_line_style("1");
  g_set_line_width(0);
  g_set_color(g_black);
  g_set_fill(g_black);
  g_set_alpha(1);
  g_set_font(1);
  gs.font_width = -1.0;
  g_set_hei(1.0);
  g_move(0, 0);
  check_identity();
}

void g_get_usersize(double *width, double *height) {
  *width = gs.page_w;
  *height = gs.page_h;
}
void g_set_usersize(double width, double height) {
  gs.page_w = width;
  gs.page_h = height;
}
int g_page_open() { return gs.page_open; }
std::string g_get_type() { return d_get_type(); }
bool g_device_clips() { return g_get_type().find("FILLPATH") != std::string::npos; }

void g_inside_page(double &x1, double &y1, double &x2, double &y2) {
  if (d_get_type().find("CAIRO") == std::string::npos) return;
  double px1, py1, px2, py2, qx, qy;
  g_dev(x1, y1, &px1, &py1);
  g_dev(x2, y2, &px2, &py2);
  g_dev(x1, y2, &qx, &qy);
  if (qx != px1 || qy != py2) return; // a turned rectangle keeps its sides
  double lw = g_get_line_width();
  double half = (lw > 0 && std::isfinite(lw) ? lw : 0.02) / 2; // 0.02: the finest line drawn
  double pw, ph;
  g_get_usersize(&pw, &ph);
  auto inside = [&](double &lo, double &hi, double size) {
    if (!(lo < hi)) return;
    lo = std::max(lo, half);
    hi = std::min(hi, size - half);
  };
  inside(px1, px2, pw);
  inside(py1, py2, ph);
  g_undev(px1, py1, &x1, &y1);
  g_undev(px2, py2, &x2, &y2);
}
void g_comment(const char *text) { d_comment(text); }
bool g_keeps_comments() { return d_keeps_comments(); }
void g_set_thin(double columns_per_cm, double straight) {
  gs.thin_per_cm = columns_per_cm > 0 ? columns_per_cm : 0;
  gs.thin_straight = gs.thin_per_cm > 0 && straight > 0 ? straight : 0;
}
double g_get_thin() { return gs.thin_per_cm; }
double g_get_thin_straight() { return gs.thin_straight; }
void g_dfont(const char *name) { d_dfont(name); }
void g_message(const char *text) { msg_printf("%s\n", text); }

// ---- path control ----

void g_flush() {
  d_flush();
  gs.r.in_line = 0;
}

void g_set_path(int on) {
  if (on == gs.r.in_path) return;
  g_flush();
  gs.r.in_path = on == 1 ? 1 : 0;
  gs.r.in_line = 0;
  d_set_path(on);
}
int g_get_path() { return gs.r.in_path; }
void g_newpath() { d_newpath(); }

void g_closepath() {
  if (gs.r.in_path) d_closepath();
  else g_line(gs.start_x, gs.start_y);
  gs.r.cur_x = gs.start_x;
  gs.r.cur_y = gs.start_y;
  if (!gs.r.in_path) g_flush();
}

void g_stroke() { d_stroke(); }
void g_fill() { d_fill(); }
void g_clip() { d_clip(); }
void g_beginclip() { d_beginclip(); }
void g_endclip() { d_endclip(); }
void g_reverse() { d_reverse(); }

// ---- current point and primitives ----

void g_move(double x, double y) {
  if (gs.r.in_line == 1) g_flush();
  gs.r.cur_x = gs.start_x = x;
  gs.r.cur_y = gs.start_y = y;
  d_move(x, y);
}
void g_rmove(double dx, double dy) { g_move(gs.r.cur_x + dx, gs.r.cur_y + dy); }

void g_line(double x, double y) {
  bool starts = gs.r.in_line == 0;
  double sx = gs.r.cur_x, sy = gs.r.cur_y;
  d_line(x, y);
  if (starts) {
    gs.r.in_line = 1;
    g_update_bounds(sx, sy);
  }
  gs.r.cur_x = x;
  gs.r.cur_y = y;
  g_update_bounds(x, y);
}
void g_rline(double dx, double dy) { g_line(gs.r.cur_x + dx, gs.r.cur_y + dy); }

void g_get_xy(double *x, double *y) {
  *x = gs.r.cur_x;
  *y = gs.r.cur_y;
}

void g_arc(double r, double t1, double t2, double cx, double cy) {
  d_arc(r, t1, t2, cx, cy);
  if (gs.r.in_path) gs.r.in_line = 1;
}
void g_narc(double r, double t1, double t2, double cx, double cy) {
  d_narc(r, t1, t2, cx, cy);
  if (gs.r.in_path) gs.r.in_line = 1;
}

void g_arcto(double x1, double y1, double x2, double y2, double r) {
  d_arcto(x1, y1, x2, y2, r);
  gs.r.cur_x = x2;
  gs.r.cur_y = y2;
  gs.r.in_line = 1;
}

void g_bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  bool starts = gs.r.in_line == 0;
  double sx = gs.r.cur_x, sy = gs.r.cur_y;
  d_bezier(x1, y1, x2, y2, x3, y3);
  if (starts) {
    gs.r.in_line = 1;
    g_update_bounds(sx, sy);
  }
  gs.r.cur_x = x3;
  gs.r.cur_y = y3;
  g_update_bounds(x3, y3);
}

void g_box_stroke(double x1, double y1, double x2, double y2) {
  double cx = gs.r.cur_x, cy = gs.r.cur_y;
  d_box_stroke(x1, y1, x2, y2);
  g_move(cx, cy);
}
void g_box_fill(double x1, double y1, double x2, double y2) {
  double cx = gs.r.cur_x, cy = gs.r.cur_y;
  d_box_fill(x1, y1, x2, y2);
  g_move(cx, cy);
}

void g_area_fill(const std::vector<d_ring> &rings) {
  double cx = gs.r.cur_x, cy = gs.r.cur_y;
  d_area_fill(rings);
  g_move(cx, cy);
}

void g_image(double x1, double y1, double x2, double y2, const d_image &img, int smooth) {
  double cx = gs.r.cur_x, cy = gs.r.cur_y;
  if (gs.r.in_line == 1) g_flush();
  d_image_draw(x1, y1, x2, y2, img, smooth);
  g_update_bounds(x1, y1);
  g_update_bounds(x2, y2);
  g_move(cx, cy);
}

void g_circle_stroke(double r) {
  double cx = gs.r.cur_x, cy = gs.r.cur_y;
  d_circle_stroke(r);
  g_update_bounds(cx - r, cy - r);
  g_update_bounds(cx + r, cy + r);
}
void g_circle_fill(double r) {
  double cx = gs.r.cur_x, cy = gs.r.cur_y;
  d_circle_fill(r);
  g_update_bounds(cx - r, cy - r);
  g_update_bounds(cx + r, cy + r);
}

void g_char(int font, int code) { d_char(font, code); }
void g_text(const char *text) { link_text_draw(text, 0, gs.r.just); }

int g_get_in_line() { return gs.r.in_line; }
void g_set_in_line(int on) { gs.r.in_line = static_cast<int16_t>(on); }
void g_set_xy(double x, double y) {
  gs.r.cur_x = x;
  gs.r.cur_y = y;
}
void g_get_path_start(double *x, double *y) {
  *x = gs.start_x;
  *y = gs.start_y;
}

// ---- attributes ----

void g_set_color(colortyp c) {
  if (c == 0) return;
  gs.r.color = c;
  d_set_color(c);
}
colortyp g_get_color() { return gs.r.color; }
void g_set_fill(colortyp c) {
  gs.r.fill = c;
  d_set_fill(c);
}
colortyp g_get_fill() { return gs.r.fill; }
void g_set_alpha(double a) {
  if (a == gs.r.alpha) return;
  gs.r.alpha = a;
  d_set_alpha(a);
}
double g_get_alpha() { return gs.r.alpha; }
bool g_alpha_ok(double a) {
  if (a >= 0 && a <= 1) return true;
  msg_printf("Alpha {%g} not in 0 to 1, ignored \n", a);
  return false;
}
void g_group(int step) {
  g_flush();
  d_group(step);
}

colortyp g_grey_to_color(double grey) {
  // Out-of-range greys wrap in the low byte the way the value is defined;
  // the conversion goes through a wide integer so that no value is undefined.
  double v = std::trunc(grey * 255);
  colortyp b = std::isfinite(v) && std::fabs(v) < 9e18 ? static_cast<colortyp>(static_cast<long long>(v) & 0xff) : 0;
  return 0x01000000u | b << 16 | b << 8 | b;
}

void g_set_line_cap(int cap) {
  if (cap < 0 || cap > 2) {
    msg_printf("Invalid line cap, {%d}, valid numbers are \n", cap);
    msg_printf("\t0= butt, 1=round, 2=projecting square \n");
  }
  gs.r.cap = static_cast<int16_t>(cap);
  d_set_line_cap(cap);
}
int g_get_line_cap() { return gs.r.cap; }
void g_set_line_join(int join) {
  if (join < 0 || join > 2) {
    msg_printf("Invalid line join, {%d}, valid numbers are \n", join);
    msg_printf("\t0= mitre, 1=round, 2=bevel \n");
  }
  gs.r.join = static_cast<int16_t>(join);
  d_set_line_join(join);
}
int g_get_line_join() { return gs.r.join; }

void g_set_line_width(double w) {
  if (w < 0) return;
  d_set_line_width(w);
  gs.r.lwidth = w;
}
double g_get_line_width() { return gs.r.lwidth; }

void g_set_dash_len(double d) {
  if (d == 0) return;
  d_set_dash_len(d);
  gs.r.dash_len = d;
}
double g_get_dash_len() { return gs.r.dash_len; }

void g_set_line_style(const char *style) {
  d_set_line_style(style);
  std::strncpy(gs.r.lstyle, style, lstyle_keep);
  gs.r.lstyle[lstyle_keep] = '\0';
}
std::string g_get_line_style() { return gs.r.lstyle; }

void g_set_font_width(double w) { gs.font_width = w; }
double g_get_font_width() { return gs.font_width; }

void g_set_font(int font) {
  if (font == 0) return;
  link_font_load(font);
  gs.r.font = font;
}
int g_get_font() { return static_cast<int>(gs.r.font); }

void g_set_hei(double h) {
  if (h == 0) {
    msg_printf("========================************ HEIGHT SET TO ZERO\n");
    return;
  }
  gs.r.hei = h;
}
double g_get_hei() { return gs.r.hei; }
void g_set_just(int just) { gs.r.just = static_cast<int16_t>(just); }
int g_get_just() { return gs.r.just; }

// ---- transformation ----

void g_dev(double x, double y, double *px, double *py) {
  if (gs.identity) {
    *px = x;
    *py = y;
    return;
  }
  const double *m = gs.r.matrix;
  *px = m[0] * x + m[1] * y + m[2];
  *py = m[3] * x + m[4] * y + m[5];
}

void g_undev(double px, double py, double *x, double *y) {
  if (gs.identity) {
    *x = px;
    *y = py;
    return;
  }
  const double *m = gs.r.matrix;
  double det = m[1] * m[3] - m[0] * m[4];
  if (det == 0) {
    msg_printf("Image matrix FLAT, a 1D world, giving up \n");
    return;
  }
  double a = px - m[2], b = py - m[5];
  *x = (-m[4] * a + m[1] * b) / det;
  *y = (m[3] * a - m[0] * b) / det;
}

void g_dev_rel(double dx, double dy, double *pdx, double *pdy) {
  double x0, y0, x1, y1;
  g_dev(0, 0, &x0, &y0);
  g_dev(dx, dy, &x1, &y1);
  *pdx = x1 - x0;
  *pdy = y1 - y0;
}

void g_undev_rel(double pdx, double pdy, double *dx, double *dy) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  g_undev(0, 0, &x0, &y0);
  g_undev(pdx, pdy, &x1, &y1);
  *dx = x1 - x0;
  *dy = y1 - y0;
}

void g_set_matrix(const double m[9]) {
  double cx[4] = {gs.xmin, gs.xmax, gs.xmax, gs.xmin};
  double cy[4] = {gs.ymin, gs.ymin, gs.ymax, gs.ymax};
  double px[4], py[4];
  for (int i = 0; i < 4; i++) g_dev(cx[i], cy[i], &px[i], &py[i]);
  // A box of one point or of a vertical line (xmin = xmax) is not empty either.
  bool had_bounds = gs.xmin <= gs.xmax;
  if (std::memcmp(m, gs.r.matrix, sizeof gs.r.matrix) != 0) d_set_matrix(m);
  std::memcpy(gs.r.matrix, m, sizeof gs.r.matrix);
  // The flag follows every installed matrix, so g_dev never copies through
  // a matrix that is no longer the identity.
  check_identity();
  g_init_bounds();
  if (had_bounds) {
    for (int i = 0; i < 4; i++) {
      double ux = px[i], uy = py[i];
      g_undev(px[i], py[i], &ux, &uy);
      g_update_bounds(ux, uy);
    }
  }
}

void g_get_matrix(double m[9]) { std::memcpy(m, gs.r.matrix, sizeof gs.r.matrix); }

void g_translate(double x, double y) {
  double tx, ty;
  g_dev_rel(x, y, &tx, &ty);
  const double t[9] = {1, 0, tx, 0, 1, ty, 0, 0, 1};
  premultiply(t);
  check_identity();
}

void g_rotate(double angle) {
  double r = angle * g_pi / 180;
  const double rot[9] = {std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1};
  double px, py, ux, uy;
  g_dev(gs.r.cur_x, gs.r.cur_y, &px, &py);
  g_undev_rel(-px, -py, &ux, &uy);
  g_translate(ux, uy);
  premultiply(rot);
  g_undev_rel(px, py, &ux, &uy);
  g_translate(ux, uy);
  check_identity();
}

void g_scale(double sx, double sy) {
  double x0, y0, x1, y1;
  g_dev(0, 0, &x0, &y0);
  g_dev(1, 0, &x1, &y1);
  gs.rot_angle = std::atan2(y1 - y0, x1 - x0) * 180 / g_pi;
  double angle = gs.rot_angle;
  g_rotate(-angle);
  double px, py, ux, uy;
  g_dev(gs.r.cur_x, gs.r.cur_y, &px, &py);
  g_undev_rel(-px, -py, &ux, &uy);
  g_translate(ux, uy);
  const double s[9] = {sx, 0, 0, 0, sy, 0, 0, 0, 1};
  premultiply(s);
  g_undev_rel(px, py, &ux, &uy);
  g_translate(ux, uy);
  g_rotate(angle);
  check_identity();
}

// ---- bounds and justification ----

void g_init_bounds() {
  gs.xmin = gs.ymin = empty_min;
  gs.xmax = gs.ymax = empty_max;
}
void g_get_bounds(double *xmin, double *ymin, double *xmax, double *ymax) {
  *xmin = gs.xmin;
  *ymin = gs.ymin;
  *xmax = gs.xmax;
  *ymax = gs.ymax;
}
void g_update_bounds(double x, double y) {
  if (x < gs.xmin) gs.xmin = x;
  if (x > gs.xmax) gs.xmax = x;
  if (y < gs.ymin) gs.ymin = y;
  if (y > gs.ymax) gs.ymax = y;
}

void g_dojust(double *x1, double *y1, double *x2, double *y2, int just) {
  int h = (just >> 4) & 0xf, v = just & 0xf;
  double dx = (*x2 - *x1) * h / 2, dy = (*y2 - *y1) * v / 2;
  *x1 -= dx;
  *x2 -= dx;
  *y1 -= dy;
  *y2 -= dy;
}

void g_dotjust(double *x, double *y, double left, double right, double top, double bottom, int just) {
  int h = (just >> 4) & 0xf, v = just & 0xf, base = (just >> 8) & 0xf;
  *x = *x - left - (right - left) * h / 2;
  if (base == 0) *y = *y - bottom - (top - bottom) * v / 2;
}

const g_record &g_record_get() { return gs.r; }
void g_record_put(const g_record &r) {
  gs.r = r;
  check_identity();
}

void g_reset() { gs = Graphics{}; }
