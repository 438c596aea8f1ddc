#include "kzat/grid/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "kzat/grid/contour.h"
#include "kzat/grid/grid_read.h"
#include "kzat/text/text.h"

namespace {

constexpr double half_height = 2.0 / 3; // z runs over -h..h against a base of -1..1
constexpr int mesh_lines_max = 40;      // lines each way when MESH is not given
constexpr double column_cm = 0.005;     // the horizon's columns, cm apart
constexpr double tick_out = 0.06;       // tick length, base units
constexpr double label_out = 0.16;      // labels' distance from the axis, base units
constexpr double title_out = 0.5;       // titles' distance from the axis
constexpr int ticks_max = 6;            // labelled ticks an axis may have

struct P3 {
  double u, v, w; // base coordinates: u, v in -1..1, w in -h..h
};
struct P2 {
  double x, y; // page cm
};

// The view: base coordinates to the page.
struct Camera {
  double ca, sa, ce, se;    // cos and sin of azimuth and elevation
  double scale = 1, ox = 0, oy = 0; // screen units to page cm

  Camera(double azimuth, double elevation) {
    double a = azimuth * g_pi / 180, e = elevation * g_pi / 180;
    ca = std::cos(a), sa = std::sin(a), ce = std::cos(e), se = std::sin(e);
  }
  // Screen right is (-sin a, cos a, 0), up (-sin e cos a, -sin e sin a, cos e).
  double sx(const P3 &p) const { return -sa * p.u + ca * p.v; }
  double sy(const P3 &p) const { return -se * ca * p.u - se * sa * p.v + ce * p.w; }
  // Larger is nearer the viewer.
  double depth(const P3 &p) const { return ce * ca * p.u + ce * sa * p.v + se * p.w; }
  P2 page(const P3 &p) const { return {ox + scale * sx(p), oy + scale * sy(p)}; }
};

// The floating horizon over the picture's columns.
struct Horizon {
  double left;               // page x of column 0
  std::vector<double> up, lo; // highest and lowest y drawn in each column

  Horizon(double x0, double width)
      : left(x0), up(static_cast<size_t>(width / column_cm) + 2, -INFINITY),
        lo(up.size(), INFINITY) {}

  double col_x(long c) const { return left + static_cast<double>(c) * column_cm; }
  long clamp(long c) const { return std::clamp(c, 0L, static_cast<long>(up.size()) - 1); }

  // Draws the parts of a - b that the horizon leaves in view.
  void show(P2 a, P2 b) const {
    if (a.x > b.x) std::swap(a, b);
    long c0, c1;
    if (!columns(a, b, c0, c1)) {
      steep_show(a, b, nearest(a, b));
      return;
    }
    // How far above the top and below the bottom the segment is in a column.
    auto above = [&](long c) { return y_at(a, b, col_x(c)) - up[static_cast<size_t>(c)]; };
    auto below = [&](long c) { return lo[static_cast<size_t>(c)] - y_at(a, b, col_x(c)); };
    auto seen = [&](long c) { return above(c) > 1e-9 || below(c) > 1e-9; };
    bool on = seen(c0);
    P2 start = a;
    for (long c = c0; c < c1; c++) {
      bool next = seen(c + 1);
      if (next == on) continue;
      // Where the segment meets the horizon between the two columns.
      bool by_top = (above(c) > 1e-9) != (above(c + 1) > 1e-9);
      double f0 = by_top ? above(c) : below(c), f1 = by_top ? above(c + 1) : below(c + 1);
      double t = f0 != f1 ? f0 / (f0 - f1) : 0;
      double x = col_x(c) + t * column_cm;
      P2 p = {x, y_at(a, b, x)};
      if (on) line(start, p);
      else start = p;
      on = next;
    }
    if (on) line(start, b);
  }

  // Lays a - b into the horizon.
  void add(P2 a, P2 b) {
    if (a.x > b.x) std::swap(a, b);
    long c0, c1;
    if (!columns(a, b, c0, c1)) {
      long c = nearest(a, b);
      up[static_cast<size_t>(c)] = std::max({up[static_cast<size_t>(c)], a.y, b.y});
      lo[static_cast<size_t>(c)] = std::min({lo[static_cast<size_t>(c)], a.y, b.y});
      return;
    }
    for (long c = c0; c <= c1; c++) {
      double y = y_at(a, b, col_x(c));
      up[static_cast<size_t>(c)] = std::max(up[static_cast<size_t>(c)], y);
      lo[static_cast<size_t>(c)] = std::min(lo[static_cast<size_t>(c)], y);
    }
  }

