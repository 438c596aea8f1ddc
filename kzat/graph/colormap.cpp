#include "kzat/graph/colormap.h"

#include <algorithm>
#include <cmath>

#include "kzat/base/msg.h"
#include "kzat/compiler/names.h"
#include "kzat/graph/colorbar.h"
#include "kzat/graph/gdraw.h"
#include "kzat/graph/gstate.h"
#include "kzat/graphics/graphics.h"
#include "kzat/grid/boxcut.h"
#include "kzat/grid/cellmap.h"
#include "kzat/grid/grid_read.h"
#include "kzat/grid/palette.h"

namespace {

// INTERPOLATE blends z between the points at this many pixels across the
// map at least (a few cells each), and no more than this many a cell.
constexpr long smooth_pixels = 512;
constexpr int smooth_per_cell_max = 16;

struct colormap_rec {
  std::string word;       // the grid as written
  int line = 0;           // the block line it is on, which drawing's messages name
  Palette palette;        // viridis unless PALETTE
  double zmin = 0, zmax = 0;
  bool zmin_given = false, zmax_given = false;
  bool log = false;       // ZLOG
  bool bar = false;       // COLORBAR
  bool smooth = false;    // INTERPOLATE
  std::string title;      // ZTITLE: the colour bar's title
  const Grid *grid = nullptr; // found by colormap_prepare
  CellScale scale;        // the z range painted
};

std::vector<colormap_rec> maps; // the block's COLORMAP lines in order

d_rgba rgba_of(colortyp c) {
  if (c >> 24 == 0xff) return d_pixel(0, 0, 0, 0); // CLEAR
  return d_pixel(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255);
}

// The z range a map paints; false after the message when there is none.
bool choose_scale(colormap_rec &m) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  if (m.log) {
    for (double v : m.grid->z)
      if (v > 0) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    if (!(lo <= hi) && !(m.zmin_given && m.zmax_given)) {
      msg_printf("ZLOG and no z above 0 in grid {%s} \n", m.word.c_str());
      return false;
    }
  } else grid_z_range(*m.grid, lo, hi);
  m.scale.zmin = m.zmin_given ? m.zmin : lo;
  m.scale.zmax = m.zmax_given ? m.zmax : hi;
  m.scale.log = m.log;
  if (m.log && !(m.scale.zmin > 0 && m.scale.zmax > 0)) {
    msg_printf("ZLOG needs ZMIN and ZMAX above 0 {%s} \n", m.word.c_str());
    return false;
  }
  return true;
}

// The cells i0..i1-1 of a column (or row) range that reach into lo..hi,
// cells of width d from edge e0.
void visible(double e0, double d, long n, double lo, double hi, long &i0, long &i1) {
  i0 = n;
  i1 = 0;
  for (long i = 0; i < n; i++) {
    double a = e0 + d * double(i), b = a + d;
    if (std::max(a, b) > lo && std::min(a, b) < hi) {
      i0 = std::min(i0, i);
      i1 = i + 1;
    }
  }
}

// The edge of the span a..b that is not above 0 moved to lo, the low end of
// a logarithmic axis, when the span reaches past lo.
void from_log_end(double &a, double &b, double lo) {
  if (!(a > 0) && b > lo) a = lo;
  else if (!(b > 0) && a > lo) b = lo;
}

void draw_map(const colormap_rec &m, const graph_state &g) {
  const Grid &gr = *m.grid;
  double x1, x2, y1, y2;
  cellmap_edges(gr, x1, x2, y1, y2);
  double dx = (x2 - x1) / double(gr.nx), dy = (y2 - y1) / double(gr.ny);
  long i0, i1, j0, j1;
  visible(x1, dx, gr.nx, g.gxmin, g.gxmax, i0, i1);
  visible(y1, dy, gr.ny, g.gymin, g.gymax, j0, j1);
  if (i0 >= i1 || j0 >= j1) return;
  int k = 1;
  if (m.smooth) {
    long most = std::max(i1 - i0, j1 - j0);
    k = int(std::clamp((smooth_pixels + most - 1) / most, 1L, long(smooth_per_cell_max)));
  }
  // A logarithmic axis spaces the cells unevenly: then each column (or row,
  // or cell) is an image of its own, placed where the axis puts it.
  bool xlog = g.axes[1].log != 0, ylog = g.axes[2].log != 0;
  long si = xlog ? 1 : i1 - i0, sj = ylog ? 1 : j1 - j0;
  CutBox box{g.box_x, g.box_y, g.box_x + g.xlength, g.box_y + g.ylength};
  d_image img;
  for (long a = i0; a < i1; a += si)
    for (long b = j0; b < j1; b += sj) {
      double l = x1 + dx * double(a), r = x1 + dx * double(a + si);
      double d = y1 + dy * double(b), u = y1 + dy * double(b + sj);
      // A cell reaching down to 0 or below on a logarithmic axis starts at
      // the axis's low end: what the box shows of it.
      if (xlog) from_log_end(l, r, g.gxmin);
      if (ylog) from_log_end(d, u, g.gymin);
      if ((xlog && !(std::min(l, r) > 0)) || (ylog && !(std::min(d, u) > 0))) continue;
      cellmap_image(gr, m.palette, m.scale, a, a + si, b, b + sj, k, img);
      boxcut_image(map_x(l), map_y(d), map_x(r), map_y(u), img, m.smooth ? 1 : 0, box);
    }
}

} // namespace

