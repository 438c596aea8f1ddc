// The cairo device: PDF, SVG, PNG, EPS and PS pictures (cairo.h). Built into
// the picture module, which kzat loads only for a picture (pictures.h); what it
// calls in the core binds when the module is loaded.
#include "kzat/device/cairo.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kzat/device/colour.h"
#include "kzat/device/epsload.h"
#include "kzat/device/hpgl.h"
#include "kzat/device/outfile.h"
#include "kzat/device/pngwrite.h"
#include "kzat/base/config.h"
#include "kzat/base/mem.h"
#include "kzat/base/msg.h"
#include "kzat/graphics/curves.h"
#include "kzat/graphics/eps.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/links.h"
#include "lib/platform/files.h"
#include "lib/platform/memory.h"

namespace {

enum Format { pdf, svg, png, eps, ps };

struct FormatInfo {
  Format format;
  const char *type; // the device description (DEVICE$)
};
// The descriptions name the format; PS and EPS contain "PS", so POSTSCRIPT
// puts EPS files into them; every one fills paths (arrow heads are filled).
constexpr FormatInfo format_table[] = {
    {pdf, "HARDCOPY, PDF, CAIRO, FILLPATH"},
    {svg, "HARDCOPY, SVG, CAIRO, FILLPATH"},
    {png, "HARDCOPY, PNG, CAIRO, FILLPATH"},
    {eps, "HARDCOPY, EPS, CAIRO, FILLPATH"},
    {ps, "HARDCOPY, PS, CAIRO, FILLPATH"},
};
static_assert(std::size(format_table) == cairodev_formats.size());

constexpr double points_per_cm = 72 / 2.54;
constexpr double finest_line = 0.02;     // cm: how a line of width 0 is drawn
constexpr int max_segments = 10;         // dash segments a pattern may have, as on the plotter
constexpr double eps_render_dpi = 300;   // resolution of an EPS picture rendered into PDF and SVG
constexpr double eps_pixels_max = 8000;  // an EPS rendering is at most this many pixels a side
constexpr int png_side_max = 32767;      // cairo's largest image
constexpr double vector_side_max = 8388607; // points: cairo's largest coordinate, the largest vector page
constexpr long vector_pieces_max = 20000000; // lines and curves a vector picture may hold (README)
constexpr double bytes_a_piece = 128;        // what cairo holds for each, at the most (measured: about 85)
constexpr size_t header_lines_max = 200; // PostScript comment lines looked at for the bounding box
constexpr double page_reach = 1e5;       // cm: points beyond this distance from the page are held at it
constexpr double width_max = 1e4;        // cm: the widest line or dash drawn
constexpr int png_run_pieces = 1000;     // lines a PNG stroke takes at least before it may end
constexpr int png_run_lines_a_column = 5; // lines per pixel column it spans, too: more than a thinned curve has
constexpr int png_run_pieces_max = 100000; // lines a PNG stroke takes at most, seam or not
constexpr double thin_vector_dpi = 1200; // the resolution PDF, SVG, EPS and PS are thinned to
constexpr double thin_vector_straight = 0.25; // its dots a point they leave out may lie off the curve

// A level of cairo's saved states: a clipping group, or a box's content kept
// apart until its fill is painted beneath it.
enum class LevelKind { clip, content, under };
struct Level {
  LevelKind kind;
  cairo_pattern_t *content; // the box's content while its fill is painted (under)
};

struct Cairo {
  Format format = pdf;               // what the page is drawn as
  zat_outfile out;                   // the picture file while the page is open
  cairo_surface_t *surface = nullptr; // the page, nullptr when closed
  cairo_t *cr = nullptr;
  double unit = points_per_cm;       // device units per page cm
  double page_w = 0, page_h = 0;     // page size, device units
  double flip_h = 0;                 // where y = 0 lies, device units down from the top (y runs down)
  colortyp color = g_black;          // drawing colour
  colortyp fill = g_black;           // fill colour
  double alpha = 1;                  // opacity of what follows, times the colour's own
  double lwidth = 0;                 // line width, cm
  double dash_len = 0.04;            // length of a dash unit, cm
  std::vector<double> dashes;        // the dash pattern, device units; empty solid
  double dash_phase = 0;             // how far into the pattern the next piece starts, device units
  int cap = 0, join = 0;             // 0 butt/mitre, 1 round, 2 square/bevel
  bool in_path = false;              // between BEGIN PATH and END PATH
  bool pending = false;              // lines collected outside a path, not yet stroked
  int run_pieces = 0;                // lines in the pending stroke (PNG)
  double run_left = 0, run_right = 0; // the device x the lines of that stroke span
  std::vector<Level> levels;         // clipping groups and box contents open, innermost last
  bool has_end = false;              // the path has a current point, at (end_x, end_y)
  double end_x = 0, end_y = 0;       // kept exactly: cairo's own is rounded to its fixed point
  double sub_x = 0, sub_y = 0;       // where the path's last piece began
  int write_error = 0;               // errno of the first failed write
  // PostScript header filter: the bounding box is the page, not the ink.
  std::string line;                  // a header line not finished yet
  size_t header_lines = 0;           // header lines seen; the filter stops after the page setup
  bool header_done = false;
  bool held = false;                 // an SVG held whole, for svg_renumbered
  long pieces = 0;                   // lines and curves given to a vector page, which holds them all
  long pending_pieces = 0;           // lines and curves in the pending stroke
  long pieces_max = 0;               // the most it may hold
  bool discard = false;              // the picture is given up: nothing more is written
  bool eps_refused = false;          // the EPS module did not load, and this page said so
  // The preview's marks (SVG only, asked for by the preview): the script
  // line of each element painted on the page itself, in the order painted.
  bool marking = false;
  int drawn_from = 0;                // the line the path being collected began on, 0 none
  std::vector<int> marks;            // one line an element
  std::vector<cairo_path_data_t> filled; // the path of the last element marked, when it was a fill
};
Cairo cd;

enum class Paint { fill, stroke, other };

std::vector<cairo_path_data_t> current_path() {
  cairo_path_t *p = cairo_copy_path(cd.cr);
  std::vector<cairo_path_data_t> v(p->data, p->data + std::max(p->num_data, 0));
  cairo_path_destroy(p);
  return v;
}

// Element by element: a header leaves part of its slot unset.
bool same_path(const std::vector<cairo_path_data_t> &a, const std::vector<cairo_path_data_t> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i += static_cast<size_t>(a[i].header.length)) {
    int n = a[i].header.length;
    if (n < 1 || a[i].header.type != b[i].header.type || n != b[i].header.length || i + n > a.size()) return false;
    for (int k = 1; k < n; k++)
      if (a[i + k].point.x != b[i + k].point.x || a[i + k].point.y != b[i + k].point.y) return false;
  }
  return true;
}

