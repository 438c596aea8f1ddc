#include "kzat/graph/panels.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kzat/base/msg.h"
#include "kzat/graph/gdraw.h"
#include "kzat/graph/graph.h"
#include "kzat/graph/gstate.h"
#include "kzat/graphics/gstack.h"
#include "kzat/text/text.h"

namespace {

constexpr double box_share = 0.7;   // a graph's box takes this of its area, as HSCALE 0.7
constexpr double hei_per_box = 23;  // and its text height is the box's side / 23
constexpr double gap_heis = 2;      // default gap between panels, in text heights
constexpr double label_scale = 1.3; // panel labels are this many text heights high
constexpr colortyp inset_white = 0x01FFFFFF;

// One graph of a figure, read and waiting to be drawn.
struct Panel {
  graph_state g;              // its state, LET lines run
  int end_line = 0;           // its END GRAPH line: drawing messages are about it
  int row = 1, col = 1;       // its top left cell, from 1, rows from the top
  int rows = 1, cols = 1;     // the cells it spans
  graph_margins m{};          // what its labels need round its box
  graph_area_rec f;              // where it is drawn
};

struct Figure {
  bool open = false;          // between BEGIN PANELS and END PANELS
  int rows = 1, cols = 1;     // the grid
  double x = 0, y = 0;        // lower left corner of the figure, page cm
  double w = 0, h = 0;        // its size
  double hgap = 0, vgap = 0;  // between columns / rows
  double pad = 0;             // round the whole figure
  bool sharex = false, sharey = false;
  std::string labels;         // label pattern; empty: no labels
  double hei = 0;             // text height of every panel
  bool border = false;        // each graph's area gets its border (an inset)
  colortyp fill = 0;          // each graph's area is filled first (an inset)
  std::vector<std::unique_ptr<Panel>> panels; // in the order met
  std::vector<int> taken;     // per cell: panels placed over it
  bool placed = false;        // a PANEL line waits for the next graph
  int prow = 1, pcol = 1, prows = 1, pcols = 1; // what it said
};

struct Inset {
  bool pending = false;       // the next graph goes into it
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // the rectangle, user cm
  colortyp fill = 0;          // its background; CLEAR: none
};

struct Panels {
  Figure fig;                 // the figure being collected
  Inset inset;                // the inset waiting for its graph
};
Panels pn;

int whole(double v) { return std::isfinite(v) ? static_cast<int>(std::floor(v + 0.5)) : 0; }

int &cell(Figure &f, int r, int c) { return f.taken[static_cast<size_t>((r - 1) * f.cols + (c - 1))]; }

// The cells of a span, all inside the grid.
bool fits(const Figure &f, int r, int c, int rs, int cs) {
  return r >= 1 && c >= 1 && rs >= 1 && cs >= 1 && r + rs - 1 <= f.rows && c + cs - 1 <= f.cols;
}

// The text height of a graph whose area is w x h, as a graph of that SIZE gets it.
double hei_of(double w, double h) { return std::min(w, h) * box_share / hei_per_box; }

// Reads a graph block into a new panel, its LET lines run, the frame giving
// it its area's size and the figure's text height; nullptr when refused.
std::unique_ptr<Panel> read_panel(const ProgramBlock &block, double w, double h, double hei) {
  if (graph_busy()) return nullptr;
  auto p = std::make_unique<Panel>();
  p->f.w = w;
  p->f.h = h;
  p->f.hei = hei;
  graph_hold(true);
  graph_use_area(&p->f);
  graph_read(block);
  p->end_line = msg_line;
  graph_lets();
  graph_use_area(nullptr);
  graph_hold(false);
  graph_swap(p->g);
  return p;
}

// One range for the x (axis 1) or y (axis 2) of a group: the union of their
// data, and a MIN or MAX one of them sets (the first one met).
void share(std::vector<Panel *> &group, int axis) {
  double lo = 1e30, hi = -1e30;
  const axis_rec *min_from = nullptr, *max_from = nullptr;
  for (Panel *p : group) {
    lo = std::min(lo, axis == 1 ? p->g.dxmin : p->g.dymin);
    hi = std::max(hi, axis == 1 ? p->g.dxmax : p->g.dymax);
    const axis_rec &a = p->g.axes[axis];
    if (a.min_given && !min_from) min_from = &a;
    if (a.max_given && !max_from) max_from = &a;
  }
  double min = min_from ? min_from->min : 0, max = max_from ? max_from->max : 0;
  for (Panel *p : group) {
    (axis == 1 ? p->g.dxmin : p->g.dymin) = lo;
    (axis == 1 ? p->g.dxmax : p->g.dymax) = hi;
    axis_rec &a = p->g.axes[axis];
    if (min_from) {
      a.min = min;
      a.min_given = 1;
    }
    if (max_from) {
      a.max = max;
      a.max_given = 1;
    }
  }
}

// SHAREX: the panels over the same columns share x; only the lowest draws
// the x labels and title, only the highest the x2 labels. SHAREY likewise
// for the rows, the leftmost drawing y, the rightmost y2.
void share_axes(Figure &f) {
  auto groups = [&](bool by_columns) {
    std::vector<std::vector<Panel *>> out;
    for (auto &p : f.panels) {
      auto same = [&](const std::vector<Panel *> &g) {
        return by_columns ? g[0]->col == p->col && g[0]->cols == p->cols
                          : g[0]->row == p->row && g[0]->rows == p->rows;
      };
      auto it = std::find_if(out.begin(), out.end(), same);
      if (it == out.end()) out.push_back({p.get()});
      else it->push_back(p.get());
    }
    return out;
  };
  if (f.sharex)
    for (auto &g : groups(true)) {
      share(g, 1);
      int low = 0, high = f.rows + 1;
      for (Panel *p : g) {
        low = std::max(low, p->row + p->rows - 1);
        high = std::min(high, p->row);
      }
      for (Panel *p : g) {
        if (p->row + p->rows - 1 != low) p->f.omit_labels[1] = p->f.omit_title[1] = true;
        if (p->row != high) p->f.omit_labels[3] = true; // axis 3's title is the graph's title
      }
    }
  if (f.sharey)
    for (auto &g : groups(false)) {
      share(g, 2);
      int left = f.cols + 1, right = 0;
      for (Panel *p : g) {
        left = std::min(left, p->col);
        right = std::max(right, p->col + p->cols - 1);
      }
      for (Panel *p : g) {
        if (p->col != left) p->f.omit_labels[2] = p->f.omit_title[2] = true;
        if (p->col + p->cols - 1 != right) p->f.omit_labels[4] = p->f.omit_title[4] = true;
      }
    }
}

// Places every panel's axes box: each column's boxes get the room the widest
// labels on their left and right need, each row's the room of the highest
// below and above, and then all boxes share what is left equally.
void layout(Figure &f) {
  std::vector<double> left(f.cols + 1, 0), right(f.cols + 1, 0), top(f.rows + 1, 0), bottom(f.rows + 1, 0);
  for (auto &p : f.panels) {
    left[p->col] = std::max(left[p->col], p->m.left);
    right[p->col + p->cols - 1] = std::max(right[p->col + p->cols - 1], p->m.right);
    top[p->row] = std::max(top[p->row], p->m.top);
    bottom[p->row + p->rows - 1] = std::max(bottom[p->row + p->rows - 1], p->m.bottom);
  }
  double margins_x = 0, margins_y = 0;
  for (int c = 1; c <= f.cols; c++) margins_x += left[c] + right[c];
  for (int r = 1; r <= f.rows; r++) margins_y += top[r] + bottom[r];
  double bw = (f.w - 2 * f.pad - (f.cols - 1) * f.hgap - margins_x) / f.cols;
  double bh = (f.h - 2 * f.pad - (f.rows - 1) * f.vgap - margins_y) / f.rows;
  // Labels that leave no room: the boxes keep a tenth of their cells.
  double least_w = 0.1 * f.w / f.cols, least_h = 0.1 * f.h / f.rows;
  if (bw < least_w || bh < least_h) {
    msg_printf("The panels' labels leave no room for their graphs, boxes made small \n");
    bw = std::max(bw, least_w);
    bh = std::max(bh, least_h);
  }
  std::vector<double> xl(f.cols + 1), yt(f.rows + 1); // box left of a column, box top of a row
  double x = f.x + f.pad;
  for (int c = 1; c <= f.cols; c++) {
    xl[c] = x + left[c];
    x = xl[c] + bw + right[c] + f.hgap;
  }
  double y = f.y + f.h - f.pad;
  for (int r = 1; r <= f.rows; r++) {
    yt[r] = y - top[r];
    y = yt[r] - bh - bottom[r] - f.vgap;
  }
  for (auto &p : f.panels) {
    int c2 = p->col + p->cols - 1, r2 = p->row + p->rows - 1;
    graph_area_rec &g = p->f;
    g.box_x = xl[p->col];
    g.xlength = xl[c2] + bw - g.box_x;
    g.ylength = yt[p->row] - (yt[r2] - bh);
    g.box_y = yt[r2] - bh;
    g.x = g.box_x - left[p->col];
    g.w = g.xlength + left[p->col] + right[c2];
    g.y = g.box_y - bottom[r2];
    g.h = g.ylength + bottom[r2] + top[p->row];
    if (f.border) {
      // An inset: its border and background frame the whole rectangle.
      g.x = f.x;
      g.y = f.y;
      g.w = f.w;
      g.h = f.h;
    }
    g.hei = f.hei;
    g.border = f.border;
    g.fill = f.fill;
  }
}

// What the panel's labels need, measured with its box where the layout has
// put it (a logarithmic axis labels more decades on a longer axis).
void measure(Figure &f, double label_h) {
  for (auto &p : f.panels) {
    graph_swap(p->g);
    graph_use_area(&p->f);
    p->m = graph_measure();
    graph_use_area(nullptr);
    graph_swap(p->g);
    if (label_h > 0) p->m.top = std::max(p->m.top, label_h + 0.5 * f.hei);
  }
}

// Height of the tallest panel label.
double label_height(const Figure &f) {
  if (f.labels.empty()) return 0;
  double font = g_get_font(), hei = g_get_hei();
  g_set_hei(f.hei * label_scale);
  double h = 0;
  for (size_t n = 1; n <= f.panels.size(); n++) {
    double l, r, t, b;
    text_measure(panels_label(f.labels, static_cast<int>(n)).c_str(), l, r, t, b);
    h = std::max(h, t - b);
  }
  g_set_font(static_cast<int>(font));
  g_set_hei(hei);
  return h;
}

void draw_label(const Figure &f, const Panel &p, int n) {
  g_gsave();
  g_set_hei(f.hei * label_scale);
  double l, r, t, b;
  text_measure(panels_label(f.labels, n).c_str(), l, r, t, b);
  g_move(p.f.x, p.f.box_y + p.f.ylength + 0.5 * f.hei);
  text_draw_last(0x00); // bottom left
  g_grestore();
}

// Lays the figure out and draws its graphs, in reading order of their places.
void draw_figure(Figure &f) {
  int line = msg_line; // each graph's messages are about its own END GRAPH line
  share_axes(f);
  for (auto &p : f.panels) {
    graph_swap(p->g);
    msg_line = p->end_line;
    graph_hold(true);
    graph_choose_range();
    graph_hold(false);
    graph_swap(p->g);
  }
  double label_h = label_height(f);
  layout(f); // with no margins yet: a first place to measure at
  for (int pass = 0; pass < 2; pass++) {
    measure(f, label_h);
    layout(f);
  }
  std::stable_sort(f.panels.begin(), f.panels.end(), [](const auto &a, const auto &b) {
    return a->row != b->row ? a->row < b->row : a->col < b->col;
  });
  double cx, cy;
  g_get_xy(&cx, &cy);
  int n = 0;
  for (auto &p : f.panels) {
    graph_swap(p->g);
    msg_line = p->end_line;
    graph_use_area(&p->f);
    graph_hold(true);
    graph_render();
    graph_hold(false);
    graph_use_area(nullptr);
    graph_swap(p->g);
    if (!f.labels.empty()) draw_label(f, *p, ++n);
  }
  g_move(cx, cy);
  f.panels.clear();
  msg_line = line;
}

} // namespace

