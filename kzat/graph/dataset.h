// Data sets of a graph: the numbered sets d1..d100 and the three ways a graph
// block fills them: DATA reads columns of a data file, LET computes points
// from an expression (run at drawing time, in the order the block gives them),
// and BIGFILE streams points from a file while the set is drawn. Dn lines set
// the drawing options of one set, D0 of the template and of every set.
//
// Limits: data set numbers 1..100, 19 column picks per DATA command and
// dataset_max_points points per LET; beyond them the line is reported. A DATA
// file holds any number of values that fits in memory; when memory runs out
// the reading stops with the "Too many points" message.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzat/graphics/graphics.h"

constexpr int dataset_max_points = 2000000;   // points per data set (LET)
constexpr int dataset_max_picks = 19;         // column picks per DATA command

// One data set.
struct dataset_rec {
  std::vector<double> x;        // x of the points
  std::vector<double> y;        // y of the points, as many
  std::vector<int16_t> miss;    // 1 = the point is missing, as many
  bool has_xy = false;          // the arrays exist (DATA or LET ran), even with no point
  int nomiss = 0;               // 1 = remove missing points before drawing
  std::string lstyle;           // line style of the curve; empty = none given
  std::string bigfile;          // "file,xcol,ycol" streamed while drawing; empty = none
  std::string key;              // text of the key entry; empty = none
  int key_line = 0;             // the block line that gave it: messages about it name it
  int err_line = 0;             // the block line of the last ERR, ERRUP or ERRDOWN option
  int herr_line = 0;            // the block line of the last HERR, HERRLEFT or HERRRIGHT
  int options_line = 0;         // the block line of its last Dn line: its curve and markers are marked with it
  colortyp key_fill = 0;        // fill colour shown in the key
  std::string err_up, err_down; // vertical error bar sizes (D<n>, number, number%)
  double err_width = 0;         // cap width; 0 = automatic
  std::string herr_left, herr_right; // horizontal error bar sizes
  double herr_width = 0;        // cap height; 0 = automatic
  double msize = 0;             // marker size; 0 = automatic
  double lwidth = -1;           // line width; -1 = current
  int marker = 0;               // marker number; 0 = no markers
  int smooth = 0;               // 1 = drawn smoothed
  int smooth_kind = 0;          // 0 SMOOTH, 1 SMOOTHM
  int mdata = 0;                // data set giving the marker data value; 0 = 1
  colortyp color = 0;           // colour of curve, markers, error bars; 0 = the graph's (graph_set_color)
  double alpha = 1;             // ALPHA: opacity of curve, markers, error bars
  double xmin = 0, ymin = 0;    // own drawing range; used when xmax > xmin (ymax > ymin)
  double xmax = 0, ymax = 0;    // upper ends of the own range
  double mscale = 0;            // marker scale factor; 0 = none
  int line = 0;                 // 1 = lines between the points
  int steps = 0;                // 1 = drawn as a step line, each value held across its bin

  // The number of points: x, y and miss always hold as many.
  int np() const { return static_cast<int>(x.size()); }
};

// Data set n (0..100) of the current graph, or nullptr.
dataset_rec *dataset_get(int n);
// A new data set n, a copy of the template without its arrays, bigfile and key.
dataset_rec *dataset_new(int n);
// Data set n, made when absent; ndata raised to n. nullptr (with a message) outside 1..100.
dataset_rec *dataset_use(int n);
// Replaces the points of set n by the given arrays, of one length (has_xy set).
void dataset_set_points(dataset_rec *d, std::vector<double> x, std::vector<double> y,
                        std::vector<int16_t> miss);
// Widens the graph's data range by one present point.
void data_range(double x, double y);

// DATA line, its words in toks[1..].
void data_command(const std::vector<std::string> &toks);
// Options of a Dn line (toks[1] is the Dn word) applied to set n; 0 = all sets.
void dn_options(int n, const std::vector<std::string> &toks);
// One LET line, run at drawing time.
void let_run(const std::string &line);
// Compiles a LET expression in a variable scope of its own (its names are
// local) and hands the code and its length to use; the scope closes after.
void let_compile(const std::string &expr, const std::function<void(const std::vector<int32_t> &, int)> &use);
// The k-th data set number that holds no data.
int next_free_dataset(int k);

// BIGFILE streaming, one stream at a time. bigfile_open returns false (with a
// message) when the file cannot be read; bigfile_next gives the next point and
// returns false at the end of the file (the point then reported missing).
bool bigfile_open(const std::string &arg);
bool bigfile_next(double &x, double &y, int &missing);
void bigfile_close();
