#include "kzat/exec/exec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "kzat/compiler/keyword.h"
#include "kzat/compiler/record.h"
#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/base/program.h"
#include "kzat/exec/arrow.h"
#include "kzat/exec/objects.h"
#include "kzat/graph/graph.h"
#include "kzat/graph/gstate.h"
#include "kzat/graph/key.h"
#include "kzat/graph/panels.h"
#include "kzat/graph/surfblock.h"
#include "kzat/graphics/curves.h"
#include "kzat/graphics/eps.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "kzat/graphics/markdraw.h"
#include "kzat/text/charset.h"
#include "kzat/text/font.h"
#include "kzat/text/text.h"
#include "kzat/text/textblock.h"
#include "lib/expr/eval.h"
#include "lib/expr/rng.h"
#include "lib/expr/sub.h"
#include "lib/expr/var.h"
#include "lib/platform/check.h"
#include "lib/platform/console.h"

namespace {

constexpr int for_max = 29;  // nested FOR loops
constexpr int path_max = 3;  // nested BEGIN PATH levels
constexpr int box_max = 9;   // nested BEGIN BOX and BEGIN NAME levels

struct ForLevel {
  int line = 0;     // stored line index of the FOR line
  double step = 1;  // added to the variable at every NEXT
  const int32_t *rec = nullptr; // the FOR's stored record, nullptr when it ran from elsewhere
  int len = 0;                  // its length in words
  bool utf8 = false;            // its texts are UTF-8
  bool quiet = false;           // no tracing, debug output or kept comments: NEXT may go on at once
  bool fixed = false;           // start and limit are lone numbers
  double limit = 0;             // the limit, when fixed
};

struct PathLevel {
  double x = 0, y = 0; // current point at BEGIN PATH, restored at END PATH
  bool stroke = false; // STROKE given
  colortyp fill = 0;   // fill colour, 0 = no fill
  bool clip = false;   // CLIP given
};

struct BoxLevel {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0; // outer bounds saved at BEGIN
  double margin = 0;    // ADD: widening on all four sides
  colortyp fill = 0;    // fill colour, 0 = no fill
  bool content_kept = false; // the device keeps the content apart, to paint the fill beneath it
  bool nostroke = false; // no outline
  std::string name;     // name the widened rectangle gets, empty = none
};

struct Exec {
  bool first_call = true;  // the device description is still to be read
  void (*bigfile)(const char *name) = nullptr; // the driver's big file runner
  bool picture_open = false; // SIZE or the default page has opened the picture
  bool skip_else = false;  // IF was false: skipping to ELSE or END IF
  bool skip_endif = false; // ELSE after a true IF: skipping to END IF
  int if_nest = 0;         // IF blocks met while skipping (both modes)
  bool loop_skip = false;  // a finished FOR: skipping to its NEXT
  int loop_nest = 0;       // FOR lines met while loop-skipping
  bool next_pending = false; // the next FOR line continues its loop
  int for_depth = 0;       // FOR levels in use
  ForLevel fors[for_max + 1];   // levels 1..for_max
  int path_depth = 0;      // open BEGIN PATH levels
  int path_refused = 0;    // BEGIN PATH levels beyond path_max, still to be ended
  PathLevel paths[path_max + 1]; // levels 1..path_max
  int box_depth = 0;       // open BEGIN BOX / BEGIN NAME levels
  int box_refused = 0;     // levels beyond box_max, still to be ended
  BoxLevel boxes[box_max + 1];   // levels 1..box_max
};
Exec ex;

bool trace() { return (zat_debug & debug_exec) != 0; }

// --- reading the record -----------------------------------------------------

// One evaluated item: a number, a text, or the 32-bit integer of a colour,
// font or marker item.
struct Value {
  double num = 0;    // numeric result
  int32_t word = 0;  // integer carried in the result cell
  std::string text;  // string result
  int type = 0;      // 0 nothing, 1 number, 2 string
};

// The item at pos, read as the record holds it; past the record there is
// nothing to give.
Value item_at(const int32_t *rec, int len, int &pos) {
  Value v;
  if (pos >= len) return v;
  double cell = 0;
  eval(rec, len, pos, cell, v.text, v.type);
  v.num = cell;
  v.word = eval_cell_word(cell);
  return v;
}

// An item the verb's layout places at pos. The compiler writes every element
// of a layout, a failed argument as the empty expression (record.h), so the
// item is there, whole; a record cut short or laid out otherwise would read
// as zeros, which the checks catch instead of absorbing.
void check_item(const int32_t *rec, int len, int pos) {
  ZAT_CHECK(pos >= 0 && pos < len, "the layout places an item here");
  ZAT_CHECK(rec[pos] == rec_expression || rec[pos] == rec_constant, "an item starts with its marker");
  ZAT_CHECK(pos + rec_item_words(rec, len, pos) <= len, "the item ends inside the record");
}
Value value_at(const int32_t *rec, int len, int &pos) {
  check_item(rec, len, pos);
  return item_at(rec, len, pos);
}
// A number needs no Value: the text goes to one scratch string, read by nobody.
double num_at(const int32_t *rec, int len, int &pos) {
  check_item(rec, len, pos);
  if (pos >= len) return 0;
  return eval_num(rec, len, pos);
}
int32_t word_at(const int32_t *rec, int len, int &pos) { return value_at(rec, len, pos).word; }
std::string text_at(const int32_t *rec, int len, int &pos) { return value_at(rec, len, pos).text; }

// Slot k of an area of n slots at word area; the compiler reserves the whole
// area, whatever options the line gave.
int32_t slot(const int32_t *rec, int len, int area, int n, int k) {
  ZAT_CHECK(k >= 1 && k <= n, "the slot is one of the area's");
  ZAT_CHECK(area >= 1 && area + n <= len, "the area lies inside the record");
  return rec_slot(rec, len, area, k);
}

bool opt_present(const int32_t *rec, int len, int area, int n, int k) { return slot(rec, len, area, n, k) > 0; }

// The argument of option slot k (its expression or constant item), which the
// compiler appends after the area.
Value opt_value(const int32_t *rec, int len, int area, int n, int k) {
  if (!opt_present(rec, len, area, n, k)) return Value{};
  int at = rec_option_pos(rec, len, area, k);
  return value_at(rec, len, at);
}

// --- skip modes -------------------------------------------------------------

int end_type(const int32_t *rec, int len) { return slot(rec, len, rec_end_area, area_end, slot_end_type); }

// True when the line is taken by one of the skip modes.
bool skipping(int code, const int32_t *rec, int len) {
  if (ex.skip_else) {
    if (trace()) msg_printf("SKIP in skip findelse \n");
    if (code == cmd_else && ex.if_nest == 0) ex.skip_else = false;
    if (code == cmd_end && end_type(rec, len) == blk_if) {
      if (ex.if_nest == 0) ex.skip_else = false;
      else ex.if_nest--;
    }
    if (code == cmd_if) ex.if_nest++;
    return true;
  }
  if (ex.skip_endif) {
    if (trace()) msg_printf("SKIP, findendif \n");
    if (code == cmd_end) {
      int type = end_type(rec, len);
      if (type == blk_if) {
        if (ex.if_nest == 0) ex.skip_endif = false;
        else ex.if_nest--;
      } else {
        msg_printf("Wrong end %d \n", type);
      }
    }
    if (code == cmd_if) ex.if_nest++;
    return true;
  }
  if (ex.loop_skip) {
    if (code == cmd_for) ex.loop_nest++;
    if (code == cmd_next) {
      if (ex.loop_nest == 0) ex.loop_skip = false;
      else ex.loop_nest--;
    }
    return true;
  }
  return false;
}

// --- commands -----------------------------------------------------------------

// A loop whose count cannot be finite: a NaN start, limit or step, a step
// that cannot move the variable (0, or too small for its size) and a limit
// the first step does not pass, or a limit at infinity in the step's
// direction. Such a loop is not run at all.
bool for_never_ends(double start, double limit, double step) {
  if (std::isnan(start) || std::isnan(limit) || std::isnan(step)) return true;
  double first = start + step;
  if ((first > limit && step >= 0) || (first < limit && step <= 0)) return false; // one pass
  if (first == start || std::isinf(start)) return true;
  return (step > 0 && limit == HUGE_VAL) || (step < 0 && limit == -HUGE_VAL);
}

void do_for(int line, const int32_t *rec, int len) {
  int pos = 1; // after the code word: the variable, start, limit and the STEP area
  int var = rec_word(rec, len, pos++);
  if (!ex.next_pending) {
    if (ex.for_depth >= for_max) {
      // No level left to loop with: pass over the body to the matching NEXT.
      msg_printf("Too many nested FOR loops (at most %d), loop skipped \n", for_max);
      ex.loop_skip = true;
      ex.loop_nest = 0;
      return;
    }
    double first = 0;
    ForLevel bounds;
    bounds.fixed = eval_is_number(rec, len, pos, first);
    double start = num_at(rec, len, pos);
    bounds.fixed = bounds.fixed && eval_is_number(rec, len, pos, bounds.limit);
    double limit = num_at(rec, len, pos); // read again at every NEXT
    double step = opt_present(rec, len, pos, area_step, slot_step) ? opt_value(rec, len, pos, area_step, slot_step).num : 1;
    if (for_never_ends(start, limit, step)) {
      msg_printf("FOR loop never ends (from %g to %g step %g), loop skipped \n", start, limit, step);
      ex.loop_skip = true;
      ex.loop_nest = 0;
      return;
    }
    ForLevel &lv = ex.fors[++ex.for_depth];
    lv = bounds;
    lv.line = line;
    lv.step = step;
    lv.rec = gpcode(line) == rec ? rec : nullptr; // the store holds its records for the whole run
    lv.len = len;
    lv.utf8 = charset_utf8_texts();
    lv.quiet = lv.rec && zat_debug == 0 && !zat_trace && !g_keeps_comments();
    var_set(var, start);
    return;
  }
  ex.next_pending = false;
  if (ex.for_depth == 0) return; // nothing to continue (cannot happen after NEXT)
  ForLevel &lv = ex.fors[ex.for_depth];
  // The start is evaluated again only for what evaluating it may show; a
  // lone number shows nothing, so it is passed over. Bounds that are both
  // lone numbers are not read again at all.
  double limit = lv.limit;
  if (!lv.fixed || !eval_numbers_quiet()) {
    check_item(rec, len, pos);
    if (pos < len && !eval_skip_number(rec, len, pos)) eval_num(rec, len, pos);
    limit = num_at(rec, len, pos);
  }
  double value = var_get(var) + lv.step;
  var_set(var, value);
  if (trace()) msg_printf("got back %f \n", value);
  // A limit or a loop variable the body made NaN can never be passed.
  bool lost = std::isnan(value) || std::isnan(limit);
  if (lost) msg_printf("FOR loop never ends (at %g to %g step %g), loop ended \n", value, limit, lv.step);
  if (lost || (value > limit && lv.step >= 0) || (value < limit && lv.step <= 0)) {
    ex.loop_skip = true;
    ex.loop_nest = 0;
    ex.for_depth--;
  }
}

// NEXT goes on with its FOR at once when nothing would tell the difference:
// no tracing or debug output (which shows the FOR line run again), a device
// that throws comments away, a FOR that is a stored line and a NEXT whose
// caller goes on from `line` (a big file's lines are not stored, and its
// reader does not). The FOR line is then not dispatched again: it is what
// it would do there, with its messages about its own line. A finished loop
// still passes over its body from the FOR line, as it always has.
bool next_continues_for(int &line, const ForLevel &lv) {
  // The keyboard is left to the next line's poll; a raised flag stops here,
  // before the FOR line, as it would have.
  if (!lv.quiet || line < 1 || line > program_lines() || abort_raised()) return false;
  int for_line = lv.line;
  msg_line = for_line;
  charset_set_utf8(lv.utf8);
  ex.next_pending = true;
  do_for(for_line, lv.rec, lv.len);
  line = for_line;
  return true;
}

void do_next(int &line) {
  if (ex.for_depth > 0) {
    if (next_continues_for(line, ex.fors[ex.for_depth])) return;
    line = ex.fors[ex.for_depth].line - 1;
    ex.next_pending = true;
    if (trace()) msg_printf("%%FOR   Setting line back to %d  nloop %d \n ", line, ex.for_depth);
  } else {
    msg_printf("Next without for\n");
  }
}

void do_fopen() {
  std::string answer;
  msg_printf("FOPEN TEST MEASURE \n");
  con_read_line(answer);
  con_read_line(answer);
  double x1, x2, y2, y1;
  for (int i = 0; i < 5000; i++) text_measure("test string", x1, x2, y2, y1);
  msg_printf("Fopen test completed **********\n");
  con_read_line(answer);
}

void do_set(const int32_t *rec, int len, int &pos) {
  while (pos < len) {
    int item = rec[pos];
    int at = pos++;
    int sub = item - set_item;
    if (trace()) msg_printf("set sub command %d \n", sub);
    switch (sub) {
    case set_hei: g_set_hei(num_at(rec, len, pos)); break;
    case set_font: {
      // A font expression with arithmetic in it can leave a number that
      // names no font; the font in use stays.
      int f = word_at(rec, len, pos);
      if (f == 0 || text_font_known(f)) g_set_font(f);
      else msg_printf("Invalid font number %d, font not changed \n", f);
      break;
    }
    case set_just: g_set_just(rec_word(rec, len, pos++)); break;
    case set_color: g_set_color(static_cast<colortyp>(word_at(rec, len, pos))); break;
    case set_dashlen: g_set_dash_len(num_at(rec, len, pos)); break;
    case set_lstyle: {
      // The style is the digits of a whole number; a value no int holds
      // (or no number at all) is refused and the style in use stays.
      double v = num_at(rec, len, pos);
      if (!(std::fabs(v) < 2147483648.0)) {
        msg_printf("Line style %g out of range, ignored \n", v);
        break;
      }
      char style[24];
      std::snprintf(style, sizeof style, "%d", static_cast<int>(v));
      g_set_line_style(style);
      break;
    }
    case set_lwidth: g_set_line_width(num_at(rec, len, pos)); break;
    case set_join: g_set_line_join(rec_word(rec, len, pos++)); break;
    case set_cap: g_set_line_cap(rec_word(rec, len, pos++)); break;
    case set_fontlwidth: g_set_font_width(num_at(rec, len, pos)); break;
    case set_minus: graph_set_minus(rec_word(rec, len, pos++) == 1); break;
    case set_alpha: {
      double a = num_at(rec, len, pos);
      if (g_alpha_ok(a)) g_set_alpha(a);
      break;
    }
    case set_seed: {
      // Any number is a seed: its whole part, taken as 64 bits.
      double v = num_at(rec, len, pos);
      rng_seed(std::isfinite(v) ? static_cast<uint64_t>(static_cast<int64_t>(std::clamp(v, -9.2e18, 9.2e18))) : 0);
      break;
    }
    default: msg_printf("Not a valid set sub command {%d} i=%d \n", item, at); break;
    }
  }
}

// PRINT: the values on one line of standard output, parted by a blank:
// numbers as %g, strings as they are. It is the script's own output, not a
// message: no line number, and the run's status does not count it.
void do_print(const int32_t *rec, int len, int &pos) {
  int n = pos < len ? rec[pos++] : 0;
  std::string out;
  for (int i = 0; i < n && pos < len; i++) {
    Value v = value_at(rec, len, pos);
    if (i > 0) out += ' ';
    if (v.type == 2) out += v.text;
    else {
      char num[32];
      std::snprintf(num, sizeof num, "%g", v.num);
      out += num;
    }
  }
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void do_write(const int32_t *rec, int len, int &pos) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  std::string out;
  while (pos < len) {
    if (rec[pos] != cmd_write) {
      msg_printf("WRITE, PCODE ERROR, %d  cp %d plen %d\n", rec[pos], pos, len);
      pos++;
      continue;
    }
    int type = rec_word(rec, len, pos + 1); // as compiled: 1 number, 2 string
    pos += 2;
    Value v = value_at(rec, len, pos);
    if (type == 2) {
      out += v.text;
    } else {
      char num[40];
      std::snprintf(num, sizeof num, "%g ", v.num);
      out += num;
    }
  }
  g_text(out.c_str());
  g_move(cx, cy);
}

// The ALPHA option of BOX and CIRCLE multiplies the opacity in use for the
// shape alone; returns the opacity to go back to.
double option_alpha(const int32_t *rec, int len, int area, int n) {
  double alpha0 = g_get_alpha();
  if (opt_present(rec, len, area, n, slot_alpha)) {
    double a = opt_value(rec, len, area, n, slot_alpha).num;
    if (g_alpha_ok(a)) g_set_alpha(alpha0 * a);
  }
  return alpha0;
}

void do_box(const int32_t *rec, int len, int &pos) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  double w = num_at(rec, len, pos), h = num_at(rec, len, pos);
  int area = pos;
  int just = slot(rec, len, area, area_box, slot_just);
  bool nostroke = slot(rec, len, area, area_box, slot_nostroke) != 0;
  if (trace()) {
    msg_printf("justify mask %d ", just);
    msg_printf("nostroke mask %d ", slot(rec, len, area, area_box, slot_nostroke));
    msg_printf("fill pointer %d \n", slot(rec, len, area, area_box, slot_fill));
  }
  double x1 = cx, y1 = cy, x2 = cx + w, y2 = cy + h;
  g_dojust(&x1, &y1, &x2, &y2, just);
  double alpha0 = option_alpha(rec, len, area, area_box);
  if (opt_present(rec, len, area, area_box, slot_fill)) {
    g_set_fill(static_cast<colortyp>(opt_value(rec, len, area, area_box, slot_fill).word));
    g_box_fill(x1, y1, x2, y2);
  }
  if (!nostroke) g_box_stroke(x1, y1, x2, y2);
  g_set_alpha(alpha0);
  if (opt_present(rec, len, area, area_box, slot_name))
    name_object(opt_value(rec, len, area, area_box, slot_name).text, x1, y1, x2, y2);
  pos = len;
}

