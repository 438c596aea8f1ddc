/*
 * Holds the one graph state that block lines fill and drawing reads, with the helpers that turn a
 * line's words into numbers, colours and axis numbers. A line is cut once by graph_cut, and the
 * readers then walk it with a shared index k, which they leave on the last word they used.
 * graph_reset prepares the state for a new block: it frees the old data, restores defaults, and
 * only then places the axes box, which depends on the area size and the current point.
 */
#include "kzat/graph/gstate.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/compiler/names.h"
#include "kzat/graph/colormap.h"
#include "kzat/graph/gcontour.h"
#include "kzat/graph/gdraw.h"
#include "kzat/grid/grid_read.h"
#include "kzat/text/font.h"
#include "lib/expr/eval.h"
#include "lib/expr/polish.h"
#include "lib/expr/token.h"

namespace {

graph_state gs;             // the graph block being run, or the one run last
bool minus_default = false; // SET MINUS, taken by every graph at its start

bool debugging() { return (zat_debug & debug_graph) != 0; }

} // namespace

graph_state &graph_get() { return gs; }

// Exchanges contents, not addresses: a reference from graph_get stays valid but shows the other
// graph afterwards.
void graph_swap(graph_state &s) { std::swap(gs, s); }

void graph_set_minus(bool on) { minus_default = on; }

void graph_cut(const std::string &line, std::vector<std::string> &toks) {
  token_space(); // block lines are cut at blanks only, like script lines
  toks = token_words(line);
  // Slot 0 counts towards the limit, so the last word kept is number 499.
  if (toks.size() > static_cast<size_t>(graph_max_tokens)) toks.resize(graph_max_tokens);
}

const std::string &graph_tok(const std::vector<std::string> &toks, int k) {
  // Past the line's last word a value reads a blank, not a word of an
  // earlier line.
  static const std::string blank = " ";
  if (k < 1 || k >= static_cast<int>(toks.size())) return blank;
  return toks[static_cast<size_t>(k)];
}

int graph_whole_number(const char *text) {
  // strtol stops at the first other character, so "3)" reads 3, and it saturates on overflow; the
  // clamp then makes the value fit an int.
  long v = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp(v, -1000000000L, 1000000000L));
}

int graph_number_after(const std::string &word) {
  if (word.size() < 2) return 0;
  return graph_whole_number(word.c_str() + 1);
}

std::string graph_unquote(const std::string &word) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
  // A word with only its opening quote loses it as well; a closing quote alone is kept.
  if (!word.empty() && word.front() == '"') return word.substr(1);
  return word;
}

std::vector<std::string> graph_split_commas(const std::string &w) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t c = w.find(',', start);
    // Empty pieces are kept: "D1,,D2" gives three, and a trailing comma gives an empty last one.
    parts.push_back(w.substr(start, c == std::string::npos ? std::string::npos : c - start));
    if (c == std::string::npos) break;
    start = c + 1;
  }
  return parts;
}

void graph_skip_blank(const std::vector<std::string> &toks, int &k) {
  const std::string &w = graph_tok(toks, k + 1);
  // The length test matters because graph_tok answers " " past the end, which would otherwise pass
  // for a blank word and move k off the line.
  if (k + 1 < static_cast<int>(toks.size()) && !w.empty() && w[0] == ' ') k++;
}

double graph_value(const std::vector<std::string> &toks, int &k) {
  k++;
  const std::string &w = graph_tok(toks, k);
  if (debugging()) msg_printf("**get exp token ct %d  {%s} \n", k, w.c_str());
  if (k >= static_cast<int>(toks.size())) {
    // The line ended where a value was due: 0, and say so.
    if (!gs.quiet) msg_printf("Expecting a value after {%s} \n", graph_tok(toks, k - 1).c_str());
    return 0;
  }
  double v = 0;
  eval_token(w.c_str(), &v);
  return v;
}

colortyp graph_color(const std::vector<std::string> &toks, int &k) {
  std::string w = graph_tok(toks, ++k);
  if (color_call(w.c_str()) && k < static_cast<int>(toks.size()))
    k = color_call_join(toks, k, static_cast<int>(toks.size()) - 1, w);
  return static_cast<colortyp>(color_by_name(w.c_str()));
}