  // The columns a segment (a left of b) spans; false when it falls between two.
  bool columns(P2 a, P2 b, long &c0, long &c1) const {
    c0 = clamp(static_cast<long>(std::ceil((a.x - left) / column_cm)));
    c1 = clamp(static_cast<long>(std::floor((b.x - left) / column_cm)));
    return c0 <= c1;
  }
  long nearest(P2 a, P2 b) const { return clamp(std::lround(((a.x + b.x) / 2 - left) / column_cm)); }
  static double y_at(P2 a, P2 b, double x) {
    return b.x > a.x ? a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x) : a.y;
  }

  // A segment within one column: its parts above the top and below the bottom.
  void steep_show(P2 a, P2 b, long c) const {
    if (a.y > b.y) std::swap(a, b);
    double u = up[static_cast<size_t>(c)], l = lo[static_cast<size_t>(c)];
    auto at_y = [&](double y) {
      double t = b.y > a.y ? (y - a.y) / (b.y - a.y) : 0;
      return P2{a.x + t * (b.x - a.x), y};
    };
    if (b.y > u + 1e-9) line(a.y > u ? a : at_y(u), b);
    if (a.y < l - 1e-9) line(a, b.y < l ? b : at_y(l));
  }

  static void line(P2 a, P2 b) {
    g_move(a.x, a.y);
    g_line(b.x, b.y);
  }
};

// The grid in base coordinates.
struct Base {
  const Grid &g;
  double zmin = 0, zmax = 0; // the z range

  explicit Base(const Grid &grid) : g(grid) { grid_z_range(g, zmin, zmax); }
  double u(long i) const { return g.nx > 1 ? 2.0 * static_cast<double>(i) / static_cast<double>(g.nx - 1) - 1 : 0; }
  double v(long j) const { return g.ny > 1 ? 2.0 * static_cast<double>(j) / static_cast<double>(g.ny - 1) - 1 : 0; }
  double w(double z) const { return zmax > zmin ? half_height * (2 * (z - zmin) / (zmax - zmin) - 1) : 0; }
  P3 at(long i, long j) const { return {u(i), v(j), w(g.at(i, j))}; }
  bool valid(long i, long j) const { return !std::isnan(g.at(i, j)); }
};

bool on_mesh(long k, long n, long step) { return k % step == 0 || k == n - 1; }

// Hidden lines by the floating horizon: strips from the nearest to the
// farthest. The strips run along whichever of x and y lies across the view
// more, so that each is nearer than the next all along.
void draw_horizon(const Base &b, const Camera &cam, double left, double width, long mx, long my, bool hidden) {
  const Grid &g = b.g;
  Horizon h(left, width);
  bool rows = std::fabs(cam.sa) >= std::fabs(cam.ca); // strips of constant y
  long outer = rows ? g.ny : g.nx, inner = rows ? g.nx : g.ny;
  bool ascending = rows ? cam.sa < 0 : cam.ca < 0;   // the strip at index 0 is the nearest
  auto point = [&](long along, long across) { return rows ? b.at(along, across) : b.at(across, along); };
  auto valid = [&](long along, long across) { return rows ? b.valid(along, across) : b.valid(across, along); };
  long step_along = rows ? mx : my, step_across = rows ? my : mx;
  struct Piece {
    P2 a, b;   // page ends
    bool show; // on a mesh line
  };
  std::vector<Piece> strip;
  auto seg = [&](long i1, long t1, long i2, long t2, bool show) {
    if (!valid(i1, t1) || !valid(i2, t2)) return;
    strip.push_back({cam.page(point(i1, t1)), cam.page(point(i2, t2)), show});
  };
  for (long n = 0; n < outer; n++) {
    long t = ascending ? n : outer - 1 - n;
    long prev = ascending ? t - 1 : t + 1;
    strip.clear();
    bool strip_drawn = on_mesh(t, outer, step_across);
    for (long i = 0; i + 1 < inner; i++) seg(i, t, i + 1, t, strip_drawn);
    if (n > 0)
      for (long i = 0; i < inner; i++) seg(i, prev, i, t, on_mesh(i, inner, step_along));
    // The strip is seen against the nearer strips only, then hides the farther ones.
    for (const Piece &p : strip)
      if (p.show) {
        if (hidden) h.show(p.a, p.b);
        else Horizon::line(p.a, p.b);
      }
    if (hidden)
      for (const Piece &p : strip) h.add(p.a, p.b);
  }
}