// A fill whose path's box has no area inside the clip (a bar of no height):
// cairo leaves it out.
bool fills_nothing() {
  double x1, y1, x2, y2, cx1, cy1, cx2, cy2;
  cairo_path_extents(cd.cr, &x1, &y1, &x2, &y2);
  cairo_clip_extents(cd.cr, &cx1, &cy1, &cx2, &cy2);
  return !(std::min(x2, cx2) > std::max(x1, cx1) && std::min(y2, cy2) > std::max(y1, cy1));
}

// The line a painted element comes from: where its path began (a polyline
// is stroked when the next line moves on), else the current one. Elements
// inside a box's content are inside the element its painting makes; those
// inside a clip are marked, for the preview looks inside clipping groups.
// cairo writes a fill and the stroke of the same path after it as one
// element: the stroke gets no mark of its own.
void mark(Paint kind = Paint::other) {
  bool inside = std::any_of(cd.levels.begin(), cd.levels.end(), [](const Level &l) { return l.kind != LevelKind::clip; });
  if (cd.marking && !inside && kind == Paint::fill && fills_nothing()) {
    cd.filled.clear();
  } else if (cd.marking && !inside) {
    bool joined = kind == Paint::stroke && !cd.filled.empty() && same_path(cd.filled, current_path());
    cd.filled.clear();
    if (kind == Paint::fill) cd.filled = current_path();
    if (!joined) cd.marks.push_back(cd.drawn_from > 0 ? cd.drawn_from : msg_marked_line());
  }
  cd.drawn_from = 0;
}

void mark_start() {
  if (cd.marking && cd.drawn_from == 0) cd.drawn_from = msg_marked_line();
}

// ---- coordinates and paint ----

// A point far off the page is held at a distance cairo can still work with,
// and one that is not a number goes to the page's edge, as on the plotter: a
// stray point never costs the picture.
double on_sheet(double v) {
  if (!(v == v)) return 0;
  return std::clamp(v, -page_reach, page_reach);
}

void to_device(double x, double y, double &dx, double &dy) {
  double px, py;
  g_dev(x, y, &px, &py);
  dx = on_sheet(px) * cd.unit;
  dy = cd.flip_h - on_sheet(py) * cd.unit;
}

void current_device(double &dx, double &dy) {
  double x, y;
  g_get_xy(&x, &y);
  to_device(x, y, dx, dy);
}

std::string upper_name(Format f) {
  std::string n(cairodev_formats[f]);
  for (char &c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

// A vector page holds every line and curve until it ends: a script that
// draws without end would take all the memory there is. Beyond the bound the
// picture is given up, and the old picture under its name stays.
void count_piece() {
  cd.pending_pieces++;
  if (cd.format == png || ++cd.pieces <= cd.pieces_max) return;
  cd.discard = true;
  char text[160];
  std::snprintf(text, sizeof text, "Picture too large for %s: more than %ld lines and curves \n",
                upper_name(cd.format).c_str(), cd.pieces_max);
  msg_printf("%s", text);
  cd.out.err = EFBIG;
  zat_abort(text);
}

// The path, with its end point kept exactly.
void path_move(double x, double y) {
  cairo_move_to(cd.cr, x, y);
  cd.has_end = true;
  cd.end_x = cd.sub_x = x;
  cd.end_y = cd.sub_y = y;
}
void path_line(double x, double y) {
  count_piece();
  cairo_line_to(cd.cr, x, y);
  cd.end_x = x;
  cd.end_y = y;
}
void path_curve(double x1, double y1, double x2, double y2, double x3, double y3) {
  count_piece();
  cairo_curve_to(cd.cr, x1, y1, x2, y2, x3, y3);
  cd.end_x = x3;
  cd.end_y = y3;
}
void path_close() {
  if (!cd.has_end) return;
  cairo_close_path(cd.cr);
  cd.end_x = cd.sub_x;
  cd.end_y = cd.sub_y;
}
void path_clear() {
  cairo_new_path(cd.cr);
  cd.has_end = false;
}

// A pattern fill (kind 2) is hatching at 45 degrees, spaced by its
// parameter bytes as the plotter spaces its hatching (g_hatch_spacing): lines
// x + y = k t in device units, whatever shape they fill.
double hatch_step(colortyp c) { return g_hatch_spacing(c) * cd.unit; }

// For a stroke in a pattern colour: the hatching as a tile.
cairo_pattern_t *hatch(colortyp c) {
  double t = hatch_step(c);
  cairo_rectangle_t r = {0, 0, t, t};
  cairo_surface_t *tile = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &r);
  cairo_t *tc = cairo_create(tile);
  cairo_set_source_rgba(tc, 0, 0, 0, cd.alpha);
  cairo_set_line_width(tc, finest_line * cd.unit);
  for (double k : {0.0, 1.0, 2.0}) {
    cairo_move_to(tc, k * t, 0);
    cairo_line_to(tc, k * t - t, t);
  }
  cairo_stroke(tc);
  cairo_destroy(tc);
  cairo_pattern_t *p = cairo_pattern_create_for_surface(tile);
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  return p;
}

// A pattern fill is drawn as whole lines clipped to the path, not as a
// tiled pattern: readers draw each tile on its own, and a line broken at
// every tile edge looks stippled. The path stays as it was.
void hatch_fill(colortyp c) {
  double t = hatch_step(c);
  cairo_path_t *kept = cairo_copy_path(cd.cr);
  cairo_save(cd.cr);
  cairo_clip(cd.cr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cd.cr, &x1, &y1, &x2, &y2);
  if (t > 0 && x2 > x1 && y2 > y1) {
    cairo_set_source_rgba(cd.cr, 0, 0, 0, cd.alpha);
    cairo_set_line_width(cd.cr, finest_line * cd.unit);
    cairo_set_dash(cd.cr, nullptr, 0, 0);
    cairo_set_line_cap(cd.cr, CAIRO_LINE_CAP_BUTT);
    for (double k = std::floor((x1 + y1) / t); k * t <= x2 + y2 + t; k++) {
      cairo_move_to(cd.cr, k * t - y1 + t, y1 - t);
      cairo_line_to(cd.cr, k * t - y2 - t, y2 + t);
    }
    mark();
    cairo_stroke(cd.cr);
  }
  cairo_restore(cd.cr);
  cairo_new_path(cd.cr);
  cairo_append_path(cd.cr, kept);
  cairo_path_destroy(kept);
}

// Makes c the source; false when it paints nothing (no colour, CLEAR, no opacity).
bool use_colour(colortyp c) {
  if (!(cd.alpha > 0)) return false;
  ColourRGBA v;
  if (colour_to_rgba(c, v)) {
    if (!(v.a > 0)) return false;
    cairo_set_source_rgba(cd.cr, v.r, v.g, v.b, v.a * cd.alpha);
    return true;
  }
  if (c >> 24 != 2) return false;
  cairo_pattern_t *p = hatch(c);
  cairo_set_source(cd.cr, p);
  cairo_pattern_destroy(p);
  return true;
}

// Fills the path with c and keeps it; a pattern colour hatches it.
void fill_with(colortyp c) {
  if (c >> 24 == 2 && c != 0) hatch_fill(c);
  else if (use_colour(c)) {
    mark(Paint::fill);
    cairo_fill_preserve(cd.cr);
  }
}

// Closes the innermost level: a clip ends, a box's content is painted (over
// its fill, when the fill was painted).
void close_level() {
  Level l = cd.levels.back();
  cd.levels.pop_back();
  if (l.kind == LevelKind::clip) {
    cairo_restore(cd.cr);
    return;
  }
  cairo_pattern_t *p = l.kind == LevelKind::under ? l.content : cairo_pop_group(cd.cr);
  cairo_save(cd.cr);
  cairo_set_source(cd.cr, p);
  mark();
  cairo_paint(cd.cr);
  cairo_restore(cd.cr);
  cairo_pattern_destroy(p);
}

void use_pen() {
  double w = cd.lwidth > 0 ? std::min(cd.lwidth, width_max) : finest_line; // NaN: the finest line
  cairo_set_line_width(cd.cr, w * cd.unit);
  static constexpr cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
  static constexpr cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
  cairo_set_line_cap(cd.cr, cd.cap >= 0 && cd.cap <= 2 ? caps[cd.cap] : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cd.cr, cd.join >= 0 && cd.join <= 2 ? joins[cd.join] : CAIRO_LINE_JOIN_MITER);
  cairo_set_dash(cd.cr, cd.dashes.data(), static_cast<int>(cd.dashes.size()), 0);
}

// ---- dashed strokes ----

// Dashes run on from one piece of a path to the next, across moves and from
// one stroke to the next, as the plotter's pattern does; a new line style
// starts it again. And what lies far off the page is cut away before it is
// dashed: the millions of dashes of a huge shape are nothing anyone sees, yet
// they cost a reader its memory or minutes.
constexpr double dash_reach_pages = 1; // the kept area: the page and this many page sizes round it

struct Point {
  double x, y;
};

// The part of segment a-b inside the rectangle (Liang–Barsky); false when none.
bool clip_segment(Point &a, Point &b, double x1, double y1, double x2, double y2) {
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x1, x2 - a.x, a.y - y1, y2 - a.y};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  Point s = {a.x + t0 * dx, a.y + t0 * dy}, e = {a.x + t1 * dx, a.y + t1 * dy};
  a = s;
  b = e;
  return true;
}

