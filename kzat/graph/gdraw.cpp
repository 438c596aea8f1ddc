#include "kzat/graph/gdraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/graph/axis.h"
#include "kzat/graph/bars.h"
#include "kzat/graph/colormap.h"
#include "kzat/graph/gcontour.h"
#include "kzat/graph/gstate.h"
#include "kzat/graph/hist.h"
#include "kzat/graph/key.h"
#include "kzat/graph/thin.h"
#include "kzat/graphics/curves.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "kzat/graphics/markdraw.h"
#include "kzat/smooth/smooth.h"

namespace {

constexpr int smooth_min = 3;     // smoothing needs more points than this
constexpr int smooth_max = 190;   // and fewer than this

struct Draw {
  graph_window_rec win{};          // the most recent graph's box and range
  const graph_area_rec *frame = nullptr; // the box a caller gives the graph, or none
  double save[4] = {};             // graph range saved while a set uses its own
  double lastx = 1e10, lasty = 1e10; // end of the last segment, data units
  colortyp colour0 = g_black;      // the colour current when the graph began: the sets' without one
  double alpha0 = 1;               // the opacity then
};
Draw dr;

void mark(const char *step) {
  if (zat_debug & debug_graph)
    msg_printf("graph module %s done line %d \n", step, graph_get().lines_drawn);
}

// The fraction of v along min..max, logarithmic or linear.
double fraction(double v, double min, double max, bool log) {
  // The result is not clamped, so values outside the range land outside 0..1. Callers need min and
  // max to differ, and both to be positive when log is set: v = 10 in 1..100 gives 0.5.
  if (log) return (std::log10(v) - std::log10(min)) / (std::log10(max) - std::log10(min));
  return (v - min) / (max - min);
}

// The edges count as inside. A NaN coordinate fails the comparisons and so counts as outside.
bool inside(const graph_state &g, double x, double y) {
  return x >= g.gxmin && x <= g.gxmax && y >= g.gymin && y <= g.gymax;
}

void segment(double x1, double y1, double x2, double y2) {
  graph_state &g = graph_get();
  if (!inside(g, x1, y1) || !inside(g, x2, y2)) {
    // Both ends may lie outside while the middle crosses the box, so the clipper decides. It moves
    // the ends in place, and a true result drops the segment.
    if (clip_segment(&x1, &y1, &x2, &y2, g.gxmin, g.gymin, g.gxmax, g.gymax)) return;
  }
  // A segment that starts where the last one stopped needs no move, which keeps a polyline
  // connected. After a clipped exit the stored end is the crossing point, so re-entry elsewhere
  // begins with a move.
  if (dr.lastx != x1 || dr.lasty != y1) g_move(map_x(x1), map_y(y1));
  g_line(map_x(x2), map_y(y2));
  dr.lastx = x2;
  dr.lasty = y2;
}

// A logarithmic range needs positive ends; the axis is drawn the same way.
void log_range(double &min, double &max) {
  // The order matters, because the last test relies on the corrected min: -5..0.5 becomes 1..0.5
  // and then 1..10, while -5..50 becomes 1..50.
  if (min <= 0) min = 1;
  if (max <= 0) max = 10;
  if (max <= min) max = min * 10;
}

void choose_range(graph_state &g) {
  g.gxmin = g.dxmin;
  g.gxmax = g.dxmax;
  g.gymin = g.dymin;
  g.gymax = g.dymax;
  // Grids fill the axes box edge to edge: alone they give the range as it
  // is; beside data sets the range holds both and is rounded as for data.
  double x1, x2, y1, y2;
  bool grids = gcontour_extent(x1, x2, y1, y2);
  bool data = g.dxmin <= g.dxmax && g.dymin <= g.dymax;
  if (grids) {
    g.gxmin = std::min(g.gxmin, x1);
    g.gxmax = std::max(g.gxmax, x2);
    g.gymin = std::min(g.gymin, y1);
    g.gymax = std::max(g.gymax, y2);
  }
  if (colormap_extent(x1, x2, y1, y2)) {
    grids = true;
    g.gxmin = std::min(g.gxmin, x1);
    g.gxmax = std::max(g.gxmax, x2);
    g.gymin = std::min(g.gymin, y1);
    g.gymax = std::max(g.gymax, y2);
  }
  // A time axis shows the data's own span: its ticks fall on calendar
  // units, not on round numbers of seconds.
  if (!g.axes[1].log && !g.axes[1].time && (data || !grids)) nice_range(g.gxmin, g.gxmax);
  if (!g.axes[2].log && !g.axes[2].time && (data || !grids)) nice_range(g.gymin, g.gymax);
  // Counts stand on 0: a histogram's axis starts there, not a step below.
  if (!g.hists.empty() && g.dymin == 0 && g.gymin < 0) g.gymin = 0;
  auto settle = [&](int a, int a2, double &lo, double &hi) {
    if (g.axes[a].min_given) lo = g.axes[a].min;
    g.axes[a].min = lo;
    if (!g.axes[a2].min_given) g.axes[a2].min = lo;
    if (g.axes[a].max_given) hi = g.axes[a].max;
    g.axes[a].max = hi;
    if (!g.axes[a2].max_given) g.axes[a2].max = hi;
  };
  settle(1, 3, g.gxmin, g.gxmax);
  settle(2, 4, g.gymin, g.gymax);
  if (!(g.gxmin < g.gxmax && g.gymin < g.gymax)) {
    msg_printf("Warning no data (or no spread) and no min,max so making up range\n");
    g.gxmin = g.gymin = 0;
    g.gxmax = g.gymax = 10;
    for (int a = 1; a <= 4; a++) {
      g.axes[a].min = 0;
      g.axes[a].max = 10;
    }
  }
  if (g.axes[1].log) log_range(g.gxmin, g.gxmax);
  if (g.axes[2].log) log_range(g.gymin, g.gymax);
}

// Draws the polyline through n points inside the graph range, thinned to the
// device's columns (graph_thin), then, where the device asks for it, left
// without the points it runs straight through (graph_straighten).
void thin_run(const double *x, const double *y, size_t n) {
  double per_cm = g_get_thin(), straight = g_get_thin_straight();
  auto device = [&](size_t i) {
    double px, py;
    g_dev(map_x(x[i]), map_y(y[i]), &px, &py);
    return thin_xy{px * per_cm, py * per_cm};
  };
  auto at = [&](size_t i) {
    thin_xy p = device(i);
    double column = p.x;
    if (!(column == column)) column = 0; // a point nowhere (NaN) is a column like any other
    return thin_point{static_cast<long>(std::floor(std::clamp(column, -1e15, 1e15))), p.y};
  };
  bool first = true;
  size_t prev = 0;
  auto draw = [&](size_t i) {
    if (!first) segment(x[prev], y[prev], x[i], y[i]);
    first = false;
    prev = i;
  };
  if (straight <= 0) {
    graph_thin(n, at, draw);
    return;
  }
  std::vector<size_t> kept;
  graph_thin(n, at, [&](size_t i) { kept.push_back(i); });
  // The stroke the joins belong to: a width of 0 is drawn 0.02 cm wide (the
  // finest pen), mitres have the picture devices' limit of 10.
  thin_join join{std::max(g_get_line_width(), 0.02) / 2 * per_cm, g_get_line_join() == 0 ? 10.0 : 0.0};
  graph_straighten(kept.size(), [&](size_t k) { return device(kept[k]); }, [&](size_t k) { draw(kept[k]); },
                   straight, join);
}

bool smoothed(const dataset_rec *d) { return d->smooth && d->np() > smooth_min && d->np() < smooth_max; }

// A step line: each value held across its bin, the bins meeting halfway
// between neighbouring points (the end bins as wide as their neighbours'
// halves), the steps joined by upright lines; a missing point breaks it.
void step_line(const dataset_rec *d) {
  size_t np = d->x.size();
  auto edge = [&](size_t k) { // the left edge of bin k, k = np for the right end
    if (np == 1) return d->x[0] + (k == 0 ? -0.5 : 0.5);
    if (k == 0) return d->x[0] - (d->x[1] - d->x[0]) / 2;
    if (k == np) return d->x[np - 1] + (d->x[np - 1] - d->x[np - 2]) / 2;
    return (d->x[k - 1] + d->x[k]) / 2;
  };
  for (size_t k = 0; k < np; k++) {
    if (d->miss[k]) continue;
    double left = edge(k), right = edge(k + 1);
    if (k > 0 && !d->miss[k - 1]) segment(left, d->y[k - 1], left, d->y[k]);
    segment(left, d->y[k], right, d->y[k]);
  }
}

void draw_curves(graph_state &g) {
  g_gsave();
  std::string style = g_get_line_style();
  double width = g_get_line_width();
  for (int n = 1; n <= g.ndata; n++) {
    dataset_rec *d = g.ds[n].get();
    if (!d) continue;
    dr.lastx = dr.lasty = 1e10;
    if (!d->has_xy && d->bigfile.empty()) continue;
    if (d->line != 1 && d->lstyle.empty()) continue;
    MarkAt at(d->options_line);
    bool stream = !d->bigfile.empty() && bigfile_open(d->bigfile);
    if (!d->bigfile.empty() && !stream) continue;
    g_set_line_style(style.c_str());
    g_set_line_width(width);
    // No LSTYLE is the solid line, whatever style the script drew with.
    g_set_line_style(d->lstyle.c_str());
    gdraw_pen(n);
    g_set_line_width(d->lwidth);
    gdraw_own_range(d);
    g.lines_drawn = 1;
    if (stream) {
      // pm: no present point before this one to join to.
      double x, y, px = 0, py = 0;
      int m, pm = 1;
      while (bigfile_next(x, y, m)) {
        if (m) {
          if (!d->nomiss) pm = 1;
          continue;
        }
        if (!pm) segment(px, py, x, y);
        px = x;
        py = y;
        pm = 0;
      }
      bigfile_close();
    } else if (d->steps) {
      step_line(d);
    } else if (!smoothed(d)) {
      // Straight from the data set: a copy would double the memory of a large one.
      size_t np = d->x.size();
      auto miss = [&](size_t k) { return d->miss[k] != 0; };
      // Only a solid curve is thinned: a dash pattern runs along the whole length.
      bool thin = g_get_thin() > 0 && d->lstyle.empty();
      for (size_t a = 0; a + 1 < np;) {
        if (thin && !miss(a) && inside(g, d->x[a], d->y[a])) {
          // A run of present points inside the range needs no clipping: thin it.
          size_t e = a;
          while (e + 1 < np && !miss(e + 1) && inside(g, d->x[e + 1], d->y[e + 1])) e++;
          if (e > a) {
            thin_run(d->x.data() + a, d->y.data() + a, e - a + 1);
            a = e;
            continue;
          }
        }
        if (!miss(a) && !miss(a + 1)) segment(d->x[a], d->y[a], d->x[a + 1], d->y[a + 1]);
        a++;
      }
    } else {
      graph_points p = graph_points_of(n, d);
      for (int k = 0; k + 1 < p.np(); k++) {
        size_t a = static_cast<size_t>(k), b = a + 1;
        if (p.miss[a] || p.miss[b]) continue;
        segment(p.x[a], p.y[a], p.x[b], p.y[b]);
      }
    }
    gdraw_range_restore();
  }
  g_grestore();
}

void one_marker(const graph_state &g, int marker, double size, double x, double y, double value) {
  // A marker is kept or dropped whole by its centre; one near the edge may reach past the box.
  if (!inside(g, x, y)) return;
  g_move(map_x(x), map_y(y));
  g_marker(marker, size, value);
}

void draw_markers(graph_state &g) {
  g_gsave();
  double width = g_get_line_width();
  for (int n = 1; n <= g.ndata; n++) {
    dataset_rec *d = g.ds[n].get();
    if (!d || !d->marker) continue;
    MarkAt at(d->options_line);
    bool stream = !d->bigfile.empty() && bigfile_open(d->bigfile);
    if (!d->bigfile.empty() && !stream) continue;
    g_set_line_width(width);
    gdraw_pen(n);
    g_set_line_width(d->lwidth);
    gdraw_own_range(d);
    g.lines_drawn = 1;
    double size = d->msize != 0 ? d->msize : g.hei * 0.6;
    if (d->mscale != 0) size *= d->mscale;
    if (stream) {
      double x, y;
      int m;
      while (bigfile_next(x, y, m))
        if (!m) one_marker(g, d->marker, size, x, y, 1);
      bigfile_close();
    } else {
      const dataset_rec *md = d->mdata ? dataset_get(d->mdata) : nullptr;
      if (d->mdata && (!md || !md->has_xy))
        msg_printf("No data in marker data set d%d, data value 1 used \n", d->mdata);
      for (int k = 0; k < d->np(); k++) {
        size_t i = static_cast<size_t>(k);
        if (d->miss[i]) continue;
        // A marker data set with fewer points gives 1 for the rest.
        double value = md && md->has_xy && k < md->np() ? md->y[i] : 1;
        one_marker(g, d->marker, size, d->x[i], d->y[i], value);
      }
    }
    gdraw_range_restore();
  }
  g_grestore();
}

// The arrays of every set, the bars, the fills and the value buffer.
void free_arrays(graph_state &g) {
  for (auto &d : g.ds) {
    if (!d) continue;
    d->x = {};
    d->y = {};
    d->miss = {};
    d->has_xy = false;
  }
  g.bars.clear();
  g.fills.clear();
  g.values = {};
  g.vmiss = {};
}

// Gives every axis its base and length, and leaves out what the frame asks.
void set_axes(graph_state &g, const graph_area_rec *f) {
  for (int a = 1; a <= 4; a++) {
    if (g.axes[a].base == 0) g.axes[a].base = g.hei;
    g.axes[a].length = (a == 1 || a == 3) ? g.xlength : g.ylength;
    if (f && f->omit_labels[a]) g.axes[a].off[axis_off_labels] = 1;
    if (f && f->omit_title[a]) g.axes[a].title_off = 1;
  }
}

// The origin of axis a: the corner of the axes box it starts from.
void axis_origin(const graph_state &g, int a, double &x, double &y) {
  x = a == 4 ? g.box_x + g.xlength : g.box_x;
  y = a == 3 ? g.box_y + g.ylength : g.box_y;
}

// Draws the four axes; false when an abort was asked for.
bool draw_axes(graph_state &g) {
  set_axes(g, dr.frame);
  for (int a = 1; a <= 4; a++) {
    double x, y;
    axis_origin(g, a, x, y);
    g_move(x, y);
    axis_draw(g.axes[a]);
    if (abort_requested()) return false;
  }
  return true;
}

// The axes box of the frame, or the one SIZE, HSCALE and VSCALE make.
void place_box(graph_state &g) {
  const graph_area_rec *f = dr.frame;
  if (!f) {
    graph_box();
    return;
  }
  g.box_x = f->box_x;
  g.box_y = f->box_y;
  g.xlength = f->xlength;
  g.ylength = f->ylength;
  g.hei = f->hei;
}

// Grid lines are ticks across the whole box.
void grid_ticks(graph_state &g) {
  for (int a = 1; a <= 4; a++) {
    if (!g.grid[a]) continue;
    g.axes[a].ticks_length = (a == 1 || a == 3) ? g.ylength : g.xlength;
    g.axes[a].subticks_length = 1e-7;
  }
}

} // namespace