bool colormap_palette_word(const std::string &w, Palette &p) {
  if (w.find(',') != std::string::npos) {
    std::vector<d_rgba> stops;
    size_t start = 0;
    for (;;) {
      size_t c = w.find(',', start);
      std::string part = w.substr(start, c == std::string::npos ? std::string::npos : c - start);
      stops.push_back(rgba_of(colortyp(color_by_name(part.c_str()))));
      if (c == std::string::npos) break;
      start = c + 1;
    }
    palette_from_colors(stops, p);
    return true;
  }
  if (palette_named(w, p)) return true;
  msg_printf("Unknown palette {%s}, expecting one of \n", w.c_str());
  msg_printf("%s (-r reversed) \n", palette_names().c_str());
  msg_printf("or a list of colours such as blue,white,red \n");
  return false;
}


void colormap_command(const std::vector<std::string> &toks) {
  if (int(maps.size()) >= graph_max_colormaps) {
    msg_printf("Too many COLORMAP commands (at most %d), line ignored \n", graph_max_colormaps);
    return;
  }
  colormap_rec m;
  m.word = graph_unquote(graph_tok(toks, 2));
  m.line = msg_line;
  palette_named("viridis", m.palette);
  int n = int(toks.size()) - 1;
  for (int k = 3; k <= n; k++) {
    const std::string &w = toks[k];
    if (w == "PALETTE") {
      graph_skip_blank(toks, k);
      colormap_palette_word(graph_unquote(graph_tok(toks, ++k)), m.palette);
    } else if (w == "ZMIN") {
      m.zmin = graph_value(toks, k);
      m.zmin_given = true;
    } else if (w == "ZMAX") {
      m.zmax = graph_value(toks, k);
      m.zmax_given = true;
    } else if (w == "ZLOG") m.log = true;
    else if (w == "COLORBAR") m.bar = true;
    else if (w == "INTERPOLATE") m.smooth = true;
    else if (w == "ZTITLE") {
      graph_skip_blank(toks, k);
      m.title = graph_unquote(graph_tok(toks, ++k));
    } else
      msg_printf("Unrecognized GRAPH COLORMAP sub command {%s} %d \n", w.c_str(), k);
  }
  if (toks.size() < 3) {
    msg_printf("Expecting COLORMAP grid [PALETTE name] [ZMIN a] [ZMAX b] ... \n");
    return;
  }
  maps.push_back(std::move(m));
}

void colormap_prepare() {
  std::vector<colormap_rec> kept;
  for (colormap_rec &m : maps) {
    MsgAt at(m.line);
    m.grid = grid_lookup(m.word);
    if (m.grid && grid_usable(*m.grid, m.word) && choose_scale(m)) kept.push_back(std::move(m));
  }
  maps = std::move(kept);
}

bool colormap_extent(double &x1, double &x2, double &y1, double &y2) {
  if (maps.empty()) return false;
  x1 = y1 = 1e300;
  x2 = y2 = -1e300;
  for (const colormap_rec &m : maps) {
    double a, b, c, d;
    cellmap_edges(*m.grid, a, b, c, d);
    x1 = std::min({x1, a, b});
    x2 = std::max({x2, a, b});
    y1 = std::min({y1, c, d});
    y2 = std::max({y2, c, d});
  }
  return true;
}

void colormap_draw() {
  graph_state &g = graph_get();
  if (maps.empty()) return;
  g.lines_drawn = 1;
  double cx, cy;
  g_get_xy(&cx, &cy);
  // Cells that MIN or MAX cut through are cut at the axes box.
  g_beginclip();
  g_set_path(1);
  g_newpath();
  g_move(g.box_x, g.box_y);
  g_box_stroke(g.box_x, g.box_y, g.box_x + g.xlength, g.box_y + g.ylength);
  g_clip();
  g_set_path(0);
  for (const colormap_rec &m : maps) {
    MsgAt at(m.line);
    draw_map(m, g);
  }
  g_endclip();
  g_move(cx, cy);
}

void colormap_bars() {
  for (const colormap_rec &m : maps) {
    if (!m.bar) continue;
    MsgAt at(m.line);
    // One band a palette entry: entry k paints t from k/256 to (k+1)/256.
    std::vector<colorbar_band> bands;
    double a = m.log ? std::log10(m.scale.zmin) : m.scale.zmin;
    double b = m.log ? std::log10(m.scale.zmax) : m.scale.zmax;
    for (int k = 0; k < palette_size; k++) {
      double z1 = a + (b - a) * k / palette_size, z2 = a + (b - a) * (k + 1) / palette_size;
      if (m.log) {
        z1 = std::pow(10.0, z1);
        z2 = std::pow(10.0, z2);
      }
      bands.push_back({z1, z2, m.palette.lut[size_t(k)]});
    }
    colorbar_draw(bands, m.scale.zmin, m.scale.zmax, m.log, m.title);
  }
}

void colormap_reset() { maps.clear(); }
