// Bars, fills and error bars (see bars.h).
#include "kzat/graph/bars.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kzat/base/msg.h"
#include "kzat/graph/gdraw.h"
#include "kzat/graph/gstate.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"

namespace {

bool missing(const graph_points &p, int k) { return p.miss[k] != 0; }

// ---- fills ----

// One piece of a fill's outline, in data units.
struct segment {
  double x1, y1, x2, y2; // from (x1, y1) to (x2, y2)
};

// The outline of fill f from the points of da (and db), in the order the
// pieces join up; a piece that does not start where the last one ended begins
// a new closed part.
void fill_outline(const fill_rec &f, const dataset_rec &da, const graph_points &a,
                  const graph_points *b, double level, std::vector<segment> &out) {
  const double x0 = a.x[0], y0 = a.y[0];
  const int last = a.np() - 1;
  auto add = [&](double x1, double y1, double x2, double y2) { out.push_back({x1, y1, x2, y2}); };
  switch (f.kind) {
  case fill_below:
  case fill_above:
    add(x0, level, x0, y0);
    for (int k = 0; k < last; k++) add(a.x[k], a.y[k], a.x[k + 1], a.y[k + 1]);
    add(a.x[last], a.y[last], a.x[last], level);
    add(a.x[last], level, da.x[0], level);
    break;
  case fill_between: {
    for (int k = 0; k < last; k++) add(a.x[k], a.y[k], a.x[k + 1], a.y[k + 1]);
    const int blast = b->np() - 1;
    add(a.x[last], a.y[last], b->x[blast], b->y[blast]);
    for (int k = blast; k >= 1; k--) add(b->x[k], b->y[k], b->x[k - 1], b->y[k - 1]);
    add(b->x[0], b->y[0], x0, y0);
    break;
  }
  case fill_polygon:
    for (int k = 0; k < last; k++)
      if (!missing(a, k) && !missing(a, k + 1)) add(a.x[k], a.y[k], a.x[k + 1], a.y[k + 1]);
    add(a.x[last], a.y[last], x0, y0);
    break;
  }
}

void fill_path(colortyp color, const std::vector<segment> &segs) {
  g_set_fill(color);
  g_newpath();
  if (!segs.empty()) {
    g_move(map_x(segs[0].x1), map_y(segs[0].y1));
    for (size_t i = 0; i < segs.size(); i++) {
      const segment &s = segs[i];
      if (i > 0 && (s.x1 != segs[i - 1].x2 || s.y1 != segs[i - 1].y2)) {
        g_closepath();
        g_move(map_x(s.x1), map_y(s.y1));
      }
      g_line(map_x(s.x2), map_y(s.y2));
    }
    g_closepath();
  }
  g_fill();
}

// The element is over: path mode and clipping go back to how they were.
void fill_end() {
  g_set_path(0);
  g_endclip();
}

// ---- bars ----

// One bar, cut at the graph range. A bar that has no width left after the cut
// (it lies beside the range) or lies wholly above or below it is not drawn:
// it would show as a line along the edge. A bar of no height inside the range
// is data and stays, drawn as a line.
void bar_draw(double left, double width, double bottom, double top) {
  const graph_state &g = graph_get();
  double x1 = std::clamp(left, g.gxmin, g.gxmax);
  double x2 = std::clamp(left + width, g.gxmin, g.gxmax);
  if (x1 == x2) return;
  if (std::max(bottom, top) < g.gymin || std::min(bottom, top) > g.gymax) return;
  double y1 = std::clamp(bottom, g.gymin, g.gymax);
  double y2 = std::clamp(top, g.gymin, g.gymax);
  g_box_fill(map_x(x1), map_y(y1), map_x(x2), map_y(y2));
  g_box_stroke(map_x(x1), map_y(y1), map_x(x2), map_y(y2));
}

// The smallest distance between neighbouring x values. Decreasing data have
// the same spacing as increasing ones, so the distance is taken either way.
double bar_spacing(const dataset_rec &d) {
  double spacing = 1e30;
  for (int k = 0; k + 1 < d.np(); k++) {
    double diff = std::fabs(d.x[k + 1] - d.x[k]);
    if (diff > 0 && diff < spacing) spacing = diff;
  }
  return spacing;
}

// The bars of group j of bar command b; false ends the command.
bool bar_group(bar_rec &b, int j, const dataset_rec &d0, double span) {
  g_set_line_width(b.lwidth[j]);
  g_set_line_style(b.lstyle[j].c_str());
  if (b.color[j] == 0) b.color[j] = g_black;
  g_set_color(b.color[j]);
  g_set_fill(b.fill[j]);
  const dataset_rec *from = dataset_get(b.from[j]);
  const dataset_rec *top = dataset_get(b.dn[j]);
  if (!from || !top) {
    msg_printf("No data in bargraph datasets\n");
    return false;
  }
  if (!top->has_xy) {
    msg_printf("No data in bargraph dataset. d(%d) \n", b.dn[j]);
    return false;
  }
  const int n0 = d0.np();
  const int ntop = top->np();
  const int nfrom = from->has_xy ? from->np() : n0;
  if (ntop < n0 || nfrom < n0)
    msg_printf("Bar data set d%d has fewer points than d%d, bars beyond them left out \n",
               ntop < n0 ? b.dn[j] : b.from[j], b.dn[0]);
  for (int k = 0; k < n0 && k < ntop && k < nfrom; k++) {
    double bottom = from->has_xy ? from->y[k] : 0;
    if (!top->miss[k]) bar_draw(top->x[k] - span / 2 + j * b.dist, b.width, bottom, top->y[k]);
  }
  return true;
}

// ---- error bars ----

// An error bar text: D<n> (the lengths are the y values of data set n), a
// number, or a number and "%" (a percentage of each point's own value).
struct err_spec {
  bool present = false; // the text is not empty
  bool from_set = false; // the lengths come from a data set
  int dataset = 0;      // that data set's number
  bool percent = false; // the value is a percentage
  double value = 0;     // the constant length or percentage
};

err_spec err_parse(const std::string &text) {
  err_spec e;
  if (text.empty()) return e;
  e.present = true;
  if (text[0] == 'D') {
    e.from_set = true;
    e.dataset = graph_whole_number(text.c_str() + 1);
    return e;
  }
  e.percent = text.find('%') != std::string::npos;
  e.value = std::atof(text.c_str()); // reads up to the "%"
  return e;
}

// The data set an error bar text names must have points.
bool err_source_ok(const err_spec &e) {
  if (!e.from_set) return true;
  int n = e.dataset;
  const dataset_rec *d = dataset_get(n);
  if (!d) {
    msg_printf("Dataset %d doesn't exist at all\n", n);
    return false;
  }
  // Read from a file without the columns it names, every point is missing:
  // no bar could be drawn, and that is said rather than silent.
  bool none = true;
  for (int k = 0; none && k < d->np(); k++) none = d->miss[k] != 0;
  if (!d->has_xy || none) {
    msg_printf("Dataset %d doesn't exist\n", n);
    return false;
  }
  return true;
}

// The length e gives at point k whose own value is v; false when there is
// none (no text, or the error data set's point is missing or absent).
bool err_length(const err_spec &e, int k, double v, double &len) {
  if (!e.present) return false;
  if (e.from_set) {
    const dataset_rec *d = dataset_get(e.dataset);
    if (k < 0 || k >= d->np() || d->miss[k]) return false;
    len = d->y[k];
    return true;
  }
  len = e.percent ? e.value * v / 100 : e.value;
  return true;
}

bool in_range(double x, double y) {
  const graph_state &g = graph_get();
  return x >= g.gxmin && x <= g.gxmax && y >= g.gymin && y <= g.gymax;
}

// A vertical bar of length len (data units) from (x, y), its cap w wide (cm).
void vbar(double x, double y, double len, double w) {
  if (!in_range(x, y)) return;
  double px = map_x(x), py = map_y(y), pe = map_y(y + len);
  if (!std::isfinite(pe)) return; // below zero on a logarithmic axis
  g_move(px, py);
  g_line(px, pe);
  g_move(px - w / 2, pe);
  g_line(px + w / 2, pe);
}

// A horizontal bar of length len to the left of (x, y), its cap w high.
void hbar(double x, double y, double len, double w) {
  if (!in_range(x, y)) return;
  double px = map_x(x), py = map_y(y), pe = map_x(x - len);
  if (!std::isfinite(pe)) return;
  g_move(px, py);
  g_line(pe, py);
  g_move(pe, py - w / 2);
  g_line(pe, py + w / 2);
}

// The up and down bars at point k of a data set.
void vbars_at(const err_spec &up, const err_spec &down, int k, double x, double y, double w) {
  double len;
  if (err_length(up, k, y, len)) vbar(x, y, len, w);
  if (err_length(down, k, y, len)) vbar(x, y, -len, w);
}

// What the two sides of a data set's error bars share: the cap size (found
// once and kept), the colour, width and own range, and the check of their
// error data sets. False when one of those is missing.
bool err_begin(int n, dataset_rec &d, double &cap, const std::string &a, const std::string &b, err_spec &ea,
               err_spec &eb) {
  graph_get().lines_drawn = 1;
  if (cap == 0) cap = g_get_hei() / 3;
  ea = err_parse(a);
  eb = err_parse(b);
  gdraw_pen(n);
  g_set_line_width(d.lwidth);
  gdraw_own_range(&d);
  return err_source_ok(ea) && err_source_ok(eb);
}

// The vertical bars of a data set; false when a named error data set is
// missing, which leaves out this data set's bars.
bool vbars_draw(int n, dataset_rec &d) {
  MsgAt at(d.err_line);
  bool streaming = !d.bigfile.empty() && bigfile_open(d.bigfile);
  err_spec up, down;
  bool ok = err_begin(n, d, d.err_width, d.err_up, d.err_down, up, down);
  if (ok && streaming) {
    // Points of the stream count from 0 with the missing ones, so that an
    // error data set lines up with the file's points.
    double x, y;
    int miss;
    for (int k = 0; bigfile_next(x, y, miss); k++)
      if (!miss) vbars_at(up, down, k, x, y, d.err_width);
  } else if (ok) {
    for (int k = 0; k < d.np(); k++)
      if (!d.miss[k]) vbars_at(up, down, k, d.x[k], d.y[k], d.err_width);
  }
  if (streaming) bigfile_close();
  gdraw_range_restore();
  return ok;
}

// The horizontal bars of a data set (never streamed).
bool hbars_draw(int n, dataset_rec &d) {
  MsgAt at(d.herr_line);
  err_spec left, right;
  bool ok = err_begin(n, d, d.herr_width, d.herr_left, d.herr_right, left, right);
  for (int k = 0; ok && k < d.np(); k++) {
    if (d.miss[k]) continue;
    double len;
    if (err_length(left, k, d.x[k], len)) hbar(d.x[k], d.y[k], len, d.herr_width);
    if (err_length(right, k, d.x[k], len)) hbar(d.x[k], d.y[k], -len, d.herr_width);
  }
  gdraw_range_restore();
  return ok;
}

} // namespace