void do_circle(const int32_t *rec, int len, int &pos) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  double r = num_at(rec, len, pos);
  int area = pos;
  double x1 = cx, y1 = cy, x2 = cx + r, y2 = cy + r;
  g_dojust(&x1, &y1, &x2, &y2, slot(rec, len, area, area_circle, slot_just));
  g_move(x1, y1);
  double alpha0 = option_alpha(rec, len, area, area_circle);
  if (opt_present(rec, len, area, area_circle, slot_fill)) {
    g_set_fill(static_cast<colortyp>(opt_value(rec, len, area, area_circle, slot_fill).word));
    g_circle_fill(r);
  }
  if (slot(rec, len, area, area_circle, slot_nostroke) == 0) g_circle_stroke(r);
  g_set_alpha(alpha0);
  // A named circle is the square around it, so that JOIN can reach it
  // (name.CI ends on the circle itself).
  if (opt_present(rec, len, area, area_circle, slot_name))
    name_object(opt_value(rec, len, area, area_circle, slot_name).text, x1 - r, y1 - r, x1 + r, y1 + r);
  g_move(cx, cy);
  pos = len;
}

// --- BEGIN and END ------------------------------------------------------------

bool bounds_empty(double xmin, double xmax) { return xmin > xmax; }

bool push_box() {
  if (ex.box_depth >= box_max) {
    msg_printf("Too many nested boxes (at most %d), box ignored \n", box_max);
    ex.box_refused++;
    return false;
  }
  BoxLevel &lv = ex.boxes[++ex.box_depth];
  g_get_bounds(&lv.xmin, &lv.ymin, &lv.xmax, &lv.ymax);
  g_init_bounds();
  lv.margin = 0;
  lv.fill = 0;
  lv.content_kept = false;
  lv.nostroke = false;
  lv.name.clear();
  return true;
}

