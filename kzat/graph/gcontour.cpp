#include "kzat/graph/gcontour.h"

#include <algorithm>
#include <cmath>

#include "kzat/base/msg.h"
#include "kzat/graph/colorbar.h"
#include "kzat/graph/colormap.h"
#include "kzat/graph/gdraw.h"
#include "kzat/graph/gstate.h"
#include "kzat/grid/contourdraw.h"
#include "kzat/grid/grid_read.h"

namespace {

constexpr int default_levels = 10; // round levels at most, without LEVELS, NLEVELS or STEP
constexpr int levels_max = 1000;   // levels one command may draw

enum class LevelMode { round, list, count, step };

// One CONTOUR line.
struct Contour {
  std::string grid;             // the grid's word (Gn or a file)
  LevelMode mode = LevelMode::round; // how the levels are chosen
  std::vector<double> levels;   // LEVELS, ascending
  int nlevels = default_levels; // NLEVELS: round levels at most
  double step = 0;              // STEP: levels at its multiples
  ContourStyle style;           // labels, format, colour, line
  bool fill = false;            // FILL: the bands painted, no lines
  Palette palette;              // FILL's colours, viridis unless PALETTE
  bool bar = false;             // COLORBAR: the bands beside the axes box
  std::string title;            // ZTITLE: the bar's title
};

struct State {
  std::vector<Contour> contours; // the block's CONTOUR lines in order
} st;

std::string word_arg(const std::vector<std::string> &toks, int &k) {
  graph_skip_blank(toks, k);
  return graph_unquote(graph_tok(toks, ++k));
}

// The levels of a contour over a grid whose values run from zmin to zmax.
std::vector<double> levels_of(const Contour &c, double zmin, double zmax) {
  switch (c.mode) {
  case LevelMode::list: return c.levels;
  case LevelMode::count: return contour_round_levels(zmin, zmax, c.nlevels);
  case LevelMode::step: {
    std::vector<double> out;
    double first = std::floor(zmin / c.step) + 1, last = std::ceil(zmax / c.step) - 1;
    if (last - first + 1 > levels_max) {
      msg_printf("CONTOUR STEP %g gives more than %d levels, STEP ignored \n", c.step, levels_max);
      return contour_round_levels(zmin, zmax, default_levels);
    }
    for (double k = first; k <= last; k++) out.push_back(k * c.step);
    return out;
  }
  case LevelMode::round: break;
  }
  return contour_round_levels(zmin, zmax, default_levels);
}

GridFrame graph_frame() {
  const graph_window_rec &w = graph_window();
  GridFrame f;
  f.left = w.left;
  f.right = w.right;
  f.bottom = w.bottom;
  f.top = w.top;
  f.xmin = w.gxmin;
  f.xmax = w.gxmax;
  f.ymin = w.gymin;
  f.ymax = w.gymax;
  f.xlog = w.xlog;
  f.ylog = w.ylog;
  return f;
}

// The grid of a contour and its z range, nullptr (after the message) when
// there is nothing to draw.
const Grid *usable_grid(const Contour &c, double &zmin, double &zmax) {
  const Grid *g = grid_lookup(c.grid);
  if (!g || !grid_usable(*g, c.grid)) return nullptr;
  grid_z_range(*g, zmin, zmax);
  return g;
}

// The bands of a filled contour: its levels with the z range's ends, each
// band coloured at its middle's place in the range, as its bar shows it.
std::vector<colorbar_band> bands_of(const Contour &c, const std::vector<double> &levels, double zmin,
                                    double zmax) {
  std::vector<double> edges{std::min(zmin, levels.empty() ? zmin : levels.front())};
  edges.insert(edges.end(), levels.begin(), levels.end());
  edges.push_back(std::max(zmax, edges.back()));
  std::vector<colorbar_band> bands;
  double lo = edges.front(), hi = edges.back();
  for (size_t k = 0; k + 1 < edges.size(); k++) {
    double mid = (edges[k] + edges[k + 1]) / 2;
    bands.push_back({edges[k], edges[k + 1], palette_at(c.palette, hi > lo ? (mid - lo) / (hi - lo) : 0.5)});
  }
  return bands;
}

colortyp colortyp_of(d_rgba c) { return 0x01000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

} // namespace

void gcontour_command(const std::vector<std::string> &toks) {
  Contour c;
  palette_named("viridis", c.palette);
  int n = static_cast<int>(toks.size()) - 1;
  if (n < 2) {
    msg_printf("Expecting CONTOUR grid [LEVELS a,b,c | NLEVELS n | STEP s] [LABELS] ... \n");
    return;
  }
  c.grid = toks[2];
  for (int k = 3; k <= n; k++) {
    const std::string &w = toks[k];
    if (w == "LEVELS") {
      c.mode = LevelMode::list;
      c.levels.clear();
      for (const std::string &p : graph_split_commas(graph_tok(toks, ++k))) {
        double v = 0;
        eval_token(p.c_str(), &v);
        if (std::isfinite(v)) c.levels.push_back(v);
      }
      std::sort(c.levels.begin(), c.levels.end());
      c.levels.erase(std::unique(c.levels.begin(), c.levels.end()), c.levels.end());
    } else if (w == "NLEVELS") {
      double v = graph_value(toks, k);
      if (!(v >= 1 && v <= levels_max)) {
        msg_printf("CONTOUR NLEVELS %g out of range 1..%d \n", v, levels_max);
        continue;
      }
      c.mode = LevelMode::count;
      c.nlevels = static_cast<int>(v);
    } else if (w == "STEP") {
      double v = graph_value(toks, k);
      if (!(v > 0) || !std::isfinite(v)) {
        msg_printf("CONTOUR STEP %g is not a positive step \n", v);
        continue;
      }
      c.mode = LevelMode::step;
      c.step = v;
    } else if (w == "LABELS") c.style.labels = true;
    else if (w == "FORMAT") {
      std::string f = word_arg(toks, k);
      if (contour_format_ok(f)) c.style.format = f;
      else msg_printf("CONTOUR FORMAT {%s} is not one number format such as %%g or %%.2f \n", f.c_str());
    } else if (w == "FILL") c.fill = true;
    else if (w == "PALETTE") colormap_palette_word(word_arg(toks, k), c.palette);
    else if (w == "COLORBAR") c.bar = true;
    else if (w == "ZTITLE") c.title = word_arg(toks, k);
    else if (w == "COLOR") c.style.color = graph_color(toks, k);
    else if (w == "LSTYLE") c.style.lstyle = word_arg(toks, k);
    else if (w == "LWIDTH") c.style.lwidth = graph_value(toks, k);
    else msg_printf("Expecting CONTOUR sub command, found {%s} pos %d \n", w.c_str(), k);
  }
  st.contours.push_back(std::move(c));
}

bool gcontour_extent(double &x1, double &x2, double &y1, double &y2) {
  bool any = false;
  for (const Contour &c : st.contours) {
    const Grid *g = grid_lookup(c.grid);
    if (!g || g->nx < 1 || g->ny < 1) continue;
    double gx1 = std::min(g->xmin, g->xmax), gx2 = std::max(g->xmin, g->xmax);
    double gy1 = std::min(g->ymin, g->ymax), gy2 = std::max(g->ymin, g->ymax);
    if (!any) {
      x1 = gx1, x2 = gx2, y1 = gy1, y2 = gy2;
      any = true;
    } else {
      x1 = std::min(x1, gx1), x2 = std::max(x2, gx2), y1 = std::min(y1, gy1), y2 = std::max(y2, gy2);
    }
  }
  return any;
}

void gcontour_draw_bands() {
  GridFrame f = graph_frame();
  for (const Contour &c : st.contours) {
    if (!c.fill) continue;
    graph_get().lines_drawn = 1;
    double zmin, zmax;
    const Grid *g = usable_grid(c, zmin, zmax);
    if (!g) continue;
    std::vector<double> levels = levels_of(c, zmin, zmax);
    std::vector<colortyp> colors;
    for (const colorbar_band &b : bands_of(c, levels, zmin, zmax)) colors.push_back(colortyp_of(b.color));
    // Cut at the axes box where the device clips.
    g_beginclip();
    g_set_path(1);
    g_newpath();
    g_box_stroke(f.left, f.bottom, f.right, f.top);
    g_clip();
    g_set_path(0);
    contour_draw_bands(*g, f, levels, colors);
    g_endclip();
  }
}

void gcontour_bars() {
  for (const Contour &c : st.contours) {
    if (!c.fill || !c.bar) continue;
    double zmin, zmax;
    const Grid *g = usable_grid(c, zmin, zmax);
    if (!g) continue;
    std::vector<colorbar_band> bands = bands_of(c, levels_of(c, zmin, zmax), zmin, zmax);
    colorbar_draw(bands, bands.front().z1, bands.back().z2, false, c.title);
    return; // one bar beside the box
  }
}

void gcontour_draw_lines() {
  if (st.contours.empty()) return;
  GridFrame f = graph_frame();
  std::vector<ContourLabelBox> labels; // every command's labels kept clear of each other
  for (const Contour &c : st.contours) {
    if (c.fill) continue;
    graph_get().lines_drawn = 1;
    double zmin, zmax;
    const Grid *g = usable_grid(c, zmin, zmax);
    if (!g) continue;
    ContourStyle s = c.style;
    s.levels = levels_of(c, zmin, zmax);
    contour_draw_lines(*g, f, s, &labels);
  }
}

void gcontour_forget() { st.contours.clear(); }