// The reference is to the shared record, which the next graph_draw overwrites.
const graph_window_rec &graph_window() { return dr.win; }

double map_x(double x) {
  const graph_state &g = graph_get();
  return g.box_x + g.xlength * fraction(x, g.gxmin, g.gxmax, g.axes[1].log != 0);
}

double map_y(double y) {
  const graph_state &g = graph_get();
  return g.box_y + g.ylength * fraction(y, g.gymin, g.gymax, g.axes[2].log != 0);
}

// Unlike map_x this reads the stored window, so it keeps working after the graph and ignores any
// set's own range.
double graph_xg(double x) {
  const graph_window_rec &w = dr.win;
  // Before any graph (or with an empty range) a value maps to the left edge.
  if (w.gxmax == w.gxmin) return w.left;
  if (w.xlog && (x <= 0 || w.gxmin <= 0)) return w.left;
  return w.left + (w.right - w.left) * fraction(x, w.gxmin, w.gxmax, w.xlog != 0);
}

double graph_yg(double y) {
  const graph_window_rec &w = dr.win;
  if (w.gymax == w.gymin) return w.bottom;
  if (w.ylog && (y <= 0 || w.gymin <= 0)) return w.bottom;
  return w.bottom + (w.top - w.bottom) * fraction(y, w.gymin, w.gymax, w.ylog != 0);
}