void close_box() {
  if (ex.box_refused > 0) {
    ex.box_refused--;
    return;
  }
  if (ex.box_depth == 0) {
    msg_printf("Too many end boxes \n");
    return;
  }
  double cx, cy;
  g_get_xy(&cx, &cy);
  BoxLevel &lv = ex.boxes[ex.box_depth];
  double xmin, ymin, xmax, ymax;
  g_get_bounds(&xmin, &ymin, &xmax, &ymax);
  if (!bounds_empty(xmin, xmax)) {
    xmin -= lv.margin;
    ymin -= lv.margin;
    xmax += lv.margin;
    ymax += lv.margin;
    if (lv.fill != 0) {
      if (lv.content_kept) g_group(d_group_under);
      g_set_fill(lv.fill);
      g_box_fill(xmin, ymin, xmax, ymax);
    }
    if (lv.content_kept) g_group(d_group_end);
    lv.content_kept = false;
    if (!lv.nostroke) g_box_stroke(xmin, ymin, xmax, ymax);
    if (!lv.name.empty()) name_object(lv.name, xmin, ymin, xmax, ymax);
  }
  if (lv.content_kept) g_group(d_group_end); // an empty box: its content is nothing
  lv.name.clear();
  ex.box_depth--;
  if (!bounds_empty(lv.xmin, lv.xmax)) {
    g_update_bounds(lv.xmin, lv.ymin);
    g_update_bounds(lv.xmax, lv.ymax);
  }
  g_move(cx, cy);
}