// The length of one turn of the dash pattern, device units.
double dash_period() {
  double period = 0;
  for (double d : cd.dashes) period += d;
  return period;
}

void stroke_with_phase(double phase) {
  cairo_set_dash(cd.cr, cd.dashes.data(), static_cast<int>(cd.dashes.size()), std::fmod(phase, dash_period()));
  int from = cd.drawn_from; // every piece is the same line's
  mark();
  cd.drawn_from = from;
  cairo_stroke(cd.cr);
}

// Strokes one piece (the path holds just it) from the pattern's phase;
// returns the piece's length.
double stroke_piece(double phase) {
  cairo_path_t *flat = cairo_copy_path_flat(cd.cr);
  const double mx = cd.page_w * dash_reach_pages, my = cd.page_h * dash_reach_pages;
  const double x1 = -mx, y1 = -my, x2 = cd.page_w + mx, y2 = cd.page_h + my;
  std::vector<Point> pts;
  bool far = false;
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    if (flat->data[i].header.type == CAIRO_PATH_CLOSE_PATH) {
      if (!pts.empty()) pts.push_back(pts.front());
      continue;
    }
    Point pt = {flat->data[i + 1].point.x, flat->data[i + 1].point.y};
    far = far || pt.x < x1 || pt.x > x2 || pt.y < y1 || pt.y > y2;
    pts.push_back(pt);
  }
  cairo_path_destroy(flat);
  double len = 0;
  if (!far) {
    for (size_t i = 1; i < pts.size(); i++) len += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    stroke_with_phase(phase);
    return len;
  }
  // Far off the page: the flattened lines inside the kept area, each run of
  // them from the phase the pattern reaches where it enters.
  cairo_new_path(cd.cr);
  double run_phase = 0;
  bool open = false;
  Point last = {0, 0};
  for (size_t i = 1; i < pts.size(); i++) {
    Point a = pts[i - 1], b = pts[i];
    double seg = std::hypot(b.x - a.x, b.y - a.y);
    if (clip_segment(a, b, x1, y1, x2, y2)) {
      if (!open || a.x != last.x || a.y != last.y) {
        if (open) stroke_with_phase(run_phase);
        run_phase = phase + len + std::hypot(a.x - pts[i - 1].x, a.y - pts[i - 1].y);
        cairo_move_to(cd.cr, a.x, a.y);
        open = true;
      }
      cairo_line_to(cd.cr, b.x, b.y);
      last = b;
      if (b.x != pts[i].x || b.y != pts[i].y) { // the segment leaves the kept area
        stroke_with_phase(run_phase);
        open = false;
      }
    } else if (open) {
      stroke_with_phase(run_phase);
      open = false;
    }
    len += seg;
  }
  if (open) stroke_with_phase(run_phase);
  cairo_new_path(cd.cr);
  return len;
}