void fills_draw() {
  graph_state &g = graph_get();
  for (size_t i = 0; i < g.fills.size() && g.fills[i].kind != 0; i++) {
    const fill_rec &f = g.fills[i];
    MsgAt at(f.line);
    g.lines_drawn = 1;
    double xmin = std::max(f.xmin, g.gxmin), xmax = std::min(f.xmax, g.gxmax);
    double ymin = std::max(f.ymin, g.gymin), ymax = std::min(f.ymax, g.gymax);
    g_beginclip();
    g_set_path(1);
    g_newpath();
    g_move(map_x(xmin), map_y(ymin));
    g_box_stroke(map_x(xmin), map_y(ymin), map_x(xmax), map_y(ymax));
    g_clip();

    dataset_rec *da = f.da > 0 ? dataset_get(f.da) : nullptr;
    if (!da) {
      msg_printf("No data in fill dataset at all \n");
      fill_end();
      return;
    }
    graph_points a = graph_points_of(f.da, da);
    if (!da->has_xy || a.np() == 0) {
      msg_printf("No data in fill dataset \n");
      fill_end();
      return;
    }
    graph_points b;
    if (f.kind == fill_between) {
      // A band needs its second curve; without it only this fill is left out.
      dataset_rec *db = f.db > 0 ? dataset_get(f.db) : nullptr;
      if (!db) msg_printf("No data in fill dataset at all \n");
      else b = graph_points_of(f.db, db);
      if (db && (!db->has_xy || b.np() == 0)) msg_printf("No data in fill dataset \n");
      if (!db || b.np() == 0) {
        fill_end();
        continue;
      }
    }
    std::vector<segment> segs;
    fill_outline(f, *da, a, &b, f.kind == fill_below ? ymin : ymax, segs);
    double alpha0 = g_get_alpha();
    g_set_alpha(alpha0 * f.alpha);
    fill_path(f.color, segs);
    g_set_alpha(alpha0);
    fill_end();
  }
}