// The raw-text block after the BEGIN line; the counter moves to where the
// reader stopped (the end record), the block's runner gets the lines.
// The script line of each block line, for the messages about its text.
std::vector<int> block_line_numbers(const ProgramBlock &b) {
  std::vector<int> at;
  for (const BlockLine &l : b.lines) at.push_back(l.line);
  return at;
}

ProgramBlock read_block(int &line) {
  ProgramBlock block = exec_block(line);
  line = block.end;
  return block;
}

void do_begin(int &line, const int32_t *rec, int len, int &pos) {
  g_flush();
  int type = rec_word(rec, len, pos++);
  if (trace()) msg_printf(" begin %d \n", type);
  double cx, cy;
  g_get_xy(&cx, &cy);
  switch (type) {
  case blk_path: {
    int area = pos;
    if (ex.path_depth >= path_max) {
      msg_printf("Too many nested paths (at most %d), path ignored \n", path_max);
      ex.path_refused++;
      break;
    }
    PathLevel &lv = ex.paths[++ex.path_depth];
    lv.x = cx;
    lv.y = cy;
    const int n = area_begin_path;
    lv.stroke = slot(rec, len, area, n, slot_path_stroke) == slot_on;
    lv.fill = opt_present(rec, len, area, n, slot_path_fill)
                  ? static_cast<colortyp>(opt_value(rec, len, area, n, slot_path_fill).word)
                  : 0;
    lv.clip = slot(rec, len, area, n, slot_path_clip) == slot_on;
    g_set_path(1);
    g_newpath();
    break;
  }
  case blk_box: {
    int area = pos;
    if (!push_box()) break;
    BoxLevel &lv = ex.boxes[ex.box_depth];
    const int n = area_begin_box;
    if (opt_present(rec, len, area, n, slot_bbox_add)) lv.margin = opt_value(rec, len, area, n, slot_bbox_add).num;
    if (opt_present(rec, len, area, n, slot_bbox_fill))
      lv.fill = static_cast<colortyp>(opt_value(rec, len, area, n, slot_bbox_fill).word);
    // The fill goes beneath what the box holds, where the device can keep
    // the content apart until the fill is known.
    if (lv.fill != 0) {
      g_group(d_group_begin);
      lv.content_kept = true;
    }
    lv.nostroke = slot(rec, len, area, n, slot_bbox_nostroke) != 0;
    if (opt_present(rec, len, area, n, slot_bbox_name)) lv.name = opt_value(rec, len, area, n, slot_bbox_name).text;
    break;
  }
  case blk_scale: {
    double x = num_at(rec, len, pos), y = num_at(rec, len, pos);
    g_gsave();
    g_scale(x, y);
    break;
  }
  case blk_rotate: {
    double a = num_at(rec, len, pos);
    g_gsave();
    g_rotate(a);
    break;
  }
  case blk_translate: {
    double x = num_at(rec, len, pos), y = num_at(rec, len, pos);
    g_gsave();
    g_translate(x, y);
    g_rmove(0, 0);
    break;
  }
  case blk_if:
  case blk_sub: msg_printf("odd begin %d\n", type); break;
  case blk_name: {
    std::string name = text_at(rec, len, pos);
    if (!push_box()) break;
    BoxLevel &lv = ex.boxes[ex.box_depth];
    lv.nostroke = true;
    lv.name = name;
    break;
  }
  case blk_text: {
    // Read as the record holds it, not held to the layout: a text line of a
    // TEXT block runs as BEGIN TEXT when the block's BEGIN line opened the
    // default page instead of running, or when the block is in a big file,
    // and its text then stands where the area would be.
    int at = rec_option_pos(rec, len, pos, slot_text_width);
    double width = at >= 0 ? item_at(rec, len, at).num : 0;
    ProgramBlock b = read_block(line);
    text_block_lines(b.texts(), width, block_line_numbers(b));
    break;
  }
  case blk_graph: panels_graph(read_block(line)); break;
  case blk_panels: {
    double rows = num_at(rec, len, pos), cols = num_at(rec, len, pos);
    int area = pos;
    const int n = area_begin_panels;
    panels_options o;
    auto number = [&](int k, double &v) {
      if (opt_present(rec, len, area, n, k)) v = opt_value(rec, len, area, n, k).num;
    };
    number(slot_pan_gap, o.gap);
    number(slot_pan_hgap, o.hgap);
    number(slot_pan_vgap, o.vgap);
    number(slot_pan_width, o.width);
    number(slot_pan_height, o.height);
    o.sharex = slot(rec, len, area, n, slot_pan_sharex) != 0;
    o.sharey = slot(rec, len, area, n, slot_pan_sharey) != 0;
    if (opt_present(rec, len, area, n, slot_pan_labels)) o.labels = opt_value(rec, len, area, n, slot_pan_labels).text;
    panels_begin(rows, cols, o);
    break;
  }
  case blk_xaxis:
  case blk_yaxis:
  case blk_x2axis:
  case blk_y2axis: break; // axis lines mean something only inside a graph block
  case blk_key: key_block(read_block(line)); break;
  case blk_origin:
    g_gsave();
    g_translate(cx, cy);
    g_move(0, 0);
    break;
  case blk_table: {
    ProgramBlock b = read_block(line);
    tab_block_lines(b.texts(), block_line_numbers(b));
    break;
  }
  case blk_surface: surface_block(read_block(line)); break;
  case blk_clip: g_beginclip(); break;
  default: msg_printf("Error, illegal begin option %d \n", type); break;
  }
  pos = len;
}