// Strokes the path with the dash pattern carried on, and keeps the path.
void stroke_dashed() {
  cairo_path_t *path = cairo_copy_path(cd.cr);
  double period = dash_period();
  for (int i = 0; i < path->num_data;) {
    int j = i + path->data[i].header.length;
    while (j < path->num_data && path->data[j].header.type != CAIRO_PATH_MOVE_TO) j += path->data[j].header.length;
    if (j - i > 2) { // more than a lone move
      cairo_path_t piece = {CAIRO_STATUS_SUCCESS, path->data + i, j - i};
      cairo_new_path(cd.cr);
      cairo_append_path(cd.cr, &piece);
      cd.dash_phase = std::fmod(cd.dash_phase + stroke_piece(cd.dash_phase), period);
    }
    i = j;
  }
  cairo_new_path(cd.cr);
  cairo_append_path(cd.cr, path);
  cairo_path_destroy(path);
}

// Strokes the path and keeps it.
void stroke_path() {
  use_pen();
  if (!use_colour(cd.color)) return;
  if (cd.dashes.empty()) {
    mark(Paint::stroke);
    cairo_stroke_preserve(cd.cr);
  } else {
    stroke_dashed();
    cd.drawn_from = 0;
  }
}

// Strokes the lines collected outside a path.
void stroke_pending() {
  if (!cd.cr || !cd.pending) return;
  cd.pending = false;
  cd.run_pieces = 0;
  cd.pending_pieces = 0;
  stroke_path();
  path_clear();
}

// Before a line or curve from the current point: a new piece starts there
// unless the path already ends there.
void start_at_current() {
  double x, y;
  current_device(x, y);
  if (cd.has_end && cd.end_x == x && cd.end_y == y) return;
  // On the PNG a new piece may start a new stroke: one stroke of thousands
  // of separate shapes (circles, say) costs the rasteriser gigabytes, and
  // pieces that do not join have no seam to show.
  if (cd.format == png && cd.pending && !cd.in_path && cd.pending_pieces >= png_run_pieces) stroke_pending();
  path_move(x, y);
}

// Paints a shape of its own with the fill colour, leaving the path being
// built (in path mode) as it was. build adds the shape to an empty path.
template <class Build>
void fill_shape(Build build) {
  if (!cd.cr) return;
  stroke_pending();
  cairo_path_t *kept = cd.in_path ? cairo_copy_path(cd.cr) : nullptr;
  const bool had_end = cd.has_end;
  const double ends[4] = {cd.end_x, cd.end_y, cd.sub_x, cd.sub_y};
  path_clear();
  build();
  fill_with(cd.fill);
  path_clear();
  if (kept) {
    cairo_append_path(cd.cr, kept);
    cairo_path_destroy(kept);
    cd.has_end = had_end;
    cd.end_x = ends[0];
    cd.end_y = ends[1];
    cd.sub_x = ends[2];
    cd.sub_y = ends[3];
  }
}

void add_pieces(const std::vector<g_arc_piece> &pieces) {
  bool first = true;
  for (const g_arc_piece &p : pieces) {
    double x, y, x1, y1, x2, y2, x3, y3;
    to_device(p.x0, p.y0, x, y);
    to_device(p.x1, p.y1, x1, y1);
    to_device(p.x2, p.y2, x2, y2);
    to_device(p.x3, p.y3, x3, y3);
    if (first) path_move(x, y);
    first = false;
    path_curve(x1, y1, x2, y2, x3, y3);
  }
  path_close();
}

// ---- writing the file ----

void put(const char *data, size_t n) {
  if (cd.out.f && !cd.discard) outfile_write(cd.out, data, n);
}

// The PostScript writer states the ink's box; the picture's box is the page,
// in whole points rounded up as its page is, and the media says the same.
void put_ps_line(const std::string &l) {
  int wi = static_cast<int>(std::ceil(cd.page_w - 1e-9)), hi = static_cast<int>(std::ceil(cd.page_h - 1e-9));
  char t[120];
  if (l.rfind("%%BoundingBox:", 0) == 0 || l.rfind("%%PageBoundingBox:", 0) == 0) {
    std::snprintf(t, sizeof t, "%s 0 0 %d %d\n", l.substr(0, l.find(':') + 1).c_str(), wi, hi);
    put(t, std::strlen(t));
  } else if (l.rfind("%%DocumentMedia: ", 0) == 0 && l.find(' ', 17) != std::string::npos) {
    size_t name_end = l.find(' ', 17); // the media's name, then its width and height
    size_t rest = l.find(' ', l.find(' ', name_end + 1) + 1);
    std::snprintf(t, sizeof t, " %d %d", wi, hi);
    std::string fixed = l.substr(0, name_end) + t + (rest == std::string::npos ? "\n" : l.substr(rest));
    put(fixed.data(), fixed.size());
  } else if (l.rfind("%%HiResBoundingBox:", 0) == 0) {
    std::snprintf(t, sizeof t, "%%%%HiResBoundingBox: 0 0 %.6f %.6f\n", cd.page_w, cd.page_h);
    put(t, std::strlen(t));
  } else {
    put(l.data(), l.size());
  }
  if (l.rfind("%%EndPageSetup", 0) == 0 || ++cd.header_lines > header_lines_max) cd.header_done = true;
}