// Widens the range outward to a step of 1, 2, 5 or 10 times a power of ten. For 3..47 a tenth of
// the spread is 4.4, the step is 5 and the result is 0..50. An end already on a step moves one
// step further, so 0..50 becomes -5..55.
void nice_range(double &min, double &max) {
  if (max < min) {
    max = 100;
    min = 10;
    return;
  }
  double r = max - min;
  // A zero spread has no logarithm to take. It is left alone, and choose_range makes up a range
  // unless given limits open it.
  if (r == 0) return;
  double c = r / 10;
  double e = std::floor(std::log10(c));
  double m = c / std::pow(10.0, e);
  double f = m > 5 ? 10 : m > 2 ? 5 : m > 1 ? 2 : 1;
  double s = std::pow(10.0, e) * f;
  if (std::floor(min / s) * s == min) min -= s;
  else min = std::floor(min / s) * s;
  if (std::floor(max / s) * s == max) max += s;
  else max = (std::floor(max / s) + 1) * s;
}

void compact_dataset(int n) {
  dataset_rec *d = dataset_get(n);
  if (!d) return;
  size_t keep = 0;
  for (size_t k = 0; k < d->x.size(); k++) {
    if (d->miss[k]) continue;
    d->x[keep] = d->x[k];
    d->y[keep] = d->y[k];
    d->miss[keep] = 0;
    keep++;
  }
  d->x.resize(keep);
  d->y.resize(keep);
  d->miss.resize(keep);
}