void end_path() {
  if (ex.path_refused > 0) {
    ex.path_refused--;
    return;
  }
  if (ex.path_depth == 0) {
    msg_printf("Too many end path's \n");
    return;
  }
  PathLevel &lv = ex.paths[ex.path_depth];
  if (lv.fill != 0) {
    g_set_fill(lv.fill);
    g_fill();
  }
  if (lv.stroke) g_stroke();
  if (lv.clip) g_clip();
  g_move(lv.x, lv.y);
  ex.path_depth--;
  g_set_path(0);
}

void do_end(const int32_t *rec, int len) {
  int type = end_type(rec, len);
  switch (type) {
  case blk_path: end_path(); break;
  case blk_box:
  case blk_name: close_box(); break;
  case blk_scale:
  case blk_rotate:
  case blk_translate:
  case blk_origin: g_grestore(); break;
  case blk_if:
  case blk_text:
  case blk_table: break;
  case blk_clip: g_endclip(); break;
  case blk_panels: panels_end(); break;
  default: msg_printf("Not a valid end %d \n", type); break;
  }
}

// ALINE and RLINE.
void do_line(int code, const int32_t *rec, int len, int &pos) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  double x = num_at(rec, len, pos), y = num_at(rec, len, pos);
  int mask = slot(rec, len, pos, area_arrow, slot_arrow);
  pos += area_arrow;
  if (code == cmd_rline) {
    if (trace()) msg_printf("RLINE getxy %f %f \n", cx, cy);
    x += cx;
    y += cy;
  } else if (trace()) {
    msg_printf("x=%f, y=%f \n", x, y);
    msg_printf("arrow mask %d \n", mask);
  }
  arrow_line(x, y, mask);
}