cairo_status_t write_stream(void *, const unsigned char *data, unsigned int length) {
  const char *p = reinterpret_cast<const char *>(data);
  size_t n = length;
  if (cd.held) {
    cd.line.append(p, n);
    return cd.discard ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
  }
  if ((cd.format == ps || cd.format == eps) && !cd.header_done) {
    while (n > 0 && !cd.header_done) {
      const char *nl = static_cast<const char *>(std::memchr(p, '\n', n));
      size_t take = nl ? static_cast<size_t>(nl - p) + 1 : n;
      cd.line.append(p, take);
      p += take;
      n -= take;
      if (!nl) break;
      put_ps_line(cd.line);
      cd.line.clear();
    }
    if (cd.header_done && !cd.line.empty()) {
      put(cd.line.data(), cd.line.size());
      cd.line.clear();
    }
  }
  put(p, n);
  return cd.out.err || cd.discard ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// cairo numbers the surfaces of a process, and an SVG names its page and
// images by those numbers: a page after an earlier one in the same process
// (a watch's re-run) has them shifted by the surfaces made before it. They
// are shifted back so that the page, the first surface a run makes, is
// surface1, as in a run of its own, and every run writes the same bytes.
std::string svg_renumbered(const std::string &svg) {
  size_t defs = svg.find("</defs>");
  size_t page = svg.find("<g id=\"surface", defs == std::string::npos ? 0 : defs);
  if (page == std::string::npos) return svg;
  long shift = std::atol(svg.c_str() + page + 14) - 1;
  if (shift <= 0) return svg;
  std::string out;
  out.reserve(svg.size());
  size_t from = 0;
  for (size_t at = svg.find_first_of("\"#", 0); at != std::string::npos; at = svg.find_first_of("\"#", at + 1)) {
    for (const char *name : {"surface", "image"}) {
      size_t n = std::strlen(name), digits = at + 1 + n;
      if (svg.compare(at + 1, n, name) != 0 || digits >= svg.size() || !std::isdigit(static_cast<unsigned char>(svg[digits])))
        continue;
      char *end = nullptr;
      long id = std::strtol(svg.c_str() + digits, &end, 10);
      if (id <= shift) continue;
      out.append(svg, from, digits - from);
      out += std::to_string(id - shift);
      from = static_cast<size_t>(end - svg.c_str());
      at = from - 1;
      break;
    }
  }
  return out + svg.substr(from);
}

// Ends the page and writes the file; every failure is reported.
void finish() {
  if (!cd.surface) return;
  stroke_pending();
  while (!cd.levels.empty()) close_level(); // a box left open keeps its content
  cairo_destroy(cd.cr);
  cd.cr = nullptr;
  cairo_status_t st = CAIRO_STATUS_SUCCESS;
  if (cd.format == png) st = pngwrite_surface(cd.surface, picture_dpi(), write_stream, nullptr);
  cairo_surface_finish(cd.surface);
  if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(cd.surface);
  cairo_surface_destroy(cd.surface);
  cd.surface = nullptr;
  if (cd.held) cd.line = svg_renumbered(cd.line);
  if (!cd.line.empty()) {
    put(cd.line.data(), cd.line.size());
    cd.line.clear();
  }
  if (st != CAIRO_STATUS_SUCCESS && cd.out.err == 0 && st != CAIRO_STATUS_WRITE_ERROR) {
    // cairo could not make the picture (out of memory, say): the file is not kept.
    cd.out.err = st == CAIRO_STATUS_NO_MEMORY ? ENOMEM : EIO;
    std::fprintf(stderr, "kzat: %s\n", cairo_status_to_string(st));
  }
  if (st == CAIRO_STATUS_WRITE_ERROR && cd.out.err == 0) cd.out.err = EIO;
  std::string name = cd.out.name;
  if (outfile_close(cd.out) && cd.marking) {
    // Beside the picture, for the preview to mark its elements with.
    if (FILE *f = std::fopen((name + ".lines").c_str(), "w")) {
      for (int l : cd.marks) std::fprintf(f, "%d\n", l);
      std::fclose(f);
    }
  }
}

// ---- the device operations ----

void op_none() {}
void op_text(const char *) {}
void op_message(const char *text) { std::printf("%s\n", text); }
template <Format F> std::string op_get_type() { return format_table[F].type; }
void op_matrix(const double *) {} // every point is mapped with g_dev
void op_move(double, double) {}   // the next line or curve starts at the current point

void open_page(Format format, double w, double h) {
  cd.format = format;
  const char *ext = cairodev_formats[cd.format].data();
  std::string name = d_output_name(script_file_name(), out_file_name(), std::string(".") + ext);
  std::printf("\n Writing output to file (%s) \n", name.c_str());
  finish(); // a page left open by an earlier run
  // Each page starts from the device's first state: a page an earlier run of
  // the same process (a watch) drew leaves its pen and stroke counts behind.
  cd = Cairo{};
  cd.format = format;
  static bool first_page = true; // cairo has made no surface in this process yet
  cd.held = cd.format == svg && !first_page;
  first_page = false;
  cd.marking = cd.format == svg && line_marks();
  cd.marks.clear();
  cd.drawn_from = 0;
  cd.unit = cd.format == png ? picture_dpi() / 2.54 : points_per_cm;
  cd.page_w = w * cd.unit;
  cd.page_h = h * cd.unit;
  int pw = 0, ph = 0;
  if (cd.format == png) {
    double rw = std::round(cd.page_w), rh = std::round(cd.page_h);
    if (!(rw >= 1 && rh >= 1 && rw <= png_side_max && rh <= png_side_max)) {
      msg_printf("Unable to make a picture of %.0f by %.0f pixels \n", rw, rh);
      std::fprintf(stderr, "kzat: cannot write %s: a PNG picture is 1 to %d pixels a side\n", name.c_str(),
                   png_side_max);
      zat_abort("Unable to open output file \n");
    }
    // The image is held whole while it is drawn: it must fit in what the
    // system can still give (a picture counts four bytes a pixel).
    double need = rw * rh * 4;
    long long room = free_memory();
    if (room > 0 && need > static_cast<double>(room)) {
      msg_printf("Unable to make a picture of %.0f by %.0f pixels \n", rw, rh);
      std::fprintf(stderr, "kzat: cannot write %s: a PNG picture of %.0f by %.0f pixels needs %.0f MB, %lld MB are free\n",
                   name.c_str(), rw, rh, need / 1048576, room / 1048576);
      zat_abort("Unable to open output file \n");
    }
    pw = static_cast<int>(rw);
    ph = static_cast<int>(rh);
  } else if (!(cd.page_w <= vector_side_max && cd.page_h <= vector_side_max)) {
    msg_printf("Unable to make a picture of %g by %g cm \n", w, h);
    std::fprintf(stderr, "kzat: cannot write %s: a page in %s is at most %.0f cm a side\n", name.c_str(),
                 upper_name(cd.format).c_str(), vector_side_max / points_per_cm);
    zat_abort("Unable to open output file \n");
  }
  outfile_open_page(cd.out, name, "wb", "Unable to open output file {%s} \n", "Unable to open output file \n");
  cd.line.clear();
  cd.header_lines = 0;
  cd.header_done = false;
  cd.pieces = 0;
  cd.discard = false;
  // The bound: ZAT_PICTURE_PIECES when set, and never more than the memory
  // free now can hold.
  cd.pieces_max = vector_pieces_max;
  if (const char *env = std::getenv("ZAT_PICTURE_PIECES")) {
    char *end = nullptr;
    long v = std::strtol(env, &end, 10);
    if (end != env && *end == 0 && v > 0) cd.pieces_max = v;
  }
  if (long long room = free_memory(); room > 0)
    cd.pieces_max = std::min(cd.pieces_max, static_cast<long>(static_cast<double>(room) / bytes_a_piece));
  // PostScript pages are whole points, rounded up, with y = 0 at their
  // bottom: the drawing keeps its distance from the bottom left corner, as
  // in PDF, rather than from a top edge that moved.
  cd.flip_h = cd.format == eps || cd.format == ps ? std::ceil(cd.page_h - 1e-9) : cd.page_h;
  switch (cd.format) {
  case pdf: cd.surface = cairo_pdf_surface_create_for_stream(write_stream, nullptr, cd.page_w, cd.page_h); break;
  case svg:
    cd.surface = cairo_svg_surface_create_for_stream(write_stream, nullptr, cd.page_w, cd.page_h);
    cairo_svg_surface_set_document_unit(cd.surface, CAIRO_SVG_UNIT_PT);
    break;
  case png: cd.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph); break;
  case eps:
  case ps:
    cd.surface = cairo_ps_surface_create_for_stream(write_stream, nullptr, cd.page_w, cd.page_h);
    cairo_ps_surface_set_eps(cd.surface, cd.format == eps);
    break;
  }
  cd.cr = cairo_create(cd.surface);
  if (cd.format == png && !picture_transparent()) {
    cairo_set_source_rgb(cd.cr, 1, 1, 1);
    cairo_paint(cd.cr);
  }
  cd.pending = false;
  cd.in_path = false;
  cd.levels.clear();
  g_set_usersize(w, h);
  // The PNG thins curves to its pixels; a vector picture has no pixels, and
  // is thinned to what a 1200 dpi printer shows, leaving out too the points
  // a curve passes within a quarter of its dot of (what cairo formats costs
  // by the point). --no-thin keeps every point.
  bool thin = thin_wanted(true);
  if (format == png) g_set_thin(thin ? picture_dpi() / 2.54 : 0);
  else g_set_thin(thin ? thin_vector_dpi / 2.54 : 0, thin_vector_straight);
}