void gdraw_own_range(const dataset_rec *d) {
  graph_state &g = graph_get();
  // There is one save slot, so calls must not nest and each needs gdraw_range_restore before the
  // next set. The x and y ranges are replaced independently.
  dr.save[0] = g.gxmin;
  dr.save[1] = g.gxmax;
  dr.save[2] = g.gymin;
  dr.save[3] = g.gymax;
  if (d->xmax > d->xmin) {
    g.gxmin = d->xmin;
    g.gxmax = d->xmax;
  }
  if (d->ymax > d->ymin) {
    g.gymin = d->ymin;
    g.gymax = d->ymax;
  }
}

void gdraw_range_restore() {
  graph_state &g = graph_get();
  g.gxmin = dr.save[0];
  g.gxmax = dr.save[1];
  g.gymin = dr.save[2];
  g.gymax = dr.save[3];
}

void graph_draw() {
  graph_lets();
  graph_choose_range();
  graph_render();
}

void graph_lets() {
  graph_state &g = graph_get();
  g.lines_drawn = 0;
  if (g.xsize * g.ysize == 0) g_get_usersize(&g.xsize, &g.ysize);
  mark("begin");
  // A LET line may add LET lines to nothing: the list is fixed here.
  for (size_t i = 0; i < g.lets.size(); i++) {
    MsgAt at(g.lets[i].line);
    let_run(g.lets[i].text);
  }
  hist_settle_range();
  colormap_prepare();
}

