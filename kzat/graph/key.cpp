// The key (see key.h).
#include "kzat/graph/key.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kzat/compiler/names.h"
#include "kzat/base/msg.h"
#include "kzat/graph/dataset.h"
#include "kzat/graph/gdraw.h"
#include "kzat/graph/gstate.h"
#include "kzat/graphics/markdraw.h"
#include "kzat/text/text.h"

namespace {

constexpr colortyp key_white = 0x01FFFFFF; // the background that blanks the key area

// The lower-left corner of a key of w by h: beside the current point when an
// offset is given, else at a corner of the most recent graph's axes box.
void key_corner(double offx, double offy, const char *pos, double w, double h, double &kx,
                double &ky) {
  if (offx != 0 || offy != 0) {
    g_get_xy(&kx, &ky);
    kx += offx;
    ky += offy;
    return;
  }
  const graph_window_rec &win = graph_window();
  std::string p = pos ? pos : "";
  if (p == "TL") {
    kx = win.left;
    ky = win.top - h;
  } else if (p == "BL") {
    kx = win.left;
    ky = win.bottom;
  } else if (p == "BR") {
    kx = win.right - w;
    ky = win.bottom;
  } else {
    if (!p.empty() && p != "TR") msg_printf("Expecting POS BL,BR,TR or TL \n");
    kx = win.right - w;
    ky = win.top - h;
  }
}

// The word argument after word k (over one blank word, quotes removed); k
// moves onto it.
std::string word_arg(const std::vector<std::string> &toks, int &k) {
  graph_skip_blank(toks, k);
  return graph_unquote(graph_tok(toks, ++k));
}

// The settings a BEGIN KEY block collects.
struct key_settings {
  double offx = 0, offy = 0; // key offset
  double hei = 0;            // key text height; 0 = current
  int nobox = 0;             // 1 = neither background nor frame
  std::string pos;           // key position word
  std::vector<key_entry> entries; // entry 1 first
  bool full_reported = false;     // the too-many message was given
};

// Reads one line of a BEGIN KEY block into the settings.
void key_line(key_settings &ks, const std::vector<std::string> &toks, double hei0) {
  const int count = static_cast<int>(toks.size()) - 1;
  key_entry spare;             // takes the words of entries beyond the limit
  key_entry *cur = ks.entries.empty() ? nullptr : &ks.entries.back();
  for (int k = 1; k <= count; k++) {
    if (k < count && graph_tok(toks, k)[0] == ' ') k++; // one blank word before a word
    const std::string w = graph_tok(toks, k);
    if (w == "OFFSET") {
      ks.offx = graph_value(toks, k);
      ks.offy = graph_value(toks, k);
      continue;
    }
    if (w == "NOBOX") {
      ks.nobox = 1;
      continue;
    }
    if (w == "HEI") {
      ks.hei = graph_value(toks, k);
      continue;
    }
    if (w == "POSITION" || w == "POS" || w == "JUSTIFY") {
      ks.pos = word_arg(toks, k);
      continue;
    }
    // An entry word at the start of a line begins a new entry; so does one
    // later in a line before any entry exists (HEI 0.5 TEXT ... reads as the
    // user meant it).
    if (k == 1 || !cur) {
      if (static_cast<int>(ks.entries.size()) < key_max_entries) {
        ks.entries.emplace_back();
        cur = &ks.entries.back();
      } else {
        if (!ks.full_reported)
          msg_printf("Too many entries in key (at most %d), the rest left out \n", key_max_entries);
        ks.full_reported = true;
        spare = key_entry();
        cur = &spare;
      }
    }
    if (w == "TEXT") {
      cur->text = word_arg(toks, k);
      cur->line = msg_line;
    } else if (w == "MARKER") {
      cur->marker = marker_by_name(word_arg(toks, k).c_str());
    } else if (w == "MSIZE") {
      cur->msize = graph_value(toks, k);
    } else if (w == "MSCALE") {
      cur->msize = graph_value(toks, k) * hei0;
    } else if (w == "COLOR") {
      cur->color = graph_color(toks, k);
    } else if (w == "FILL") {
      cur->fill = graph_color(toks, k);
    } else if (w == "LSTYLE") {
      cur->lstyle = word_arg(toks, k);
    } else if (w == "LINE") {
      cur->lstyle = "1";
    } else if (w == "LWIDTH") {
      cur->lwidth = graph_value(toks, k);
    } else {
      msg_printf("Unrecoginzed KEY sub command {%s} %d \n ", w.c_str(), k);
    }
  }
}

} // namespace