std::string panels_label(const std::string &pattern, int n) {
  size_t at = pattern.find_last_of("aA1");
  if (at == std::string::npos) return pattern;
  std::string count;
  if (pattern[at] == '1') {
    count = std::to_string(n);
  } else {
    // a, b, ..., z, aa, ab, ...
    char first = pattern[at];
    for (int k = n; k > 0; k = (k - 1) / 26) count.insert(count.begin(), static_cast<char>(first + (k - 1) % 26));
  }
  return pattern.substr(0, at) + count + pattern.substr(at + 1);
}

void panels_begin(double rows, double cols, const panels_options &o) {
  Figure &f = pn.fig;
  if (f.open) {
    msg_printf("BEGIN PANELS inside BEGIN PANELS, ignored \n");
    return;
  }
  int r = whole(rows), c = whole(cols);
  if (r < 1 || c < 1 || r > panels_max || c > panels_max) {
    msg_printf("PANELS wants 1 to %d rows and columns, found %g by %g \n", panels_max, rows, cols);
    r = std::clamp(r, 1, panels_max);
    c = std::clamp(c, 1, panels_max);
  }
  f = Figure{};
  f.open = true;
  f.rows = r;
  f.cols = c;
  g_get_xy(&f.x, &f.y);
  g_get_usersize(&f.w, &f.h);
  if (o.width > 0) f.w = o.width;
  if (o.height > 0) f.h = o.height;
  f.hei = hei_of(f.w / c, f.h / r);
  f.pad = f.hei;
  f.hgap = f.vgap = gap_heis * f.hei;
  if (o.gap >= 0) f.hgap = f.vgap = o.gap;
  if (o.hgap >= 0) f.hgap = o.hgap;
  if (o.vgap >= 0) f.vgap = o.vgap;
  f.sharex = o.sharex;
  f.sharey = o.sharey;
  f.labels = o.labels;
  f.taken.assign(static_cast<size_t>(r * c), 0);
}