void graph_choose_range() { choose_range(graph_get()); }

void graph_use_area(const graph_area_rec *f) { dr.frame = f; }

const graph_area_rec *graph_area_in_use() { return dr.frame; }

graph_margins graph_measure() {
  graph_state &g = graph_get();
  // Measuring places the box and settles the axes as drawing will; both are
  // put back, so that drawing starts from the settings of the block.
  axis_rec axes[5];
  for (int a = 1; a <= 4; a++) axes[a] = g.axes[a];
  const double box[5] = {g.box_x, g.box_y, g.xlength, g.ylength, g.hei};
  place_box(g);
  grid_ticks(g);
  set_axes(g, dr.frame);
  graph_margins m{0, 0, 0, 0};
  for (int a = 1; a <= 4; a++) {
    double x, y;
    axis_origin(g, a, x, y);
    axis_ink k = axis_measure(g.axes[a], x, y);
    if (k.xmin > k.xmax) continue;
    m.left = std::max(m.left, g.box_x - k.xmin);
    m.right = std::max(m.right, k.xmax - g.box_x - g.xlength);
    m.bottom = std::max(m.bottom, g.box_y - k.ymin);
    m.top = std::max(m.top, k.ymax - g.box_y - g.ylength);
  }
  for (int a = 1; a <= 4; a++) g.axes[a] = std::move(axes[a]);
  g.box_x = box[0];
  g.box_y = box[1];
  g.xlength = box[2];
  g.ylength = box[3];
  g.hei = box[4];
  return m;
}