void key_render(const std::vector<key_entry> &entries, double offx, double offy, const char *pos,
                double hei, int nobox) {
  double sx, sy;
  g_get_xy(&sx, &sy);
  const int n = std::min(static_cast<int>(entries.size()), key_max_entries);
  if (n == 0) return;
  if (hei == 0) hei = g_get_hei();
  const double row = 1.2 * hei;
  std::vector<key_entry> e(entries.begin(), entries.begin() + n);
  bool line_col = false, marker_col = false, fill_col = false;
  for (key_entry &k : e) {
    if (k.lstyle.empty() && k.lwidth > 0) k.lstyle = "1";
    line_col = line_col || !k.lstyle.empty() || k.lwidth > 0;
    marker_col = marker_col || k.marker != 0;
    fill_col = fill_col || k.fill != 0;
  }
  g_set_hei(hei);
  double tw = 0;
  for (const key_entry &k : e) {
    if (k.text.empty()) continue;
    double x1, x2, y2, y1;
    MsgMute drawn_later; // the text says its faults when it is drawn
    text_measure(k.text.c_str(), x1, x2, y2, y1);
    tw = std::max(tw, x2);
  }
  const double w = (line_col ? 2 * row : 0) + (marker_col ? 1.5 * row : 0) +
                   (fill_col ? 1.3 * row : 0) + tw + 1.2 * row;
  const double h = n * row + 1.2 * row - 0.3 * hei;
  double kx, ky;
  key_corner(offx, offy, pos, w, h, kx, ky);

  const colortyp color0 = g_get_color();
  g_set_fill(key_white);
  if (!nobox) g_box_fill(kx, ky, kx + w, ky + h);
  g_set_color(color0);
  for (int i = n; i >= 1; i--) {
    const key_entry &k = e[i - 1];
    g_move(kx + 0.6 * row, ky + 0.6 * row + (n - i) * row);
    if (k.color) g_set_color(k.color);
    const double alpha0 = g_get_alpha();
    g_set_alpha(alpha0 * k.alpha);
    if (marker_col) {
      g_rmove(row / 2, 0.35 * hei);
      if (k.marker) g_marker(k.marker, k.msize != 0 ? k.msize : hei, 1);
      g_rmove(row, -0.35 * hei);
    }
    if (line_col) {
      g_set_line_style(k.lstyle.c_str());
      double lw0 = g_get_line_width();
      g_set_line_width(k.lwidth);
      g_rmove(0, 0.3 * row);
      if (!k.lstyle.empty()) g_rline(1.5 * row, 0);
      else g_rmove(1.5 * row, 0);
      g_rmove(row / 2, -0.3 * row);
      g_set_line_style("1");
      g_set_line_width(lw0);
    }
    g_set_alpha(alpha0);
    if (fill_col) {
      if (k.fill) {
        g_set_fill(k.fill);
        double x, y;
        g_get_xy(&x, &y);
        g_box_fill(x, y, x + 0.7 * row, y + 0.66 * row);
        g_box_stroke(x, y, x + 0.7 * row, y + 0.66 * row);
      }
      g_rmove(1.3 * row, 0);
    }
    // Texts are in the colour the key started with.
    if (k.color) g_set_color(color0);
    g_set_just(g_just_default);
    if (!k.text.empty()) {
      MsgAt at(k.line);
      g_text(k.text.c_str());
    }
  }
  if (!nobox) g_box_stroke(kx, ky, kx + w, ky + h);
  g_move(sx, sy);
}

void key_draw(double offx, double offy, const char *pos, double hei, int nobox) {
  std::vector<key_entry> entries;
  const graph_state &g = graph_get();
  for (int j = 1; j <= g.ndata && static_cast<int>(entries.size()) < key_max_entries; j++) {
    const dataset_rec *d = dataset_get(j);
    if (!d || d->key.empty()) continue;
    key_entry k;
    k.lstyle = d->lstyle.empty() && d->line == 1 ? std::string("1") : d->lstyle;
    k.color = graph_set_color(j);
    k.alpha = d->alpha;
    k.fill = d->key_fill;
    k.marker = d->marker;
    k.msize = d->msize;
    k.lwidth = d->lwidth;
    k.text = d->key;
    k.line = d->key_line;
    entries.push_back(std::move(k));
  }
  key_render(entries, offx, offy, pos, hei, nobox);
}

void key_block(const ProgramBlock &block) {
  key_settings ks;
  const double hei0 = g_get_hei(); // MSCALE scales the height current at BEGIN KEY
  std::vector<std::string> toks;
  for (const BlockLine &bl : block.lines) {
    msg_line = bl.line; // messages name the key line they are about
    graph_cut(bl.text, toks);
    key_line(ks, toks, hei0);
  }
  program_block_check(block);
  key_render(ks.entries, ks.offx, ks.offy, ks.pos.c_str(), ks.hei, ks.nobox);
}