// Faces shaded by z, painted from the farthest, each with its mesh edges.
void draw_faces(const Base &b, const Camera &cam, const std::vector<colortyp> &colors, long mx, long my,
                colortyp line_color) {
  const Grid &g = b.g;
  struct Face {
    double depth; // of its centre
    long i, j;    // its lower-left point
  };
  std::vector<Face> faces;
  for (long j = 0; j + 1 < g.ny; j++)
    for (long i = 0; i + 1 < g.nx; i++) {
      if (!b.valid(i, j) || !b.valid(i + 1, j) || !b.valid(i, j + 1) || !b.valid(i + 1, j + 1)) continue;
      double z = (g.at(i, j) + g.at(i + 1, j) + g.at(i, j + 1) + g.at(i + 1, j + 1)) / 4;
      P3 c = {(b.u(i) + b.u(i + 1)) / 2, (b.v(j) + b.v(j + 1)) / 2, b.w(z)};
      faces.push_back({cam.depth(c), i, j});
    }
  std::sort(faces.begin(), faces.end(), [](const Face &a, const Face &c) { return a.depth < c.depth; });
  const long corner_di[4] = {0, 1, 1, 0}, corner_dj[4] = {0, 0, 1, 1};
  for (const Face &f : faces) {
    d_ring ring;
    double z = 0;
    P2 p[4];
    for (int k = 0; k < 4; k++) {
      long i = f.i + corner_di[k], j = f.j + corner_dj[k];
      p[k] = cam.page(b.at(i, j));
      ring.push_back(p[k].x);
      ring.push_back(p[k].y);
      z += g.at(i, j) / 4;
    }
    double t = b.zmax > b.zmin ? (z - b.zmin) / (b.zmax - b.zmin) : 0.5;
    size_t k = std::min(colors.size() - 1, static_cast<size_t>(std::max(0.0, t) * static_cast<double>(colors.size())));
    g_set_fill(colors[k]);
    g_area_fill({ring});
    g_set_color(line_color);
    // Edges 0-1 and 3-2 run along x (rows f.j, f.j + 1), 1-2 and 0-3 along y.
    if (on_mesh(f.j, g.ny, my)) Horizon::line(p[0], p[1]);
    if (on_mesh(f.j + 1, g.ny, my)) Horizon::line(p[3], p[2]);
    if (on_mesh(f.i, g.nx, mx)) Horizon::line(p[0], p[3]);
    if (on_mesh(f.i + 1, g.nx, mx)) Horizon::line(p[1], p[2]);
  }
}

// Round tick values from lo to hi, the ends included when they are round.
std::vector<double> ticks(double lo, double hi) {
  if (!(hi > lo)) return {lo};
  double pad = (hi - lo) * 1e-9;
  return contour_round_levels(lo - pad, hi + pad, ticks_max);
}

std::string number(double v, double step) {
  if (std::fabs(v) < step * 1e-6) v = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Text at p, placed on the side the outward direction d (page) points to.
void text_out(P2 p, P2 d, const std::string &text) {
  int h = std::fabs(d.x) < 0.3 * std::hypot(d.x, d.y) ? 1 : d.x > 0 ? 0 : 2;
  int v = std::fabs(d.y) < 0.3 * std::hypot(d.x, d.y) ? 1 : d.y > 0 ? 0 : 2;
  g_move(p.x, p.y);
  text_draw(text.c_str(), 0, h << 4 | v);
}

// One axis from a to b (base points) for values lo..hi, ticks and labels
// pushed out along out (a base direction).
void draw_axis(const Camera &cam, P3 a, P3 b, P3 out, double lo, double hi, const std::string &title) {
  Horizon::line(cam.page(a), cam.page(b));
  P2 pa = cam.page(a), po = cam.page({a.u + out.u, a.v + out.v, a.w + out.w});
  P2 dir = {po.x - pa.x, po.y - pa.y};
  auto along = [&](double f, double k) {
    return P3{a.u + f * (b.u - a.u) + k * out.u, a.v + f * (b.v - a.v) + k * out.v,
              a.w + f * (b.w - a.w) + k * out.w};
  };
  std::vector<double> vs = ticks(lo, hi);
  double step = vs.size() > 1 ? vs[1] - vs[0] : 1;
  for (double t : vs) {
    double f = hi > lo ? (t - lo) / (hi - lo) : 0.5;
    Horizon::line(cam.page(along(f, 0)), cam.page(along(f, tick_out)));
    text_out(cam.page(along(f, label_out)), dir, number(t, step));
  }
  if (!title.empty()) text_out(cam.page(along(0.5, title_out)), dir, title);
}

} // namespace

