// The graph state: the records of one BEGIN GRAPH ... END GRAPH block (axes,
// bars, fills, data sets), kept between the block's lines and its drawing,
// and the word helpers every graph module reads a block line with. The block
// runner (graph.h) fills the state line by line; the drawing (gdraw.h) reads
// it at END GRAPH and frees the data afterwards.
//
// Table limits: 19 BAR, 19 FILL and 19 LET commands, 20 groups per BAR, 50
// names and 49 places per axis, data sets 1..100. A command beyond a limit is
// reported and ignored.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzat/base/program.h"
#include "kzat/graph/dataset.h"
#include "kzat/graphics/graphics.h"

constexpr int graph_max_sets = 100;   // data sets d1..d100 (slot 0 is the template)
constexpr int graph_max_bars = 19;    // BAR commands per graph
constexpr int graph_max_fills = 19;   // FILL commands per graph
constexpr int graph_max_lets = 19;    // LET commands per graph
constexpr int graph_max_groups = 20;  // data sets drawn side by side by one BAR
constexpr int graph_max_names = 50;   // NAMES texts per axis
constexpr int graph_max_places = 49;  // PLACES (and computed tick places) per axis
constexpr int graph_max_tokens = 500; // words a block line is cut into at most

// Off flags of an axis, indexes into axis_rec::off.
constexpr int axis_off_all = 0, axis_off_labels = 1, axis_off_side = 2, axis_off_ticks = 3,
              axis_off_subticks = 4;

// One axis: 1 x (bottom), 2 y (left), 3 x2 (top), 4 y2 (right).
struct axis_rec {
  int type = 0;                 // axis number 1..4
  double base = 0;              // reference size; 0 = the graph's hei
  double length = 0;            // axis length, cm (set when drawing)
  double shift = 0;             // labels moved along the axis by this, cm
  int font = 0;                 // label font number; 0 = current
  double label_hei = 0;         // label height; 0 = base
  double label_dist = 0;        // distance of labels from the axis; 0 = automatic
  int log = 0;                  // 1 = logarithmic
  int time = 0;                 // 1 = a time axis: values are seconds since 1970 UTC, calendar ticks
  std::string time_format;      // strftime format of its labels; empty = the one that suits the ticks
  int log_25 = 0;               // working: label 2 and 5 of every decade
  int log_every = 0;            // working: label every digit of every decade
  double min = 0, max = 0;      // axis range
  int min_given = 0;            // 1 once MIN was given
  int max_given = 0;            // 1 once MAX was given
  int nofirst = 0, nolast = 0;  // 1 = omit the first / last label
  int nticks = 0;               // requested number of ticks
  int nsubticks = 0;            // requested subticks between two ticks
  int dpoints = 0;              // decimal places of labels; 0 = automatic
  double dticks = 0;            // requested tick spacing; 0 = automatic
  double dsubticks = 0;         // requested subtick spacing; 0 = automatic
  double ticks_length = 0;      // 0 = base / 5; positive points into the box
  double ticks_lwidth = -1;     // -1 = current
  std::string ticks_lstyle;     // empty = current
  double subticks_length = 0;   // 0 = half the tick length
  double subticks_lwidth = -1;  // -1 = current
  std::string subticks_lstyle;  // empty = current
  int off[5] = {};              // axis_off_*: 1 = do not draw that part
  double side_lwidth = -1;      // line width of the axis line
  std::string side_lstyle;      // line style of the axis line
  int title_font = 0;           // 0 = current
  colortyp ticks_color = 0;     // colour of the ticks; 0 = leave the current one
  colortyp side_color = 0;      // colour of the axis line
  colortyp subticks_color = 0;  // colour of the subticks
  colortyp labels_color = 0;    // colour of the labels
  double title_dist = 0;        // distance of the title from the labels
  double title_hei = 0;         // 0 = 1.3 label heights
  int title_rot = 0;            // 1 = y2 title read from the other side
  int title_off = 0;            // 1 = no title
  colortyp title_color = 0;     // 0 = label colour left set
  std::string title;            // empty = no title
  int title_line = 0;           // the block line it was given on: messages about it name it
  std::vector<std::string> names;  // label texts replacing the numbers (nnames = size)
  int names_line = 0;           // the block line of the last NAMES
  std::vector<double> places;      // label positions in axis units (nplaces = size)
};

// One BAR command: groups 0..ngrp-1 drawn side by side.
struct bar_rec {
  int ngrp = 0;                             // number of groups
  int from[graph_max_groups] = {};          // data set of the bar bottoms; 0 = from 0
  int dn[graph_max_groups] = {};            // data set of the bar tops
  double width = 0;                         // bar width; 0 = computed when drawing
  double dist = 0;                          // distance between groups; 0 = computed
  double lwidth[graph_max_groups] = {};     // per group line width
  std::string lstyle[graph_max_groups];     // per group line style
  colortyp fill[graph_max_groups] = {};     // per group fill colour
  colortyp color[graph_max_groups] = {};    // per group outline colour; 0 = black
  double alpha = 1;                         // ALPHA: opacity of every bar of the command
  int line = 0;                             // the block line of the BAR: messages name it
};

// Fill kinds.
constexpr int fill_below = 1, fill_above = 2, fill_between = 3, fill_polygon = 4;

// One histogram made by LET Dn = HIST(Dm).
struct hist_rec {
  int dn = 0, src = 0;         // the counts' data set and the one counted
  double x0 = 0, x1 = 0;       // its first and last bin edges
};