void panels_place(double row, double col, double rows, double cols) {
  Figure &f = pn.fig;
  if (!f.open) {
    msg_printf("PANEL outside BEGIN PANELS, ignored \n");
    return;
  }
  int r = whole(row), c = whole(col), rs = whole(rows), cs = whole(cols);
  if (!fits(f, r, c, rs, cs)) {
    msg_printf("PANEL %g %g SPAN %g %g is outside the %d by %d panels, ignored \n", row, col, rows, cols,
               f.rows, f.cols);
    return;
  }
  f.placed = true;
  f.prow = r;
  f.pcol = c;
  f.prows = rs;
  f.pcols = cs;
}

void panels_inset(double x1, double y1, double x2, double y2, colortyp fill) {
  if (pn.fig.open) {
    msg_printf("INSET inside BEGIN PANELS, ignored \n");
    return;
  }
  Inset &in = pn.inset;
  in.x1 = graph_xg(std::min(x1, x2));
  in.x2 = graph_xg(std::max(x1, x2));
  in.y1 = graph_yg(std::min(y1, y2));
  in.y2 = graph_yg(std::max(y1, y2));
  if (!(in.x2 > in.x1 && in.y2 > in.y1)) {
    msg_printf("INSET %g %g %g %g has no room in the last graph, ignored \n", x1, y1, x2, y2);
    in.pending = false;
    return;
  }
  in.fill = fill != 0 ? fill : inset_white;
  in.pending = true;
}