// --- one command --------------------------------------------------------------

// The executor's handlers of the verb list (verbs.h). Each gets the verb's
// code, the line counter (which control statements move), the record and the
// word reached in it.
using VerbRunner = void (*)(int code, int &line, const int32_t *rec, int len, int &pos);

// The current point, which relative verbs start from.
std::pair<double, double> current_point() {
  double cx, cy;
  g_get_xy(&cx, &cy);
  return {cx, cy};
}

void run_ignored(int, int &, const int32_t *, int, int &) {} // done at compile time, or nothing to do
void run_unknown(int, int &, const int32_t *, int, int &) { msg_printf("Not a recognized command \n"); }
void run_line(int code, int &, const int32_t *rec, int len, int &pos) { do_line(code, rec, len, pos); }

void run_move_to(int code, int &, const int32_t *rec, int len, int &pos) {
  auto [cx, cy] = current_point();
  double x = num_at(rec, len, pos), y = num_at(rec, len, pos);
  if (code == cmd_rmove) g_move(cx + x, cy + y);
  else g_move(x, y);
}

void run_arc(int code, int &, const int32_t *rec, int len, int &pos) {
  auto [cx, cy] = current_point();
  double r = num_at(rec, len, pos), a1 = num_at(rec, len, pos), a2 = num_at(rec, len, pos);
  if (code == cmd_arc) g_arc(r, a1, a2, cx, cy);
  else g_narc(r, a1, a2, cx, cy);
}

void run_arcto(int, int &, const int32_t *rec, int len, int &pos) {
  auto [cx, cy] = current_point();
  double x1 = num_at(rec, len, pos), y1 = num_at(rec, len, pos);
  double x2 = num_at(rec, len, pos), y2 = num_at(rec, len, pos);
  double r = num_at(rec, len, pos);
  g_arcto(cx + x1, cy + y1, cx + x1 + x2, cy + y1 + y2, r);
}

void run_begin(int, int &line, const int32_t *rec, int len, int &pos) { do_begin(line, rec, len, pos); }