void bars_draw() {
  graph_state &g = graph_get();
  for (bar_rec &b : g.bars) {
    MsgAt at(b.line);
    g.lines_drawn = 1;
    const dataset_rec *d0 = b.dn[0] != 0 ? dataset_get(b.dn[0]) : nullptr;
    if (!d0) {
      msg_printf("Error, bars zero dataset \n");
      return;
    }
    if (!d0->has_xy || b.ngrp == 0) {
      msg_printf("error in bar data dn=%d  ngrp=%d\n", b.dn[0], b.ngrp);
      return;
    }
    double spacing = bar_spacing(*d0);
    // With one x value there is no spacing to go by: a tenth of the x range
    // stands in, so that the bar is a bar and not the whole graph.
    if (spacing == 1e30) spacing = (g.gxmax - g.gxmin) / 10;
    if (b.width == 0) b.width = spacing / (2 * b.ngrp);
    if (b.dist == 0) b.dist = b.width * 1.4;
    gdraw_own_range(d0);
    g_gsave();
    g_set_alpha(g_get_alpha() * b.alpha);
    double span = (b.ngrp - 1) * b.dist + b.width;
    for (int j = 0; j < b.ngrp && j < graph_max_groups; j++)
      if (!bar_group(b, j, *d0, span)) break;
    g_grestore();
    gdraw_range_restore();
  }
}

void errbars_draw() {
  graph_state &g = graph_get();
  g_gsave();
  // Bars naming a data set without points are left out, said, and the rest
  // are drawn (no longer do they end the drawing of every later bar).
  for (int j = 1; j <= g.ndata; j++) {
    dataset_rec *d = dataset_get(j);
    if (d && (!d->err_up.empty() || !d->err_down.empty())) vbars_draw(j, *d);
  }
  for (int j = 1; j <= g.ndata; j++) {
    dataset_rec *d = dataset_get(j);
    if (d && (!d->herr_left.empty() || !d->herr_right.empty())) hbars_draw(j, *d);
  }
  g_grestore();
}