void panels_graph(const ProgramBlock &block) {
  Figure &f = pn.fig;
  if (f.open) {
    int r = f.prow, c = f.pcol, rs = f.prows, cs = f.pcols;
    if (!f.placed) {
      // The first free cell in reading order.
      r = 0;
      for (int k = 0; k < f.rows * f.cols && r == 0; k++)
        if (f.taken[static_cast<size_t>(k)] == 0) {
          r = k / f.cols + 1;
          c = k % f.cols + 1;
        }
      rs = cs = 1;
      if (r == 0) {
        // Drawn over another panel it would hide that one: it is left out.
        msg_printf("More graphs than the %d panels of the figure, graph left out \n", f.rows * f.cols);
        return;
      }
    }
    f.placed = false;
    double cw = (f.w - (f.cols - 1) * f.hgap) / f.cols, ch = (f.h - (f.rows - 1) * f.vgap) / f.rows;
    auto p = read_panel(block, cw * cs + f.hgap * (cs - 1), ch * rs + f.vgap * (rs - 1), f.hei);
    if (!p) return;
    for (int i = r; i < r + rs; i++)
      for (int j = c; j < c + cs; j++) cell(f, i, j)++;
    p->row = r;
    p->col = c;
    p->rows = rs;
    p->cols = cs;
    f.panels.push_back(std::move(p));
    return;
  }
  if (!pn.inset.pending) {
    graph_block(block);
    return;
  }
  // An inset is a figure of one panel that fills its rectangle.
  Inset in = pn.inset;
  pn.inset.pending = false;
  Figure one;
  one.x = in.x1;
  one.y = in.y1;
  one.w = in.x2 - in.x1;
  one.h = in.y2 - in.y1;
  one.hei = hei_of(one.w, one.h);
  one.pad = 0.5 * one.hei;
  one.border = true;
  one.fill = in.fill;
  one.taken.assign(1, 1);
  auto p = read_panel(block, one.w, one.h, one.hei);
  if (!p) return;
  one.panels.push_back(std::move(p));
  draw_figure(one);
}

void panels_end() {
  Figure &f = pn.fig;
  if (!f.open) {
    msg_printf("END PANELS without BEGIN PANELS \n");
    return;
  }
  f.open = false;
  draw_figure(f);
}

void panels_finish(bool draw) {
  pn.inset.pending = false;
  Figure &f = pn.fig;
  if (!f.open) return;
  f.open = false;
  if (draw) {
    msg_printf("BEGIN PANELS without END PANELS, figure drawn at the end \n");
    draw_figure(f);
    return;
  }
  for (auto &p : f.panels) {
    graph_swap(p->g);
    graph_free_data();
    graph_swap(p->g);
  }
  f.panels.clear();
}