void run_bezier(int code, int &, const int32_t *rec, int len, int &pos) {
  auto [cx, cy] = current_point();
  double v[6];
  for (double &d : v) d = num_at(rec, len, pos);
  if (code == cmd_rbezier)
    for (int i = 0; i < 6; i += 2) {
      v[i] += cx;
      v[i + 1] += cy;
    }
  g_bezier(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void run_box(int, int &, const int32_t *rec, int len, int &pos) { do_box(rec, len, pos); }
void run_circle(int, int &, const int32_t *rec, int len, int &pos) { do_circle(rec, len, pos); }
void run_closepath(int, int &, const int32_t *, int, int &) { g_closepath(); }

void run_curve(int, int &, const int32_t *rec, int len, int &pos) {
  g_curve_begin();
  // Once the store is full the rest of the list is not even evaluated.
  while (rec_word(rec, len, pos) == curve_point && !g_curve_full()) {
    pos++;
    double dx = num_at(rec, len, pos), dy = num_at(rec, len, pos);
    g_curve_add(dx, dy);
  }
  g_curve_end();
  pos = len;
}

// Compiled as one string expression.
void run_dfont(int, int &, const int32_t *rec, int len, int &pos) { g_dfont(text_at(rec, len, pos).c_str()); }
void run_else(int, int &, const int32_t *, int, int &) { ex.skip_endif = true; }
void run_end(int, int &, const int32_t *rec, int len, int &) { do_end(rec, len); }
void run_fill(int, int &, const int32_t *, int, int &) { g_fill(); }

// FOPEN is compiled as FOR; it only runs its timing test first.
void run_fopen(int, int &line, const int32_t *rec, int len, int &) {
  do_fopen();
  do_for(line, rec, len);
}

void run_for(int, int &line, const int32_t *rec, int len, int &) { do_for(line, rec, len); }
void run_gsave(int, int &, const int32_t *, int, int &) { g_gsave(); }

void run_if(int, int &, const int32_t *rec, int len, int &pos) {
  double cond = num_at(rec, len, pos);
  if (trace()) msg_printf("If expression = %f \n", cond);
  if (cond == 0) ex.skip_else = true;
}

// INPUT is another name for JOIN, compiled the same way.
void run_join(int, int &, const int32_t *rec, int len, int &pos) {
  std::string n1 = text_at(rec, len, pos);
  int type = rec_word(rec, len, pos++);
  std::string n2 = text_at(rec, len, pos);
  int area = pos;
  int heads = slot(rec, len, area, area_join, slot_join_arrow);
  if (type >= join_hv) {
    double r = opt_present(rec, len, area, area_join, slot_join_round)
                   ? opt_value(rec, len, area, area_join, slot_join_round).num
                   : 0;
    join_elbow(n1, n2, type, heads, r);
  } else {
    // ARROW adds heads to those the straight join's type gives.
    constexpr int32_t by_heads[4] = {join_plain, join_left, join_right, join_both};
    constexpr int32_t heads_of[5] = {0, arrow_end, arrow_start, arrow_both, 0};
    if (heads != 0 && type >= 1) type = by_heads[(heads | heads_of[type]) & 3];
    join(n1, n2, type);
  }
  pos = len;
}

void run_marker(int, int &, const int32_t *rec, int len, int &pos) {
  int number = word_at(rec, len, pos);
  double factor = 1;
  if (rec_word(rec, len, pos) != 0) factor = num_at(rec, len, pos);
  g_marker(number, factor * g_get_hei(), 1.0);
}

void run_move(int, int &, const int32_t *rec, int len, int &pos) {
  double x1, y1, x2, y2;
  if (name_lookup(text_at(rec, len, pos), x1, y1, x2, y2)) g_move(x1, y1);
}

void run_newpath(int, int &, const int32_t *, int, int &) { g_newpath(); }

void run_inset(int, int &, const int32_t *rec, int len, int &pos) {
  double v[4];
  for (double &d : v) d = num_at(rec, len, pos);
  colortyp fill = 0;
  if (opt_present(rec, len, pos, area_inset, slot_inset_fill))
    fill = static_cast<colortyp>(opt_value(rec, len, pos, area_inset, slot_inset_fill).word);
  panels_inset(v[0], v[1], v[2], v[3], fill);
  pos = len;
}

void run_panel(int, int &, const int32_t *rec, int len, int &pos) {
  double r = num_at(rec, len, pos), c = num_at(rec, len, pos), rs = 1, cs = 1;
  if (rec_word(rec, len, pos++) == 1) {
    rs = num_at(rec, len, pos);
    cs = num_at(rec, len, pos);
  }
  panels_place(r, c, rs, cs);
}
void run_next(int, int &line, const int32_t *, int, int &) { do_next(line); }
void run_reverse(int, int &, const int32_t *, int, int &) { g_reverse(); }
void run_rotate(int, int &, const int32_t *rec, int len, int &pos) { g_rotate(num_at(rec, len, pos)); }

void run_save(int, int &, const int32_t *rec, int len, int &pos) {
  auto [cx, cy] = current_point();
  name_object(text_at(rec, len, pos), cx, cy, cx, cy);
}

void run_scale(int, int &, const int32_t *rec, int len, int &pos) {
  double x = num_at(rec, len, pos), y = num_at(rec, len, pos);
  g_scale(x, y);
}

void run_set(int, int &, const int32_t *rec, int len, int &pos) { do_set(rec, len, pos); }
void run_print(int, int &, const int32_t *rec, int len, int &pos) { do_print(rec, len, pos); }

void run_size(int, int &, const int32_t *rec, int len, int &pos) {
  double w = num_at(rec, len, pos), h = num_at(rec, len, pos);
  bool box = slot(rec, len, pos, area_size, slot_size_box) != 0;
  g_open(w, h);
  ex.picture_open = true;
  if (box) {
    auto [cx, cy] = current_point();
    g_box_stroke(cx, cy, w, h);
  }
}

void run_stroke(int, int &, const int32_t *, int, int &) { g_stroke(); }

void run_sub(int, int &line, const int32_t *rec, int len, int &pos) {
  // The body runs only when called. A SUB refused while compiling has no
  // index and passes over nothing; one without END SUB has no end line, and
  // its body is the rest of the script. The counter never goes back.
  int index = rec_word(rec, len, pos);
  if (index == 0) return;
  int start = 0, end = 0;
  sub_get_startend(index, &start, &end);
  line = end > line ? end : std::max(line, program_lines());
}

void run_text(int, int &, const int32_t *rec, int len, int &pos) { g_text(rec_text(rec, len, pos).c_str()); }

void run_translate(int, int &, const int32_t *rec, int len, int &pos) {
  double x = num_at(rec, len, pos), y = num_at(rec, len, pos);
  g_translate(x, y);
}

void run_write(int, int &, const int32_t *rec, int len, int &pos) { do_write(rec, len, pos); }
void run_return(int, int &, const int32_t *rec, int len, int &pos) { sub_set_return(num_at(rec, len, pos)); }

void run_assign(int, int &, const int32_t *rec, int len, int &pos) {
  int var = rec_word(rec, len, pos++);
  Value v = value_at(rec, len, pos);
  if (v.type == 2) var_setstr(var, v.text.c_str());
  else var_set(var, v.num);
}

void run_call(int, int &, const int32_t *rec, int len, int &pos) { value_at(rec, len, pos); }
void run_grestore(int, int &, const int32_t *, int, int &) { g_grestore(); }

void run_postscript(int, int &, const int32_t *rec, int len, int &pos) {
  std::string file = text_at(rec, len, pos);
  double w = num_at(rec, len, pos), h = num_at(rec, len, pos);
  g_postscript(file.c_str(), w, h);
}

void run_plotter(int, int &, const int32_t *, int, int &) { font_plotter(); }

void run_bigfile(int, int &, const int32_t *rec, int len, int &pos) {
  if (ex.bigfile) ex.bigfile(text_at(rec, len, pos).c_str());
}

void run_textdef(int, int &, const int32_t *rec, int len, int &pos) { text_define(rec_text(rec, len, pos).c_str()); }

// Indexed by code; code 0 never gets here (do_pcode passes over it).
constexpr VerbRunner verb_runners[] = {
    run_ignored,
#define ZAT_VERB_RUNNER(id, code, name, compile, run) run_##run,
    ZAT_VERBS(ZAT_VERB_RUNNER)
#undef ZAT_VERB_RUNNER
};
static_assert(std::size(verb_runners) == cmd_count + 1, "an executor entry for every verb");

// Both kept out of do_pcode, which runs for every line: their strings and
// buffers would be set up for every line too.
[[gnu::noinline]] void read_device_type() {
  ex.first_call = false;
  arrow_set_fillpath(g_get_type().find("FILLPATH") != std::string::npos);
}
[[gnu::noinline]] void command_comment(int code) {
  char comment[120];
  std::snprintf(comment, sizeof comment, "Command %d {%s} \n", code, verb_name(code));
  if (trace()) msg_printf("%s", comment);
  g_comment(comment);
}

} // namespace

void exec_reset() {
  // A run starts with no loop, path or box of an earlier run still open (a
  // FOR level keeps its record, which the earlier run's end freed).
  ex.for_depth = 0;
  ex.path_depth = 0;
  ex.path_refused = 0;
  ex.box_depth = 0;
  ex.box_refused = 0;
  ex.next_pending = false;
  ex.loop_skip = false;
  ex.loop_nest = 0;
  ex.skip_else = false;
  ex.skip_endif = false;
  ex.if_nest = 0;
  ex.picture_open = false;
}

void exec_page_reset() { ex.picture_open = false; }

void exec_finish(bool aborted) { panels_finish(!aborted); }

void do_pcode(int &line, const int32_t *rec, int len, int &pos) {
  pos = 0;
  if (ex.first_call) read_device_type();
  msg_line = line;
  if (len <= 0 || !rec || rec[0] == 0) return;
  int code = rec[0];
  // Made only for a reader: the plotter throws comments away.
  if (trace() || g_keeps_comments()) command_comment(code);
  pos = 1;
  if (skipping(code, rec, len)) return;
  if (!ex.picture_open && code != cmd_size && code != cmd_comment) {
    msg_printf("No SIZE command at top of graph, assuming 10cm by 10cm\n");
    g_open(10, 10);
    ex.picture_open = true;
    return;
  }
  if (code < 0 || code > cmd_count) run_unknown(code, line, rec, len, pos);
  else verb_runners[code](code, line, rec, len, pos);
}

void exec_set_bigfile(void (*fn)(const char *name)) { ex.bigfile = fn; }

RecordKind exec_record_kind(int line) {
  ProgramLine pl = program_line(line);
  if (!pl.rec) return RecordKind::past_end;
  if (pl.len < rec_block_text || pl.rec[0] != rec_block_line) return RecordKind::statement;
  return pl.rec[1] == blk_none ? RecordKind::block_end : RecordKind::block_text;
}

ProgramBlock exec_block(int line) {
  ProgramBlock b;
  b.end = line;
  b.expected = rec_block_line;
  for (;;) {
    int next = b.end + 1;
    RecordKind kind = exec_record_kind(next);
    if (kind == RecordKind::past_end) break; // the script ends inside the block
    if (kind == RecordKind::statement) {
      b.stopped_at_statement = true;
      b.stray = gpcode(next)[0];
      break;
    }
    b.end = next;
    if (kind == RecordKind::block_end) break; // the counter stays on the end record
    b.lines.push_back({next, rec_text(gpcode(next), gplen(next), rec_block_text)});
  }
  return b;
}
