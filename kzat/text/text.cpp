#include "kzat/text/text.h"

#include <cctype>
#include <string>

#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/graphics/graphics.h"
#include "kzat/text/font.h"
#include "kzat/text/layout.h"
#include "lib/expr/eval.h"
#include "lib/expr/polish.h"

namespace {

constexpr double default_width = 400.0;  // the width of a text that has none
constexpr size_t font_name_max = 90;     // characters of a font name looked at
constexpr unsigned char para_code = 255; // a blank line becomes this paragraph break

struct TextState {
  std::vector<int32_t> pcode; // the laid-out pcode of the last text
  bool measuring = false;     // drawing only computes positions and bounds
  double box[4] = {};         // last measured box: x1, x2, y2, y1
  double end_x = 0, end_y = 0; // end point of the last text drawn or measured
  int evaluating = 0;         // a font-name expression is being evaluated
};
TextState tx;

bool debugging() { return (zat_debug & debug_text) != 0; }

// The bounds are borrowed for measuring; these keep the caller's.
struct SavedBounds {
  double x1, y1, x2, y2;
  SavedBounds() {
    g_get_bounds(&x1, &y1, &x2, &y2);
    g_init_bounds();
  }
  void put_back() const {
    g_init_bounds();
    if (x1 <= x2) {
      g_update_bounds(x1, y1);
      g_update_bounds(x2, y2);
    }
  }
};

// The bounds as a box, all 0 when nothing was added.
void read_box(double &x1, double &y1, double &x2, double &y2) {
  g_get_bounds(&x1, &y1, &x2, &y2);
  if (x1 > x2) x1 = y1 = x2 = y2 = 0;
}

// Whether the device fills areas itself (else its fills are hatched).
bool can_fill() { return g_get_type().find("FILLPATH") != std::string::npos; }

void draw_pcode(double x, double y) {
  const auto &pc = tx.pcode;
  double h = 1.0;
  if (debugging()) {
    msg_printf("---TEXT DRAW, ilen = %zu \n", pc.size());
    msg_printf("Current x y, %g %g \n", x, y);
  }
  TexWalk walk(pc);
  for (TexItem it; walk.next(it);) {
    size_t i = it.at;
    if (it.kind == TexWord::zero) {
      if (debugging()) msg_printf("zero");
      continue;
    }
    if (it.kind != TexWord::item) {
      msg_printf("dud3 pcode in text pcode %d %zu \n", it.op, i);
      continue;
    }
    auto f = [&](int k) { return tex_float(pc[i + static_cast<size_t>(k)]); };
    switch (it.op) {
    case tex_char: {
      int font = pc[i + 1] / 256, code = pc[i + 1] % 256;
      double x1, y1, x2, y2;
      font_load(font);
      font_char_box(font, code, x1, y1, x2, y2);
      g_update_bounds(x + x1 * h, y + y1 * h);
      g_update_bounds(x + x2 * h, y + y2 * h);
      if (!tx.measuring) {
        g_move(x, y);
        g_char(font, code);
      }
      x += f(2);
      break;
    }
    case tex_glue:
    case tex_setglue: x += f(1); break;
    case tex_move:
      x += f(1);
      y += f(2);
      break;
    case tex_rule:
      g_update_bounds(x, y);
      g_update_bounds(x + f(1), y + f(2));
      if (!tx.measuring && f(1) > 0) g_box_fill(x, y, x + f(1), y + f(2));
      break;
    case tex_mathrule:
      g_update_bounds(x, y);
      g_update_bounds(x + f(1), y + f(2));
      if (tx.measuring || f(1) <= 0) break;
      // A plotter's hatching would leave a rule this thin empty.
      if (can_fill()) {
        g_box_fill(x, y, x + f(1), y + f(2));
      } else {
        g_move(x, y + f(2) / 2);
        g_line(x + f(1), y + f(2) / 2);
      }
      break;
    case tex_height:
      h = f(1);
      g_set_hei(h);
      break;
    case tex_font: font_load(pc[i + 1]); break;
    default: break; // newline, paragraph, colour, nothing
    }
  }
  tx.end_x = x;
  tx.end_y = y;
  if (debugging()) msg_printf("---TEXT DRAW, DONE. %g %g \n", x, y);
}

// Measures text set at the origin: the box through the bounds.
void measure_block(const char *text, double width) {
  tx.measuring = true;
  text_block(text, width, 0);
  tx.measuring = false;
}

// The valid names, four to a line, after the caller's heading.
void list_fonts() {
  int shown = 0;
  for (int f = 1; f <= font_highest(); f++) {
    std::string n = font_name(f);
    if (n.empty()) continue;
    if (++shown % 4 == 0) msg_printf("  {%s} \n", n.c_str());
    else msg_printf("  {%s} ", n.c_str());
  }
  if (shown % 4) msg_printf("\n"); // messages reach the user a whole line at a time
}

std::string upper_name(const char *name) {
  std::string s(name ? name : "");
  if (s.size() > font_name_max) s.resize(font_name_max);
  for (auto &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool is_expression(const std::string &s) { return (!s.empty() && s[0] == '"') || s.find('$') != std::string::npos; }

// The number of a plain font name, 0 when the list has none of that name.
int lookup_font(const std::string &s) {
  if (font_highest() == 0) font_read_list();
  if (s.empty()) return 0; // unassigned numbers have empty names: nothing to match
  for (int f = 1; f <= font_highest(); f++)
    if (font_name(f) == s) return f;
  return 0;
}

} // namespace

void text_block(const char *text, double width, int) {
  text_set_cur(g_get_font(), g_get_hei());
  font_load(text_cur_font());
  text_spacing().lineskip = 1.0;
  text_spacing().parskip = 2.5;
  tx.pcode.clear();
  if (!text) {
    if (debugging()) msg_printf("TEXT_BLOCK, Passed NULL pointer \n");
    return;
  }
  if (!*text) return;
  text_init();
  std::string t(text);
  for (size_t i = 1; i < t.size(); i++)
    if (t[i] == '\n' && t[i - 1] == '\n') t[i] = static_cast<char>(para_code);
  // The line feed's category is this text's before expanding: otherwise a
  // macro name at a line's end would swallow the line feed as a blank or
  // not, by what the text before this one was.
  if (width != 0) {
    text_set_category('\n', cat_space);
  } else {
    text_set_category('\n', cat_eol);
    width = default_width;
  }
  std::string expanded;
  text_expand_start();
  text_macro_expand(t, expanded);
  text_compile(expanded, tx.pcode);
  text_layout(tx.pcode, width);
  if (tx.measuring) {
    draw_pcode(0, 0);
  } else {
    double x, y;
    g_get_xy(&x, &y);
    draw_pcode(x, y);
  }
  g_set_font(text_cur_font());
  g_set_hei(text_cur_hei());
}

void text_draw(const char *text, double width, int just) {
  text_set_base_hei(g_get_hei());
  SavedBounds saved;
  measure_block(text, width);
  double x1, y1, x2, y2;
  read_box(x1, y1, x2, y2);
  double px, py;
  g_get_xy(&px, &py);
  double sx = px, sy = py;
  g_dotjust(&sx, &sy, x1, x2, y2, y1, just);
  g_move(sx, sy);
  saved.put_back();
  draw_pcode(sx, sy);
  g_move(px, py);
}

void text_measure(const char *text, double &x1, double &x2, double &y2, double &y1) {
  text_set_base_hei(g_get_hei());
  SavedBounds saved;
  measure_block(text, 0);
  read_box(x1, y1, x2, y2);
  tx.box[0] = x1;
  tx.box[1] = x2;
  tx.box[2] = y2;
  tx.box[3] = y1;
  saved.put_back();
}

void text_draw_last(int just) {
  double px, py;
  g_get_xy(&px, &py);
  double sx = px, sy = py;
  g_dotjust(&sx, &sy, tx.box[0], tx.box[1], tx.box[2], tx.box[3], just);
  g_move(sx, sy);
  draw_pcode(sx, sy);
  g_move(px, py);
}

void text_end(const char *text, double &x, double &y) {
  // The base height is that of this text, as for every other text command.
  text_set_base_hei(g_get_hei());
  SavedBounds saved;
  measure_block(text, 0);
  x = tx.end_x;
  y = tx.end_y;
  saved.put_back();
}

void text_get_end(double &x, double &y) {
  x = tx.end_x;
  y = tx.end_y;
}

int text_font_number(const char *name) {
  std::string s = upper_name(name);
  // CVTFONT hands its evaluated text back here: that text is a plain name,
  // whatever it looks like, so that a name cannot evaluate itself for ever.
  if (is_expression(s) && tx.evaluating == 0) {
    std::vector<int32_t> pc;
    int plen = 0, rtype = 1;
    polish(("cvtfont(" + s + ")").c_str(), pc, plen, rtype);
    if (plen == 0) return 1;
    int cp = 0, type = 0;
    double cell = 0;
    std::string str;
    tx.evaluating++;
    eval(pc.data(), plen, cp, cell, str, type);
    tx.evaluating--;
    int f = eval_cell_word(cell);
    // Arithmetic on a font value leaves a number that names no font: it is
    // an invalid name like any other.
    if (text_font_known(f)) return f;
    if (f <= 0) return 1;
  } else if (int f = lookup_font(s)) {
    return f;
  }
  msg_printf("Invalid font name {%s}, NFNT %d expecting one of: \n\t", s.c_str(), font_highest());
  list_fonts();
  return 1;
}

bool text_font_known(int f) {
  if (font_highest() == 0) font_read_list();
  return f > 0 && f <= font_highest() && !font_name(f).empty();
}

void text_font_constant(const char *name, std::vector<int32_t> &pcode) {
  std::string s = upper_name(name);
  int plen = static_cast<int>(pcode.size());
  if (is_expression(s)) {
    int rtype = 1;
    polish(("cvtfont(" + s + ")").c_str(), pcode, plen, rtype);
    return;
  }
  int f = lookup_font(s);
  if (f == 0) {
    msg_printf("Invalid font name {%s}, expecting one of: \n\t", s.c_str());
    list_fonts();
    f = 1;
  }
  pcode.push_back(pcode_constant);
  pcode.push_back(f);
}

const std::vector<int32_t> &text_last_pcode() { return tx.pcode; }