// One FILL command.
struct fill_rec {
  int da = 0;            // first data set; 0 after faulty data set words
  int db = 0;            // second data set (fill_between)
  int kind = 0;          // fill_*; 0 = no valid data set words
  colortyp color = 0;    // fill colour
  double alpha = 1;      // ALPHA: opacity of the fill
  double xmin = -1e30;   // lower x clip limit, data units
  double ymin = -1e30;   // lower y clip limit
  double xmax = 1e30;    // upper x clip limit
  double ymax = 1e30;    // upper y clip limit
  int line = 0;          // the block line of the FILL: messages name it
};

// The state of one graph block, reset at every BEGIN GRAPH.
struct graph_state {
  double xsize = 0, ysize = 0;   // graph area, cm
  double hscale = 0.7;           // fraction of xsize taken by the axes box
  double vscale = 0.7;           // fraction of ysize taken by the axes box
  double xlength = 0;            // axes box width = xsize * hscale
  double ylength = 0;            // axes box height = ysize * vscale
  double box_x = 0, box_y = 0;   // lower-left corner of the axes box, page cm
  double hei = 0;                // base text height of the graph
  int nobox = 0;                 // 1 = no border round the graph area
  std::string key_pos;           // key position word (TL TR BL BR); empty = TR
  double key_offx = 0;           // key offset to the right; non-zero overrides key_pos
  double key_offy = 0;           // key offset upwards
  double key_hei = 0;            // key text height; 0 = hei
  int key_nobox = 0;             // 1 = no frame round the key
  axis_rec axes[5];              // axes 1..4 (0 unused)
  int grid[5] = {};              // per axis: 1 = GRID given
  std::unique_ptr<dataset_rec> ds[graph_max_sets + 1]; // slot 0 the template, 1..100 the data sets
  int ndata = 0;                 // highest data set number in use
  std::vector<bar_rec> bars;     // BAR commands in order (nbar = size)
  std::vector<fill_rec> fills;   // FILL commands in order (nfill = size)
  std::vector<BlockLine> lets;   // LET lines kept verbatim, with their lines (nlet = size)
  std::vector<hist_rec> hists;   // the LET HIST lines run, in order
  double dxmin = 1e30, dymin = 1e30;   // smallest x and y of every point read
  double dxmax = -1e30, dymax = -1e30; // largest x and y read
  double gxmin = 0, gxmax = 0;   // x range of the graph, chosen when drawing
  double gymin = 0, gymax = 0;   // y range of the graph
  int lines_drawn = 0;           // 1 once something was drawn from a data set
  int quiet = 0;                 // 1 while an option set reads the line again silently
  int minus = 0;                 // 1 = numbers written with a true minus (MINUS TRUE, SET MINUS TRUE)
  std::vector<colortyp> cycle;   // COLORS: colours of the data sets without their own, in turn
  std::vector<double> values;    // value buffer: DATA values, fill outline segments
  std::vector<int16_t> vmiss;    // value buffer: missing flags
};

// The graph state of the block being run (or last run).
graph_state &graph_get();
// Exchanges the module's graph state with s, so that a caller can keep graphs
// read but not yet drawn; a state kept must come back to be drawn or freed.
void graph_swap(graph_state &s);

// The colour data set n is drawn in and its key sample shows: its own COLOR,
// else the next colour of the COLORS cycle (the sets without a COLOR that
// draw something take its colours in turn), else 0: the graph's colour.
colortyp graph_set_color(int n);

// SET MINUS: whether the numbers of later graphs take a true minus (a
// graph's MINUS line changes it for that graph only).
void graph_set_minus(bool on);


// Cuts a line into words with the statement tokenizer: toks[0] is unused,
// toks[1..n] the words, n = toks.size() - 1 (words past the table's 500
// entries are dropped).
void graph_cut(const std::string &line, std::vector<std::string> &toks);
// Word k of a line cut by graph_cut; " " past its end.
const std::string &graph_tok(const std::vector<std::string> &toks, int k);
// The whole number text starts with (0 without digits), held within
// -1e9..1e9 so that a long run of digits never wraps round to a small number.
int graph_whole_number(const char *text);
// The whole number written after the first character of a word ("D12" 12,
// "C3" 3); 0 without digits.
int graph_number_after(const std::string &word);
// A quoted word without its quotes.
std::string graph_unquote(const std::string &word);
// The pieces of a word between its commas ("D1,D2" D1 D2; "" one empty piece).
std::vector<std::string> graph_split_commas(const std::string &word);
// Steps k over one word that begins with a blank.
void graph_skip_blank(const std::vector<std::string> &toks, int &k);
// The next word's numeric value: k advances by one (debug_graph traces it).
double graph_value(const std::vector<std::string> &toks, int &k);
// The next word as a colour (names, grey levels, expressions); k advances.
colortyp graph_color(const std::vector<std::string> &toks, int &k);

// The numeric value of an expression text; 0 after a compile failure.
void eval_token(const char *text, double *value);
// Axis number of an axis command word: X2.. 3, Y2.. 4, X.. 1, Y.. 2, else 1 with a message.
int axis_of_word(const std::string &word);
// Sets axis n (1..4) to its defaults.
void axis_reset(int n);
// Places the axes box centred in the graph area at the current point; hei := ylength / 23.
void graph_box();
// Clears the whole state; the template data set is made anew.
void graph_reset();
// Frees every data set, bar and fill record and the value buffer.
void graph_free_data();
