/*
 * Reads the lines of a graph block into the shared graph state and then has the graph drawn from
 * it. A block passes through graph_block, which turns away a nested graph, resets the state, cuts
 * each line into tokens and hands them to graph_line, whose first word picks the command that
 * fills in bars, fills, key, axes or data sets. Handlers share one convention: token 1 is the
 * command word, and an index k moves along as option values are taken. Almost nothing is computed
 * while reading; LET lines are only stored, and graph_draw runs after the last line. A later line
 * therefore overrides an earlier one that sets the same field.
 */
#include "kzat/graph/graph.h"
#include "kzat/graph/gstate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "kzat/device/colour.h"
#include "kzat/compiler/names.h"
#include "kzat/base/msg.h"
#include "kzat/graph/colormap.h"
#include "kzat/graph/gcontour.h"
#include "kzat/graph/gdraw.h"
#include "kzat/text/text.h"

namespace {

// Bound once to the single graph state, so every handler below writes to the same object and a
// second graph cannot be read without overwriting the first.
graph_state &gs = graph_get(); // the graph block being run

// The kinds of axis command, in the order their words are searched for.
enum AxisSet { set_axis, set_labels, set_side, set_subticks, set_ticks };

struct AxisWord {
  const char *word; // searched for anywhere in the first word
  AxisSet set;      // the option set it runs
};
// The first entry found inside the word wins, so order matters wherever one word contains another.
// XSUBTICKS holds both SUBTICKS and TICKS and must meet SUBTICKS first.
constexpr AxisWord axis_words[] = {
    {"AXIS", set_axis},
    {"LABELS", set_labels},
    {"SIDE", set_side},
    {"SUBTICKS", set_subticks}, // before TICKS, which it contains
    {"TICKS", set_ticks},
};
static_assert(std::size(axis_words) == 5, "five axis command kinds");

bool has(const std::string &w, const char *part) { return w.find(part) != std::string::npos; }

// Takes the value after the option at k and leaves k on that value, so the caller's own k++ goes
// on to the next option.
std::string word_arg(const std::vector<std::string> &toks, int &k) {
  graph_skip_blank(toks, k);
  return graph_unquote(graph_tok(toks, ++k));
}

// A count option's value truncated to a whole number; one beyond the range
// of a whole number (or no number at all) is held at its end, not wrapped.
int whole_value(const std::vector<std::string> &toks, int &k) {
  // NaN has to be caught before the clamp, because clamp would pass it through and converting it
  // to int is undefined. It becomes 0. Otherwise 3.9 gives 3, -2.7 gives -2 and 5e12 gives
  // 1000000000, which fits a 32-bit int.
  double v = graph_value(toks, k);
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

int font_arg(const std::vector<std::string> &toks, int &k) {
  return text_font_number(graph_tok(toks, ++k).c_str());
}


// The colours of a list, split at the commas outside brackets: RGB(1,0,0),BLUE.
std::vector<std::string> colour_list(const std::string &word) {
  // Starting with one empty part means the result has at least one entry, even for an empty word.
  // For RGB(1,0,0),BLUE the depth is 1 at the first two commas, which are kept as text, and 0 at
  // the third, which starts the part BLUE.
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : word) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    // Testing for 0 or less lets commas still split after a surplus closing bracket. Two commas in
    // a row give an empty entry, so later colours keep their position in the list.
    if (c == ',' && depth <= 0) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// COLORS name: the cycle of the data sets without a COLOR.
void colors_command(const std::vector<std::string> &toks) {
  const std::string &name = graph_tok(toks, 2);
  // An unknown name gives an empty span and leaves the cycle chosen earlier in force. A known one
  // is copied into the state.
  std::span<const colortyp> c = colour_cycle(name.c_str());
  if (c.empty()) msg_printf("Found {%s} expecting a colour cycle: TAB10 or GREY \n", name.c_str());
  else gs.cycle.assign(c.begin(), c.end());
}

void bar_command(const std::vector<std::string> &toks) {
  if (static_cast<int>(gs.bars.size()) >= graph_max_bars) {
    msg_printf("Too many BAR commands (at most %d), line ignored \n", graph_max_bars);
    return;
  }
  // The record is appended first and filled in place. The reference b holds only as long as
  // nothing else is appended to gs.bars, since growth may move the records.
  gs.bars.emplace_back();
  bar_rec &b = gs.bars.back();
  b.line = msg_line;
  const std::string &arg = graph_tok(toks, 2);
  // Parts that do not begin with D are passed over without a message and take no group position.
  for (auto &p : graph_split_commas(arg)) {
    if (p.empty() || p[0] != 'D') continue;
    if (b.ngrp >= graph_max_groups) {
      msg_printf("Too many groups in bar command (at most %d), %s ignored \n", graph_max_groups, p.c_str());
      break;
    }
    int dn = graph_number_after(p);
    if (dn == 0 || dn > 99) msg_printf("Error in bar command {%s}  token number %d \n", arg.c_str(), 2);
    b.dn[b.ngrp++] = dn;
  }
  for (int j = 1; j < b.ngrp; j++) {
    int q = (b.ngrp - 1) / j;
    b.color[j] = g_grey_to_color(0);
    b.fill[j] = g_grey_to_color(1 - q);
    b.from[j] = 0;
    b.lwidth[j] = g_get_line_width();
    b.lstyle[j].assign(1, '1'); // a solid line
  }
  int n = static_cast<int>(toks.size()) - 1;
  // Token 1 is BAR and token 2 the group list, so options start at 3. Each option that has a value
  // moves k onto it, and the loop steps past it.
  for (int k = 3; k <= n; k++) {
    const std::string &w = toks[k];
    if (w == "DIST") b.dist = graph_value(toks, k);
    else if (w == "WIDTH") b.width = graph_value(toks, k);
    else if (w == "LSTYLE") b.lstyle[0] = word_arg(toks, k);
    else if (w == "FROM") {
      // j counts accepted entries, not list positions: FROM D3,X,D4 sets from[0] to 3 and from[1]
      // to 4.
      int j = 0;
      for (auto &p : graph_split_commas(graph_tok(toks, ++k)))
        if (!p.empty() && p[0] == 'D' && j < graph_max_groups) b.from[j++] = graph_number_after(p);
    } else if (w == "ALPHA") {
      // A value that g_alpha_ok turns down leaves the opacity as it was.
      double a = graph_value(toks, k);
      if (g_alpha_ok(a)) b.alpha = a;
    } else if (w == "COLOR" || w == "FILL") {
      // Colours go to the groups by position, replacing what was set before. A short list leaves
      // the later groups unchanged, and entries beyond graph_max_groups are dropped.
      int j = 0;
      for (auto &p : colour_list(graph_tok(toks, ++k))) {
        if (j >= graph_max_groups) break;
        colortyp c = static_cast<colortyp>(color_by_name(p.c_str()));
        if (w == "COLOR") b.color[j++] = c;
        else b.fill[j++] = c;
      }
    } else msg_printf("Unrecoginzed GRAPH BAR sub command {%s} %d \n ", w.c_str(), k);
  }
}

void fill_command(const std::vector<std::string> &toks) {
  if (static_cast<int>(gs.fills.size()) >= graph_max_fills) {
    msg_printf("Too many FILL commands (at most %d), line ignored \n", graph_max_fills);
    return;
  }
  // The record joins the list before the line is checked. When one of the four recognised forms
  // has an unusable data set number, the record stays with da at 0; it still counts towards
  // graph_max_fills and towards the default grey of later fills.
  gs.fills.emplace_back();
  fill_rec &f = gs.fills.back();
  f.line = msg_line;
  const std::string &arg = graph_tok(toks, 2);
  auto parts = graph_split_commas(arg);
  std::string first = parts[0], second = parts.size() > 1 ? parts[1] : std::string();
  // The X1 and X2 forms must be tested before the form with two data sets, which accepts any line
  // with a second part. X1,D1 fills below D1, D2,X2 above D2, D1,D2 between the two, and D1 alone
  // is a polygon.
  if (first == "X1") {
    f.kind = fill_below;
    f.da = graph_number_after(second);
    if (f.da == 0) {
      msg_printf("Not a valid fill option {%s} wanted FILL X1,D1 \n", arg.c_str());
      return;
    }
  } else if (second == "X2") {
    f.kind = fill_above;
    f.da = graph_number_after(first);
    if (f.da == 0) {
      msg_printf("Not a valid fill option {%s} wanted FILL D2,X2 \n", arg.c_str());
      return;
    }
  } else if (!second.empty()) {
    f.kind = fill_between;
    f.da = graph_number_after(first);
    f.db = graph_number_after(second);
    if (f.da == 0 || f.db == 0) {
      // da is cleared even when only db was unusable, so da alone shows that the line was
      // rejected.
      f.da = 0;
      msg_printf("Expecting FILL D1,D2  found {%s}\n", arg.c_str());
      return;
    }
  } else if (!first.empty() && first[0] == 'D') {
    f.kind = fill_polygon;
    f.da = graph_number_after(first);
    if (f.da == 0) {
      msg_printf("Expecting FILL d1 found {%s} \n", arg.c_str());
      return;
    }
  } else {
    msg_printf("Invalid fill option, wanted d1,d2 or x1,d1 or d1,x2 or d1 \n");
    return;
  }
  // This record is already counted in the size, so the first fill gets grey level 0.9 and the
  // second 0.8. It is set before the options are read so that COLOR can replace it.
  f.color = g_grey_to_color(1 - 0.1 * static_cast<double>(gs.fills.size()));
  int n = static_cast<int>(toks.size()) - 1;
  for (int k = 3; k <= n; k++) {
    const std::string &w = toks[k];
    if (w == "COLOR") f.color = graph_color(toks, k);
    else if (w == "ALPHA") {
      double a = graph_value(toks, k);
      if (g_alpha_ok(a)) f.alpha = a;
    } else if (w == "XMIN") f.xmin = graph_value(toks, k);
    else if (w == "XMAX") f.xmax = graph_value(toks, k);
    else if (w == "YMIN") f.ymin = graph_value(toks, k);
    else if (w == "YMAX") f.ymax = graph_value(toks, k);
    else
      msg_printf("Unrecoginzed GRAPH FILL sub command {%s} %d (Note: KZAT syntax change\n"
                 "  Expected COLOR,ALPHA,XMIN,XMAX,YMIN,YMAX \n ",
                 w.c_str(), k);
  }
}

void key_command(const std::vector<std::string> &toks) {
  int n = static_cast<int>(toks.size()) - 1;
  for (int k = 2; k <= n; k++) {
    const std::string &w = toks[k];
    // The position word is cut to its first 29 characters.
    if (w == "POS" || w == "POSITION") gs.key_pos = word_arg(toks, k).substr(0, 29);
    else if (w == "HEI") gs.key_hei = graph_value(toks, k);
    else if (w == "NOBOX") gs.key_nobox = 1;
    else if (w == "OFFSET") {
      // Two values follow one word, and each call moves k on by itself: OFFSET 2 3 puts 2 in
      // key_offx and 3 in key_offy. The order of the two calls must stay.
      gs.key_offx = graph_value(toks, k);
      gs.key_offy = graph_value(toks, k);
    } else
      msg_printf("Unrecoginzed GRAPH KEY sub command {%s} %d \n"
                 "Expected  KEY POS BL,TL,BR,TR HEI .6 NOBOX OFFSET 2 3 \n",
                 w.c_str(), k);
  }
}

// TITLE (the graph title, kept on the top axis) and XTITLE, YTITLE, ...
void title_command(axis_rec &a, const std::vector<std::string> &toks, bool graph_title) {
  int k = 1;
  a.title = word_arg(toks, k);
  a.title_line = msg_line;
  // The defaults come from the text height in force when TITLE is read: a height of 0.4 gives
  // distance 0.28 and title height 0.6. They are set before the options so that DIST and HEI on
  // the same line win.
  if (graph_title) {
    a.title_dist = gs.hei * 0.7;
    a.title_hei = gs.hei * 1.5;
  }
  int n = static_cast<int>(toks.size()) - 1;
  for (k = 3; k <= n; k++) {
    const std::string &w = toks[k];
    if (w == "HEI") a.title_hei = graph_value(toks, k);
    else if (w == "OFF") a.title_off = 1;
    else if (!graph_title && (w == "ROT" || w == "ROTATE")) a.title_rot = 1;
    else if (w == "COLOR") a.title_color = graph_color(toks, k);
    else if (w == "FONT") a.title_font = font_arg(toks, k);
    else if (w == "DIST") a.title_dist = graph_value(toks, k);
    else if (graph_title) msg_printf("Expecting TITLE sub command, found {%s} pos %d\n", w.c_str(), k);
    else msg_printf("Expecting axis TITLE sub command, found {%s} pos %d\n", w.c_str(), k);
  }
}

// One option set over tokens 2..n of an axis command line.
void axis_options(AxisSet set, int ax, const std::vector<std::string> &toks, bool report) {
  // The same tokens may be run through several option sets, so a set must pass over words meant
  // for another. With report false, unknown words in the label, side and tick sets are skipped
  // without a message.
  axis_rec &a = gs.axes[ax];
  int n = static_cast<int>(toks.size()) - 1;
  // A value missing at the end of the line is told once, by the reporting pass.
  gs.quiet = report ? 0 : 1;
  for (int k = 2; k <= n; k++) {
    if (set != set_axis) graph_skip_blank(toks, k);
    // Skipping blanks can carry k past the last token, where toks[k] would read outside the
    // vector.
    if (k > n) break;
    // w stays bound to the option word after k has moved on to the value. That is how MIN and MAX
    // are still told apart below once the number has been read.
    const std::string &w = toks[k];
    switch (set) {
    case set_axis:
      if (w == "BASE") a.base = graph_value(toks, k);
      else if (w == "COLOR") k++; // the other sets read it as a colour name
      else if (w == "DSUBTICKS") a.dsubticks = graph_value(toks, k);
      else if (w == "DTICKS") a.dticks = graph_value(toks, k);
      else if (w == "DPOINTS") a.dpoints = whole_value(toks, k);
      else if (w == "SHIFT") a.shift = graph_value(toks, k);
      else if (w == "GRID") gs.grid[ax] = 1;
      else if (w == "FONT") a.font = font_arg(toks, k);
      else if (w == "LOG") a.log = 1;
      else if (w == "TIME") a.time = 1;
      else if (w == "FORMAT") a.time_format = word_arg(toks, k);
      else if (w == "LSTYLE") a.side_lstyle = word_arg(toks, k);
      else if (w == "LWIDTH") a.side_lwidth = graph_value(toks, k);
      else if (w == "MIN" || w == "MAX") {
        // A range beyond a double's reach would put every point nowhere.
        double v = graph_value(toks, k);
        // An infinite or NaN limit changes neither the limit nor its given flag, so an earlier
        // valid MIN or MAX survives. The flag is what distinguishes a limit set to 0 from one that
        // was not set.
        if (!std::isfinite(v)) {
          if (!gs.quiet) msg_printf("Axis %s is not a finite number {%s}, ignored \n", w.c_str(), graph_tok(toks, k).c_str());
        } else if (w == "MIN") {
          a.min = v;
          a.min_given = 1;
        } else {
          a.max = v;
          a.max_given = 1;
        }
      } else if (w == "HEI") a.label_hei = graph_value(toks, k);
      else if (w == "NOLAST") a.nolast = 1;
      else if (w == "NOFIRST") a.nofirst = 1;
      else if (w == "NSUBTICKS") a.nsubticks = whole_value(toks, k);
      else if (w == "NTICKS") a.nticks = whole_value(toks, k);
      else if (w == "ON") a.off[axis_off_all] = 0;
      else if (w == "OFF") a.off[axis_off_all] = 1;
      else msg_printf("Unrecognized GRAPH %%AXIS sub command {%s} %d\n", w.c_str(), k);
      break;
    // Also run for a whole AXIS line, where it is the part that applies COLOR to the labels and
    // OFF or ON to them.
    case set_labels:
      if (w == "HEI") a.label_hei = graph_value(toks, k);
      else if (w == "OFF") a.off[axis_off_labels] = 1;
      else if (w == "ON") a.off[axis_off_labels] = 0;
      else if (w == "COLOR") a.labels_color = graph_color(toks, k);
      else if (w == "FONT") a.font = font_arg(toks, k);
      else if (w == "DIST") a.label_dist = graph_value(toks, k);
      else if (report) msg_printf("Expecting LABELS sub command, found {%s} pos %d \n", w.c_str(), k);
      break;
    case set_side:
      if (w == "OFF") a.off[axis_off_side] = 1;
      else if (w == "ON") a.off[axis_off_side] = 0;
      else if (w == "COLOR") a.side_color = graph_color(toks, k);
      else if (w == "LWIDTH") a.side_lwidth = graph_value(toks, k);
      else if (w == "LSTYLE") a.side_lstyle = word_arg(toks, k);
      else if (report) msg_printf("Expecting SIDE sub command, found {%s} pos %d \n", w.c_str(), k);
      break;
    // OFF, ON and COLOR reach the subticks too, while LENGTH, LWIDTH and LSTYLE change the ticks
    // alone. Line order therefore counts: XTICKS OFF and then XSUBTICKS ON leaves subticks
    // showing, but the reverse order turns them off.
    case set_ticks:
      if (w == "LENGTH") a.ticks_length = graph_value(toks, k);
      else if (w == "OFF" || w == "ON") a.off[axis_off_ticks] = a.off[axis_off_subticks] = w == "OFF";
      else if (w == "COLOR") a.ticks_color = a.subticks_color = graph_color(toks, k);
      else if (w == "LWIDTH") a.ticks_lwidth = graph_value(toks, k);
      else if (w == "LSTYLE") a.ticks_lstyle = word_arg(toks, k);
      else if (report) msg_printf("Expecting TICKS sub command, found {%s} pos %d \n", w.c_str(), k);
      break;
    case set_subticks:
      if (w == "LENGTH") a.subticks_length = graph_value(toks, k);
      else if (w == "OFF") a.off[axis_off_subticks] = 1;
      else if (w == "ON") a.off[axis_off_subticks] = 0;
      else if (w == "COLOR") a.subticks_color = graph_color(toks, k);
      else if (w == "LWIDTH") a.subticks_lwidth = graph_value(toks, k);
      else if (w == "LSTYLE") a.subticks_lstyle = word_arg(toks, k);
      else if (report) msg_printf("Expecting SUBTICKS sub command, found {%s} pos %d \n", w.c_str(), k);
      break;
    }
  }
}

// An axis command: the named axis with reporting, then x2 / y2 silently for x / y.
void axis_command(AxisSet set, const std::vector<std::string> &toks) {
  int ax = axis_of_word(toks[1]);
  // Axes 1 and 2 pass their options on to 3 and 4, so XAXIS MIN 0 sets the minimum of axes 1 and
  // 3. A setting meant for the second axis alone has to come after the line for the first, or it
  // is overwritten. Axes 3 and 4 take one pass.
  for (int pass = 0; pass < 2; pass++) {
    int target = pass == 0 ? ax : ax + 2;
    if (pass == 1 && ax > 2) break;
    bool report = pass == 0;
    axis_options(set, target, toks, report);
    // An AXIS line also acts on labels, side and ticks, so OFF or COLOR there covers the parts as
    // well. The subtick set is not run: an LWIDTH on an AXIS line reaches the side and the ticks
    // but not the subticks.
    if (set == set_axis) {
      axis_options(set_labels, target, toks, false);
      axis_options(set_side, target, toks, false);
      axis_options(set_ticks, target, toks, false);
    }
  }
  // The last option set usually leaves quiet at 1. Without this reset, messages about missing
  // values on later lines would stay muted.
  gs.quiet = 0;
}

void names_command(const std::vector<std::string> &toks) {
  axis_rec &a = gs.axes[axis_of_word(toks[1])];
  // Names are added to those already there, so a long list can be spread over several lines.
  // names_line ends up as the line that gave the latest name. Unlike axis options, names are not
  // passed on to the opposite axis.
  for (size_t k = 2; k < toks.size(); k++) {
    if (static_cast<int>(a.names.size()) >= graph_max_names) {
      msg_printf("Too many names for one axis (at most %d) {%s} \n", graph_max_names, toks[k].c_str());
      return;
    }
    a.names.push_back(graph_unquote(toks[k]));
    a.names_line = msg_line;
  }
}

void places_command(const std::vector<std::string> &toks) {
  axis_rec &a = gs.axes[axis_of_word(toks[1])];
  int n = static_cast<int>(toks.size()) - 1;
  // The loop has no step of its own because graph_value advances k before reading. With three
  // values n is 4: k starts at 1, the values are read at 2, 3 and 4, and the loop ends when k
  // reaches n.
  for (int k = 1; k < n;) {
    if (static_cast<int>(a.places.size()) >= graph_max_places) {
      msg_printf("Too many places for one axis (at most %d) {%s} \n", graph_max_places, toks[k + 1].c_str());
      return;
    }
    a.places.push_back(graph_value(toks, k));
  }
}

void dataset_line(const std::vector<std::string> &toks) {
  const std::string &w = toks[1];
  int n = graph_number_after(w);
  // 0 passes this check. It stands for no single data set, so dataset_use and the error bar lines
  // are skipped and only dn_options sees the line.
  if (n < 0 || n > graph_max_sets) {
    msg_printf("Data set number out of range 1..%d {%s}, line ignored \n", graph_max_sets, w.c_str());
    return;
  }
  if (n != 0 && !dataset_use(n)) return;
  dn_options(n, toks);
  // Messages about the error bars name the line that asked for them.
  dataset_rec *d = n != 0 ? dataset_get(n) : nullptr;
  // rfind with position 0 tests only the start of the word. A word beginning with HERR therefore
  // does not count as ERR, and the two kinds of error bar keep separate line numbers.
  for (size_t k = 2; d && k < toks.size(); k++) {
    if (toks[k].rfind("ERR", 0) == 0) d->err_line = msg_line;
    if (toks[k].rfind("HERR", 0) == 0) d->herr_line = msg_line;
  }
}

void let_command(const std::string &line) {
  if (static_cast<int>(gs.lets.size()) >= graph_max_lets) {
    msg_printf("Too many LET commands (at most %d), line ignored \n", graph_max_lets);
    return;
  }
  // The whole text is kept along with its line number, because the formula runs only after the
  // block has been read. A LET may therefore stand above the DATA line it depends on.
  gs.lets.push_back({msg_line, line});
}

// One block line, words in toks[1..].
void graph_line(const std::string &line, const std::vector<std::string> &toks) {
  if (toks.size() < 2) return; // a blank or comment line
  const std::string &w = toks[1];
  // Whole words are compared first, then parts of words, and a leading D comes last. DATA must be
  // matched before that last test, or it would be taken for a data set, and TITLE before the
  // search that treats it as an axis title.
  if (w == "BAR") bar_command(toks);
  else if (w == "COLORMAP") colormap_command(toks);
  else if (w == "DATA") data_command(toks);
  else if (w == "EXTRACT") {
  } else if (w == "FILL") fill_command(toks);
  else if (w == "COLORS") colors_command(toks);
  else if (w == "HSCALE") {
    int k = 1;
    gs.hscale = graph_value(toks, k);
  } else if (w == "LET") let_command(line);
  else if (w == "MINUS") {
    const std::string &v = graph_tok(toks, 2);
    if (v == "TRUE" || v == "FALSE") gs.minus = v == "TRUE";
    else msg_printf("MINUS expects TRUE or FALSE, not {%s} \n", v.c_str());
  }
  else if (w == "NOBOX" || w == "NOBORDER") gs.nobox = 1;
  else if (w == "SIZE") {
    int k = 1;
    // graph_box is called after both values are stored, so it sees the new width and height
    // together.
    gs.xsize = graph_value(toks, k);
    gs.ysize = graph_value(toks, k);
    graph_box();
  } else if (w == "KEY") key_command(toks);
  else if (w == "VSCALE") {
    int k = 1;
    gs.vscale = graph_value(toks, k);
  } else if (w == "FULLSIZE") {
    // Sets the same fields as HSCALE, VSCALE and NOBOX, so one of the scale commands further down
    // the block still takes effect.
    gs.hscale = gs.vscale = 1;
    gs.nobox = 1;
  } else if (w == "TITLE") title_command(gs.axes[3], toks, true);
  else if (w == "CONTOUR") gcontour_command(toks);
  else {
    // Returning at the first match stops a word from running a second option set or falling
    // through to the tests below.
    for (auto &aw : axis_words)
      if (has(w, aw.word)) {
        axis_command(aw.set, toks);
        return;
      }
    if (has(w, "NAMES")) names_command(toks);
    else if (has(w, "PLACES")) places_command(toks);
    else if (has(w, "TITLE")) title_command(gs.axes[axis_of_word(w)], toks, false);
    else if (w[0] == 'D') dataset_line(toks);
    else msg_printf("Unrecoginzed graph sub command {%s} %d \n ", w.c_str(), 1);
  }
}


} // namespace

colortyp graph_set_color(int n) {
  // A set counts as drawn when it has a line, a line style, a marker or a key entry. One used only
  // as data for something else takes no colour from the cycle.
  auto draws = [](const dataset_rec *d) {
    return d && (d->line == 1 || !d->lstyle.empty() || d->marker != 0 || !d->key.empty());
  };
  const dataset_rec *d = n >= 1 && n <= graph_max_sets ? gs.ds[n].get() : nullptr;
  if (!d) return 0;
  // A set's own colour wins. With no cycle the result may be 0, which leaves the choice to the
  // caller.
  if (d->color != 0 || gs.cycle.empty()) return d->color;
  // The turn is the number of earlier drawn sets without a colour. If D1, D2 and D3 are all drawn
  // and only D2 has a colour, D1 takes cycle entry 0 and D3 entry 1. It is worked out anew on each
  // call, so changing an earlier set can shift the colours of later ones.
  size_t turn = 0;
  for (int j = 1; j < n; j++)
    if (draws(gs.ds[j].get()) && gs.ds[j]->color == 0) turn++;
  return gs.cycle[turn % gs.cycle.size()];
}

// Runs one line against the state as it stands: nothing is reset or drawn, and msg_line is left
// for the caller to set.
void graph_command(const std::string &line) {
  std::vector<std::string> toks;
  graph_cut(line, toks);
  graph_line(line, toks);
}

namespace {
bool running = false; // a graph is being read or drawn
}

// Prints its message whenever the answer is true, so it belongs just before a block is skipped,
// not in a general test.
bool graph_busy() {
  // A subroutine called while a graph is read or drawn (from a LET formula,
  // a data-set option, a marker) may hold a graph of its own; there is one
  // graph state, so the inner block is passed over and the outer one drawn.
  if (running) msg_printf("BEGIN GRAPH inside a graph being drawn, block ignored \n");
  return running;
}

// A plain flag, not a count: one call with false ends the hold however many calls with true came
// before.
void graph_hold(bool on) { running = on; }

void graph_read(const ProgramBlock &block) {
  // The reset comes before the first line, so settings of the previous graph do not carry over.
  graph_reset();
  std::vector<std::string> toks;
  for (const BlockLine &bl : block.lines) {
    msg_line = bl.line; // what cutting the line reports is about this line
    graph_cut(bl.text, toks);
    if (zat_trace) {
      msg_printf("Graph   | %s %d \n", bl.text.c_str(), static_cast<int>(toks.size()) - 1);
      // One message a token: a message is cut to 80 characters, a line of
      // tokens is not.
      for (size_t k = 1; k < toks.size(); k++) msg_printf("{%s} ", toks[k].c_str());
      msg_printf("\n");
    }
    graph_line(bl.text, toks);
  }
  program_block_check(block);
  msg_line = block.end; // drawing messages are about the END GRAPH line
}

void graph_block(const ProgramBlock &block) {
  // This test must come first, because graph_read would reset the state that the outer graph is
  // still using.
  if (graph_busy()) return;
  // Held before reading, not just before drawing, since option values may already call
  // subroutines. It is released only after graph_draw, which runs the LET lines.
  graph_hold(true);
  graph_read(block);
  graph_draw();
  graph_hold(false);
}