template <Format F> void op_open(double w, double h) { open_page(F, w, h); }

void op_close() {
  finish();
  g_set_in_line(0);
}

void op_set_path(int on) {
  stroke_pending();
  cd.in_path = on == 1;
  if (cd.cr) path_clear();
}

void op_newpath() {
  if (!cd.cr) return;
  stroke_pending();
  path_clear();
}

void op_set_line_cap(int cap) {
  stroke_pending();
  cd.cap = cap;
}
void op_set_line_join(int join) {
  stroke_pending();
  cd.join = join;
}
void op_set_line_width(double w) {
  stroke_pending();
  cd.lwidth = w;
}
void op_set_dash_len(double len) { cd.dash_len = len; } // read when a style is set, as on the plotter

void op_set_line_style(const char *style) {
  stroke_pending();
  std::string pattern = hpgl_pattern(style);
  std::vector<double> d;
  double total = 0;
  double unit_len = std::isfinite(cd.dash_len) ? std::min(std::fabs(cd.dash_len), width_max) : 0;
  for (size_t i = 0; i < pattern.size() && i < max_segments; i++) {
    d.push_back(std::max(0, pattern[i] - '0') * unit_len * cd.unit);
    total += d.back();
  }
  // An odd pattern starts again with a dash after its last segment, as the
  // plotter's does: a gap of no length keeps the dashes and gaps in turn.
  if (d.size() % 2 == 1) d.push_back(0);
  if (!(total > 0)) d.clear();
  cd.dashes = d;
  cd.dash_phase = 0;
}

// Outside a path FILL fills the lines collected so far, which are stroked
// later as usual; the path stays for a STROKE or CLIP after it.
void op_fill() {
  if (cd.cr) fill_with(cd.fill);
}

void op_stroke() {
  if (!cd.cr || !cd.in_path) return; // outside a path every line is stroked anyway
  stroke_path();
}

void op_clip() {
  if (!cd.cr) return;
  stroke_pending();
  cairo_clip_preserve(cd.cr);
}

void op_closepath() {
  if (cd.cr) path_close();
}

void op_line(double x, double y) {
  if (!cd.cr) return;
  start_at_current();
  double sx = cd.end_x, sy = cd.end_y;
  double dx, dy;
  to_device(x, y, dx, dy);
  path_line(dx, dy);
  if (cd.in_path) return;
  cd.pending = true;
  mark_start();
  // Rasterising one stroke costs far more than its length: a long solid line
  // on the PNG is stroked in runs. Each run starts again with the last line of
  // the one before, so that the join between them is drawn. But two strokes
  // that each half cover a pixel paint it lighter than one stroke covering it
  // all: a seam. A thinned curve, a few lines a column, is therefore always
  // one stroke; a denser one ends its run only with a line into the next
  // pixel column, where each run's own many lines fill their columns.
  if (cd.format != png || !cd.dashes.empty()) return;
  if (cd.run_pieces++ == 0) cd.run_left = cd.run_right = sx;
  cd.run_left = std::min(cd.run_left, cd.end_x);
  cd.run_right = std::max(cd.run_right, cd.end_x);
  double columns = std::floor(cd.run_right) - std::floor(cd.run_left) + 1;
  if ((cd.run_pieces >= png_run_pieces && cd.run_pieces > png_run_lines_a_column * columns &&
       std::floor(sx) != std::floor(cd.end_x)) ||
      cd.run_pieces >= png_run_pieces_max) {
    double ex = cd.end_x, ey = cd.end_y;
    stroke_pending();
    path_move(sx, sy);
    path_line(ex, ey);
    cd.pending = true;
    cd.run_pieces = 1;
    cd.run_left = std::min(sx, ex);
    cd.run_right = std::max(sx, ex);
  }
}

void op_bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!cd.cr) return;
  g_bezier_bounds(x1, y1, x2, y2, x3, y3);
  start_at_current();
  double a, b, c, d, e, f;
  to_device(x1, y1, a, b);
  to_device(x2, y2, c, d);
  to_device(x3, y3, e, f);
  path_curve(a, b, c, d, e, f);
  if (!cd.in_path) cd.pending = true;
  mark_start();
}

void op_flush() {} // lines are stroked when something else needs the page

void add_box(double x1, double y1, double x2, double y2) {
  double px[4] = {x1, x2, x2, x1}, py[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; i++) {
    double dx, dy;
    to_device(px[i], py[i], dx, dy);
    if (i == 0) path_move(dx, dy);
    else path_line(dx, dy);
    g_update_bounds(px[i], py[i]);
  }
  path_close();
}

void op_box_fill(double x1, double y1, double x2, double y2) {
  fill_shape([&] { add_box(x1, y1, x2, y2); });
}

void op_box_stroke(double x1, double y1, double x2, double y2) {
  if (!cd.cr) return;
  add_box(x1, y1, x2, y2);
  if (!cd.in_path) cd.pending = true;
  mark_start();
}