void graph_render() {
  graph_state &g = graph_get();
  const graph_area_rec *f = dr.frame;
  dr.colour0 = g_get_color();
  dr.alpha0 = g_get_alpha();
  double cx, cy;
  g_get_xy(&cx, &cy);
  g_gsave();
  place_box(g);
  mark("step1 ");
  grid_ticks(g);
  if (!f && g.xlength < g.ylength) g.hei = g.xlength / 23;
  g_set_hei(g.hei);
  // The area: the page-sized one at the current point, or the frame's.
  double ax = f ? f->x : cx, ay = f ? f->y : cy, aw = f ? f->w : g.xsize, ah = f ? f->h : g.ysize;
  if (f && f->fill != 0 && (f->fill >> 24) != 0xFF) { // CLEAR: no background
    colortyp fill = g_get_fill();
    g_set_fill(f->fill);
    g_box_fill(ax, ay, ax + aw, ay + ah);
    g_set_fill(fill);
  }
  if (!g.nobox && (!f || f->border)) {
    // The border of a graph as large as the page lies on its edge: in a
    // picture it is drawn wholly on the page, not cut in half.
    double x1 = ax, y1 = ay, x2 = ax + aw, y2 = ay + ah;
    g_inside_page(x1, y1, x2, y2);
    g_move(x1, y1);
    g_line(x2, y1);
    g_line(x2, y2);
    g_line(x1, y2);
    g_line(x1, y1);
  }
  dr.win = {g.box_x, g.box_x + g.xlength, g.box_y, g.box_y + g.ylength,
            g.gxmin, g.gxmax, g.gymin, g.gymax, g.axes[1].log, g.axes[2].log};
  for (int n = 1; n <= g.ndata; n++)
    if (g.ds[n] && g.ds[n]->nomiss && g.ds[n]->np() > 0) compact_dataset(n);
  colormap_draw(); // under everything else
  gcontour_draw_bands();
  fills_draw();
  g_move(cx, cy);
  mark("step2 ");
  bars_draw();
  mark("step3 ");
  g_move(cx, cy);
  gcontour_draw_lines();
  g_move(cx, cy);
  draw_curves(g);
  mark("step4 ");
  g_move(cx, cy);
  errbars_draw();
  g_move(cx, cy);
  mark("step5 ");
  draw_markers(g);
  bool aborted = abort_requested() != 0;
  if (!aborted) {
    g_move(cx, cy);
    mark("step56");
    if (!g.lines_drawn) {
      msg_printf("You must specify in a DN command weather to draw LINES, or MARKERS\n");
      msg_printf("e.g.   D3 LINE    or    D2 MARKER TRIANGLE\n");
    }
  }
  free_arrays(g);
  if (!aborted && draw_axes(g)) {
    colormap_bars();
    gcontour_bars();
    if (g.key_pos.empty()) g.key_pos = "TR";
    if (g.key_hei == 0) g.key_hei = g.hei;
    g_move(cx, cy);
    key_draw(g.key_offx, g.key_offy, g.key_pos.c_str(), g.key_hei, g.key_nobox);
  }
  g_move(cx, cy);
  graph_free_data();
  g_grestore();
}

void gdraw_pen(int n) {
  colortyp c = graph_set_color(n);
  const dataset_rec *d = dataset_get(n);
  // A set's own colour is set as it always was; the graph's only where the
  // set before changed it, so that the plotter selects no pen it holds.
  if (c != 0) g_set_color(c);
  else if (g_get_color() != dr.colour0) g_set_color(dr.colour0);
  g_set_alpha(dr.alpha0 * (d ? d->alpha : 1));
}

graph_points graph_points_of(int n, dataset_rec *d) {
  const bool smooth = smoothed(d);
  if (smooth) compact_dataset(n);
  graph_points p{d->x, d->y, d->miss};
  if (smooth) smooth_data(p.x, p.y, p.miss, d->smooth_kind);
  return p;
}