// The result is zeroed first, so an expression that yields a string leaves 0, just like one that
// does not compile.
void eval_token(const char *text, double *value) {
  std::vector<int32_t> code;
  int plen = 0, type = 1;
  *value = 0;
  polish(text, code, plen, type);
  if (plen == 0) return;
  int cp = 0, otyp = 0;
  std::string str;
  double v = 0;
  eval(code.data(), plen, cp, v, str, otyp);
  if (otyp == 1) *value = v;
}

int axis_of_word(const std::string &w) {
  // The two-character names come first, since X2 and Y2 words also begin with X and Y.
  if (w.rfind("X2", 0) == 0) return 3;
  if (w.rfind("Y2", 0) == 0) return 4;
  if (w.rfind("X", 0) == 0) return 1;
  if (w.rfind("Y", 0) == 0) return 2;
  msg_printf("axis type did not match {%s} assuming xaxis \n", w.c_str());
  return 1;
}

void axis_reset(int n) {
  axis_rec &a = gs.axes[n];
  a = axis_rec();
  a.type = n;
  colortyp c = g_get_color();
  a.ticks_color = a.side_color = a.subticks_color = a.labels_color = c;
  // The top and right axes start with their labels off.
  if (n == 3 || n == 4) a.off[axis_off_labels] = 1;
}

void graph_box() {
  double cx, cy;
  g_get_xy(&cx, &cy);
  if (gs.hscale == 0) gs.hscale = 0.7;
  if (gs.vscale == 0) gs.vscale = 0.7;
  // Centres the box: an xsize of 10 with hscale 0.7 puts its left edge 5 - 3.5 = 1.5 right of the
  // current point.
  gs.box_x = cx + gs.xsize / 2 - gs.xsize * gs.hscale / 2;
  gs.box_y = cy + gs.ysize / 2 - gs.ysize * gs.vscale / 2;
  gs.xlength = gs.xsize * gs.hscale;
  gs.ylength = gs.ysize * gs.vscale;
  gs.hei = gs.ylength / 23;
}

void graph_free_data() {
  for (auto &d : gs.ds) d.reset();
  gs.bars.clear();
  gs.fills.clear();
  gs.lets.clear();
  gs.hists.clear();
  grid_forget();
  gcontour_forget();
  colormap_reset();
  gs.values.clear();
  // clear() alone keeps the capacity; this asks for the buffer's memory to be given back between
  // graphs.
  gs.values.shrink_to_fit();
  gs.vmiss.clear();
  gs.vmiss.shrink_to_fit();
  for (auto &a : gs.axes) {
    a.title.clear();
    a.names.clear();
  }
}

void graph_reset() {
  graph_free_data();
  gs.minus = minus_default;
  gs.key_offx = gs.key_offy = gs.key_hei = 0;
  gs.key_pos.clear();
  gs.key_nobox = 0;
  gs.nobox = 0;
  font_make_room();
  gs.hscale = gs.vscale = 0.7;
  for (int n = 1; n <= 4; n++) {
    gs.grid[n] = 0;
    axis_reset(n);
  }
  // Inverted limits, so that the first point read replaces both the smallest and the largest.
  gs.dxmin = gs.dymin = 1e30;
  gs.dxmax = gs.dymax = -1e30;
  gs.ndata = 0;
  g_get_usersize(&gs.xsize, &gs.ysize);
  const graph_area_rec *f = graph_area_in_use();
  if (f) {
    gs.xsize = f->w;
    gs.ysize = f->h;
  }
  graph_box();
  // Must follow graph_box, which sets hei from the box height.
  if (f) gs.hei = f->hei; // a TITLE takes its size from it
  // graph_free_data emptied slot 0 with the other sets, so the template has to be made again here.
  gs.ds[0] = std::make_unique<dataset_rec>();
  gs.ds[0]->lwidth = -1;
  gs.lines_drawn = 0;
}