long surface_mesh(long n, int mesh) {
  if (mesh > 0) return mesh;
  return std::max(1L, (n - 1 + mesh_lines_max - 2) / (mesh_lines_max - 1));
}

void surface_draw(const Grid &g, const SurfaceView &view) {
  Base b(g);
  Camera cam(view.azimuth, view.elevation);
  double hei = view.hei > 0 ? view.hei : std::min(view.width, view.height) / 30;
  // The axes stand on the base's edges nearest the viewer; z on the corner
  // farthest to the left.
  double ufront = cam.ca >= 0 ? 1 : -1, vfront = cam.sa >= 0 ? 1 : -1;
  const double h = half_height;
  P3 corners[4] = {{-1, -1, -h}, {1, -1, -h}, {1, 1, -h}, {-1, 1, -h}};
  int zc = 0;
  for (int k = 1; k < 4; k++)
    if (cam.sx(corners[k]) < cam.sx(corners[zc])) zc = k;
  // The three axes: from, to, outwards.
  P3 zb = corners[zc];
  const P3 axes[3][3] = {{{-1, vfront, -h}, {1, vfront, -h}, {0, vfront, 0}},
                         {{ufront, -1, -h}, {ufront, 1, -h}, {ufront, 0, 0}},
                         {zb, {zb.u, zb.v, h}, {zb.u * 0.7071, zb.v * 0.7071, 0}}};
  // Fit the box and the places of the labels and titles into the picture's box.
  double x1 = INFINITY, x2 = -INFINITY, y1 = INFINITY, y2 = -INFINITY;
  auto fit = [&](P3 p) {
    x1 = std::min(x1, cam.sx(p)), x2 = std::max(x2, cam.sx(p));
    y1 = std::min(y1, cam.sy(p)), y2 = std::max(y2, cam.sy(p));
  };
  for (const P3 &c : corners) {
    fit(c);
    fit({c.u, c.v, h});
  }
  for (const auto &ax : axes)
    for (const P3 &end : {ax[0], ax[1]}) fit({end.u + title_out * ax[2].u, end.v + title_out * ax[2].v, end.w});
  double top = view.title.empty() ? 0 : 2.5 * hei;
  // Room for the labels' text beyond their places.
  double w_room = view.width - 5 * hei, h_room = view.height - 2 * hei - top;
  cam.scale = std::max(1e-6, std::min(w_room / (x2 - x1), h_room / (y2 - y1)));
  cam.ox = view.left + view.width / 2 - cam.scale * (x1 + x2) / 2;
  // The picture and its title centred up the box.
  double content = cam.scale * (y2 - y1) + top;
  cam.oy = view.bottom + (view.height - content) / 2 - cam.scale * y1;

  g_gsave();
  if (view.color) g_set_color(view.color);
  if (view.lwidth >= 0) g_set_line_width(view.lwidth);
  g_set_hei(hei);
  colortyp line_color = g_get_color();
  long mx = surface_mesh(g.nx, view.mesh), my = surface_mesh(g.ny, view.mesh);
  if (!view.faces.empty()) draw_faces(b, cam, view.faces, mx, my, line_color);
  else draw_horizon(b, cam, view.left, view.width, mx, my, view.hidden);
  g_set_color(line_color);
  double gx1 = g.xmin, gx2 = g.xmax, gy1 = g.ymin, gy2 = g.ymax;
  draw_axis(cam, axes[0][0], axes[0][1], axes[0][2], gx1, gx2, view.xtitle);
  draw_axis(cam, axes[1][0], axes[1][1], axes[1][2], gy1, gy2, view.ytitle);
  draw_axis(cam, axes[2][0], axes[2][1], axes[2][2], b.zmin, b.zmax, view.ztitle);
  if (!view.title.empty()) {
    g_move(view.left + view.width / 2, cam.oy + cam.scale * y2 + top * 0.6);
    g_set_hei(hei * 1.3);
    text_draw(view.title.c_str(), 0, 0x11);
  }
  g_grestore();
}