// An area of several outlines (a band between contour levels) as one path,
// so that the rings inside it cut it out by their direction.
void op_area_fill(const std::vector<d_ring> &rings) {
  fill_shape([&] {
    for (const d_ring &r : rings) {
      for (size_t k = 0; k + 1 < r.size(); k += 2) {
        double dx, dy;
        to_device(r[k], r[k + 1], dx, dy);
        if (k == 0) path_move(dx, dy);
        else path_line(dx, dy);
        g_update_bounds(r[k], r[k + 1]);
      }
      path_close();
    }
  });
}

void op_circle_fill(double r) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  fill_shape([&] { add_pieces(g_arc_pieces(r, 0, 360, cx, cy, false)); });
}

void op_set_color(colortyp c) {
  if (c != cd.color) stroke_pending();
  cd.color = c;
}
void op_set_fill(colortyp c) { cd.fill = c; }
void op_set_alpha(double a) {
  if (a != cd.alpha) stroke_pending();
  cd.alpha = a;
}

void op_beginclip() {
  if (!cd.cr) return;
  stroke_pending();
  cairo_save(cd.cr);
  cd.levels.push_back({LevelKind::clip, nullptr});
}

void op_endclip() {
  if (!cd.cr) return;
  stroke_pending();
  // An END CLIP without its BEGIN clips nothing away; one that would end a
  // box's content early waits for the page's end.
  if (cd.levels.empty() || cd.levels.back().kind != LevelKind::clip) return;
  // The saved state holds only the clip (pens are set before each stroke;
  // cairo keeps the path out of its saved state).
  close_level();
}

// A box's content is drawn into a group of its own (cairo keeps the path
// out of it), taken out when the fill comes, and painted over the fill.
void op_group(int step) {
  if (!cd.cr) return;
  stroke_pending();
  if (step == d_group_begin) {
    cairo_push_group(cd.cr);
    cd.levels.push_back({LevelKind::content, nullptr});
    return;
  }
  // Clips opened inside the box and left open end with it.
  while (!cd.levels.empty() && cd.levels.back().kind == LevelKind::clip) close_level();
  if (cd.levels.empty()) return;
  Level &l = cd.levels.back();
  if (step == d_group_under && l.kind == LevelKind::content) {
    l.content = cairo_pop_group(cd.cr);
    l.kind = LevelKind::under;
  } else if (step == d_group_end) {
    close_level();
  }
}

// Every font is drawn from its own glyphs; the plotter's single-stroke
// substitute is for the plotter only.
void op_char(int font, int code) { link_draw_glyph(font < 1 ? 1 : font, code); }

// ---- EPS pictures ----

// The matrix from EPS points (y up) to device units, for a picture whose box
// corner (llx, lly) sits on the current point, scaled by k cm per point.
cairo_matrix_t eps_to_device(const double box[4], double k) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  auto map = [&](double ex, double ey, double &dx, double &dy) {
    to_device(cx + (ex - box[0]) * k, cy + (ey - box[1]) * k, dx, dy);
  };
  double ox, oy, ax, ay, bx, by;
  map(0, 0, ox, oy);
  map(1, 0, ax, ay);
  map(0, 1, bx, by);
  cairo_matrix_t m;
  cairo_matrix_init(&m, ax - ox, ay - oy, bx - ox, by - oy, ox, oy);
  return m;
}

// Puts cr's user space on the picture: one unit a point, the origin at the
// box's top left corner, y running down. False for a box of no size.
bool enter_picture(const double box[4], double k) {
  cairo_matrix_t m = eps_to_device(box, k);
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
  cairo_save(cd.cr);
  cairo_transform(cd.cr, &m);
  cairo_translate(cd.cr, box[0], box[3]);
  cairo_scale(cd.cr, 1, -1);
  return true;
}

std::string read_file(const char *file) {
  std::string data;
  FILE *f = std::fopen(resolve_input(file).c_str(), "rb");
  if (!f) return data;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.append(buf, n);
  std::fclose(f);
  return data;
}

void free_string(void *p) { delete static_cast<std::string *>(p); }

// PostScript output carries the file itself: cairo embeds it as an EPS
// form, so it stays vector and prints exactly as its author made it.
bool embed_eps(const zat_eps_set &gs, const char *file, const double box[4], double k) {
  // cairo reads the box as whole numbers: one beyond them is no box it can place.
  for (int i = 0; i < 4; i++)
    if (!(std::fabs(box[i]) < 2147483647.0)) return false;
  if (!gs.runs(file)) return false;
  auto *data = new std::string(read_file(file));
  if (data->empty()) {
    delete data;
    return false;
  }
  // The image only carries the file: one pixel, stretched over the box, so
  // a box of any size costs no memory (cairo maps the file's box onto the
  // image's).
  double bw = box[2] - box[0], bh = box[3] - box[1];
  cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_EPS, reinterpret_cast<const unsigned char *>(data->data()),
                              data->size(), free_string, data);
  char text[160];
  std::snprintf(text, sizeof text, "bbox=[%g %g %g %g]", box[0], box[1], box[2], box[3]);
  auto *params = new std::string(text);
  cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_EPS_PARAMS,
                              reinterpret_cast<const unsigned char *>(params->data()), params->size(), free_string,
                              params);
  bool ok = enter_picture(box, k);
  if (ok) {
    cairo_scale(cd.cr, bw, bh);
    cairo_set_source_surface(cd.cr, image, 0, 0);
    mark();
    cairo_paint(cd.cr);
    cairo_restore(cd.cr);
  }
  cairo_surface_destroy(image);
  return ok;
}

// PDF, SVG and PNG get the picture drawn from Ghostscript's PDF of it (vector);
// should that fail, Ghostscript's rendering at the PNG's own resolution, or
// at 300 dpi in the vector formats.
bool draw_eps(const zat_eps_set &gs, const char *file, const double box[4], double k) {
  double bw = box[2] - box[0], bh = box[3] - box[1];
  if (!enter_picture(box, k)) return false;
  bool ok = gs.vector(cd.cr, file, bw, bh);
  if (!ok) {
    double dpi = cd.format == png ? picture_dpi() : eps_render_dpi;
    double s = std::min(k * dpi / 2.54, eps_pixels_max / std::max(bw, bh)); // pixels per point
    ok = gs.raster(cd.cr, file, bw, bh, s);
  }
  cairo_restore(cd.cr);
  return ok;
}

