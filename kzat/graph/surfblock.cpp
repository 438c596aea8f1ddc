/*
 * Reads the lines of a surface block into one local Settings, then draws from it, so no setting
 * carries over to the next block. The first pass only records: a later line of the same kind
 * replaces the earlier one, while LET lines pile up. After the last line the LETs run, the box and
 * face colours are filled in, and the grid is looked up and drawn.
 */
#include "kzat/graph/surfblock.h"

#include <string>
#include <vector>

#include "kzat/base/msg.h"
#include "kzat/graph/gstate.h"
#include "kzat/graph/colormap.h"
#include "kzat/graph/gridlet.h"
#include "kzat/graphics/graphics.h"
#include "kzat/grid/grid_read.h"
#include "kzat/grid/surface.h"

namespace {

struct Settings {
  std::string grid;               // the grid's word; empty = no GRID line yet
  std::vector<std::string> lets;  // LET lines, run at the end in order
  std::vector<std::vector<std::string>> let_words; // their words
  SurfaceView view;               // everything else
  bool sized = false;             // SIZE given
  bool shaded = false;            // COLORMAP given
  Palette palette;                // its palette
};

std::string text_arg(const std::vector<std::string> &toks, int &k) {
  graph_skip_blank(toks, k);
  return graph_unquote(graph_tok(toks, ++k));
}

// Words start at toks[1]. Each branch leaves k on the last word it used, which the check for
// leftover words at the end relies on.
void surface_line(Settings &s, const std::string &line, const std::vector<std::string> &toks) {
  if (toks.size() < 2) return; // a blank or comment line
  const std::string &w = toks[1];
  int k = 1;
  if (w == "GRID") {
    if (toks.size() < 3) msg_printf("Expecting GRID Gn or GRID file \n");
    else s.grid = toks[2];
    k = 2;
  } else if (w == "LET") {
    // Text and words are pushed together because surface_block pairs the two lists by index.
    s.lets.push_back(line);
    s.let_words.push_back(toks);
    return;
  } else if (w == "VIEW") {
    s.view.azimuth = graph_value(toks, k);
    s.view.elevation = graph_value(toks, k);
    // Written as a negated range test so that NaN also falls back to 30.
    if (!(s.view.elevation >= -90 && s.view.elevation <= 90)) {
      msg_printf("VIEW elevation %g out of range -90..90, 30 used \n", s.view.elevation);
      s.view.elevation = 30;
    }
  } else if (w == "MESH") {
    double n = graph_value(toks, k);
    // The bounds come before the cast, so NaN or a value too big for int never reaches it; a
    // refused value leaves mesh unchanged.
    if (n >= 1 && n <= 1e6) s.view.mesh = static_cast<int>(n);
    else msg_printf("MESH %g is not a whole number of grid lines, 1 or more \n", n);
  } else if (w == "COLORMAP") {
    s.shaded = colormap_palette_word(text_arg(toks, k), s.palette);
  } else if (w == "NOHIDDEN") s.view.hidden = false;
  else if (w == "SIZE") {
    s.view.width = graph_value(toks, k);
    s.view.height = graph_value(toks, k);
    s.sized = true;
  } else if (w == "XTITLE") s.view.xtitle = text_arg(toks, k);
  else if (w == "YTITLE") s.view.ytitle = text_arg(toks, k);
  else if (w == "ZTITLE") s.view.ztitle = text_arg(toks, k);
  else if (w == "TITLE") s.view.title = text_arg(toks, k);
  else if (w == "COLOR") s.view.color = graph_color(toks, k);
  else if (w == "LWIDTH") s.view.lwidth = graph_value(toks, k);
  else if (w == "HEI") s.view.hei = graph_value(toks, k);
  else {
    msg_printf("Expecting SURFACE sub command, found {%s} pos %d \n", w.c_str(), 1);
    return;
  }
  // For GRID G1 G2, k is 2, so G2 is reported at pos 3.
  for (size_t extra = static_cast<size_t>(k) + 1; extra < toks.size(); extra++)
    msg_printf("Expecting SURFACE sub command, found {%s} pos %d \n", toks[extra].c_str(), int(extra));
}

} // namespace

void surface_block(const ProgramBlock &block) {
  Settings s;
  std::vector<std::string> toks;
  for (const BlockLine &bl : block.lines) {
    msg_line = bl.line;
    graph_cut(bl.text, toks);
    surface_line(s, bl.text, toks);
  }
  program_block_check(block);
  msg_line = block.end; // what drawing says is about the END SURFACE line
  // Running these after every line is read lets GRID name a grid that a later LET makes.
  for (size_t i = 0; i < s.lets.size(); i++) gridlet_run(s.lets[i], s.let_words[i]);
  double cx, cy;
  g_get_xy(&cx, &cy);
  if (!s.sized) g_get_usersize(&s.view.width, &s.view.height);
  s.view.left = cx;
  s.view.bottom = cy;
  // Faces are painted over the lines behind them: only where the device
  // fills areas; the plotter keeps its hidden lines.
  if (s.shaded && g_get_type().find("FILLPATH") != std::string::npos)
    for (int k = 0; k < palette_size; k++) {
      // Packs 1 in the top byte, then red, green and blue: 255, 128, 0 gives 0x01FF8000.
      d_rgba c = s.palette.lut[static_cast<size_t>(k)];
      s.view.faces.push_back(0x01000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
  if (s.grid.empty()) msg_printf("No GRID line in the surface block, nothing drawn \n");
  else if (const Grid *g = grid_lookup(s.grid); g && grid_usable(*g, s.grid)) surface_draw(*g, s.view);
  // Must follow the drawing, which still uses the grid g points to; it runs even when nothing was
  // drawn.
  grid_forget();
  g_move(cx, cy);
}