void op_postscript(const char *file, double width, double height) {
  if (!cd.cr) return;
  double box[4];
  if (!g_eps_box(file, box)) return;
  stroke_pending();
  (void)height; // the picture keeps its proportions: its width sets the scale
  double k = width / (box[2] - box[0]);
  if (!(k > 0 && std::isfinite(k))) return; // a box of no width (or none at all) holds no picture
  const zat_eps_set *gs = epsload_drawing(cd.eps_refused);
  cd.eps_refused = !gs;
  if (!gs) return; // said on stderr; the rest of the picture is drawn
  bool ok = cd.format == ps || cd.format == eps ? embed_eps(*gs, file, box, k) : draw_eps(*gs, file, box, k);
  if (!ok) msg_printf("Invalid EPS file\n");
}

// The image as one picture of its own pixels, whatever the format: a map of
// a million cells is a million pixels in the file, not a million boxes.
void op_image(double x1, double y1, double x2, double y2, const d_image &img, int smooth) {
  if (!cd.cr || img.width <= 0 || img.height <= 0) return;
  stroke_pending();
  bool opaque = std::all_of(img.pixels.begin(), img.pixels.end(), [](d_rgba p) { return p.a == 255; });
  cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  // cairo keeps colours multiplied by their opacity: pixels wholly opaque or
  // wholly clear (and then black) are already so, and on a little-endian
  // machine they are cairo's pixels byte for byte, drawn where they lie.
  bool as_is = std::endian::native == std::endian::little &&
               cairo_format_stride_for_width(format, int(img.width)) == int(img.width) * 4 &&
               std::all_of(img.pixels.begin(), img.pixels.end(), [](d_rgba p) {
                 return p.a == 255 || (p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0);
               });
  cairo_surface_t *pic =
      as_is ? cairo_image_surface_create_for_data(
                  const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>(img.pixels.data())), format,
                  int(img.width), int(img.height), int(img.width) * 4)
            : cairo_image_surface_create(format, int(img.width), int(img.height));
  if (cairo_surface_status(pic) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pic);
    msg_printf("Image of %ld x %ld cells too large to draw \n", img.width, img.height);
    return;
  }
  if (!as_is) {
    cairo_surface_flush(pic);
    unsigned char *data = cairo_image_surface_get_data(pic);
    int stride = cairo_image_surface_get_stride(pic);
    for (long j = 0; j < img.height; j++) {
      auto *row = reinterpret_cast<uint32_t *>(data + size_t(j) * size_t(stride));
      const d_rgba *from = img.pixels.data() + size_t(j) * size_t(img.width);
      for (long i = 0; i < img.width; i++) {
        d_rgba p = from[i];
        auto pre = [&](uint8_t c) { return uint32_t((c * p.a + 127) / 255); };
        row[i] = uint32_t(p.a) << 24 | pre(p.r) << 16 | pre(p.g) << 8 | pre(p.b);
      }
    }
    cairo_surface_mark_dirty(pic);
  }
  // The pixels' corners on the page: top left, top right, bottom left.
  double ax, ay, bx, by, cx, cy;
  to_device(x1, y2, ax, ay);
  to_device(x2, y2, bx, by);
  to_device(x1, y1, cx, cy);
  cairo_matrix_t m;
  cairo_matrix_init(&m, (bx - ax) / double(img.width), (by - ay) / double(img.width), (cx - ax) / double(img.height),
                    (cy - ay) / double(img.height), ax, ay);
  cairo_pattern_t *pat = cairo_pattern_create_for_surface(pic);
  cairo_surface_destroy(pic);
  if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) {
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_filter(pat, smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    // A path being built (path mode) is kept round the picture.
    cairo_path_t *path = cairo_copy_path(cd.cr);
    cairo_save(cd.cr);
    cairo_new_path(cd.cr);
    cairo_move_to(cd.cr, ax, ay);
    cairo_line_to(cd.cr, bx, by);
    cairo_line_to(cd.cr, bx + cx - ax, by + cy - ay);
    cairo_line_to(cd.cr, cx, cy);
    cairo_close_path(cd.cr);
    cairo_set_source(cd.cr, pat);
    mark();
    cairo_fill(cd.cr);
    cairo_restore(cd.cr);
    cairo_new_path(cd.cr);
    cairo_append_path(cd.cr, path);
    cairo_path_destroy(path);
  }
  cairo_pattern_destroy(pat);
}

template <Format F>
constexpr zat_device cairo_table = {
    .raw_output = op_text, // EPS files arrive whole, through postscript
    .dfont = op_text,
    .message = op_message,
    .comment = op_text,
    .get_type = op_get_type<F>,
    .set_path = op_set_path,
    .newpath = op_newpath,
    .open = op_open<F>,
    .exit_close = finish,
    .close = op_close,
    .set_line_cap = op_set_line_cap,
    .set_line_join = op_set_line_join,
    .set_line_width = op_set_line_width,
    .set_dash_len = op_set_dash_len,
    .set_line_style = op_set_line_style,
    .fill = op_fill,
    .stroke = op_stroke,
    .clip = op_clip,
    .set_matrix = op_matrix,
    .move = op_move,
    .reverse = op_none, // the fill rule is non-zero winding; a reversed path fills the same
    .closepath = op_closepath,
    .line = op_line,
    .clear = op_none,
    .flush = op_flush,
    .arcto = g_flat_arcto, // a line, a curve and a line through the core, drawn as they come
    .arc = g_flat_arc,     // Bézier pieces through the core, drawn as curves
    .narc = g_flat_narc,   // clockwise, as it is meant
    .box_fill = op_box_fill,
    .box_stroke = op_box_stroke,
    .circle_stroke = g_flat_circle,
    .circle_fill = op_circle_fill,
    .bezier = op_bezier,
    .set_color = op_set_color,
    .set_fill = op_set_fill,
    .set_alpha = op_set_alpha,
    .group = op_group,
    .beginclip = op_beginclip,
    .endclip = op_endclip,
    .draw_char = op_char,
    .postscript = op_postscript,
    .area_fill = op_area_fill,
    .image = op_image,
};
constexpr const zat_device *tables[] = {&cairo_table<pdf>, &cairo_table<svg>, &cairo_table<png>,
                                        &cairo_table<eps>, &cairo_table<ps>};
static_assert(std::size(tables) == cairodev_formats.size());

} // namespace

const zat_device *cairodev_device(std::string_view format) {
  for (size_t i = 0; i < cairodev_formats.size(); i++) {
    if (cairodev_formats[i] == format) return tables[i];
  }
  return nullptr;
}

void cairodev_reset() {
  finish();
  cd = Cairo{};
}
