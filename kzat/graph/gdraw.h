// Graph drawing: turns the settings of a graph block into a picture at END
// GRAPH. Runs the LET lines, chooses the graph range, places the axes box,
// draws border, fills, bars, curves, error bars, markers, the four axes and
// the key, and frees the block's data. Owns the mapping from data values to
// page centimetres and the graph window that XG and YG use afterwards.
#pragma once
#include <cstdint>
#include <vector>

#include "kzat/graph/dataset.h"
#include "kzat/graphics/graphics.h"

// The axes box and range of the most recent graph (all zero before the first).
struct graph_window_rec {
  double left, right, bottom, top; // axes box edges, page cm
  double gxmin, gxmax, gymin, gymax; // graph range
  int xlog, ylog;                  // 1 = that axis is logarithmic
};
const graph_window_rec &graph_window();

// Draws the graph of the current state relative to the current point, which
// is the same again on return; frees every data set, bar and fill. It is
// graph_lets, graph_choose_range and graph_render one after the other: a
// caller that lays out several graphs runs the steps itself, adjusting the
// data range between them.
void graph_draw();
void graph_lets();          // runs the LET lines
void graph_choose_range();  // the graph range from the data range and MIN / MAX
void graph_render();        // the rest: box, data, axes, key; frees the data

// A box given to a graph from outside (a panel of a figure, an inset) in
// place of the one SIZE, HSCALE and VSCALE make, with the labels it is to
// leave out. While one is in use, graph_reset gives the graph the area's
// size and the frame's text height, and graph_render draws into the box.
struct graph_area_rec {
  double x = 0, y = 0, w = 0, h = 0; // the graph area, page cm
  double box_x = 0, box_y = 0;       // lower left corner of the axes box
  double xlength = 0, ylength = 0;   // its size
  double hei = 0;                    // base text height
  bool border = true;                // the area's border is drawn (unless NOBOX)
  colortyp fill = 0;                 // the area is filled first (0 or CLEAR: not)
  bool omit_labels[5] = {};          // axis n (1..4) draws no tick labels
  bool omit_title[5] = {};           // axis n draws no title
};
// f stays the caller's; nullptr: graphs place themselves again.
void graph_use_area(const graph_area_rec *f);
const graph_area_rec *graph_area_in_use();
// How far the labels, titles and outward ticks of the current graph (range
// chosen) reach beyond each edge of its axes box, cm, the box placed as
// graph_render would place it. Nothing is drawn or reported.
struct graph_margins {
  double left, right, bottom, top;
};
graph_margins graph_measure();
// Data x / y to page cm through the current graph range and axes box.
double map_x(double x);
double map_y(double y);
// XG, XGRAPH / YG, YGRAPH: the same through the most recent graph's window.
double graph_xg(double x);
double graph_yg(double y);
// Range 10..100 when max < min, else widened outwards to a whole tick step.
void nice_range(double &min, double &max);
// gdraw_pen(n): the colour (graph_set_color, else the colour current when the
//   graph began to be drawn) and the opacity of data set n, for its curve,
//   markers and error bars.
void gdraw_pen(int n);
// Removes the missing points of data set n.
void compact_dataset(int n);

// The points a curve or a fill is drawn through: copies of data set n's own
// arrays, or the smoothed curve through them when the set asks for smoothing
// (it then loses its missing points first).
struct graph_points {
  std::vector<double> x, y;  // the points in use
  std::vector<int16_t> miss; // their missing flags, as many

  int np() const { return static_cast<int>(x.size()); } // how many
};
graph_points graph_points_of(int n, dataset_rec *d);
// Replaces the graph range by the data set's own range where it has one /
// puts the graph range back (one saved range at a time).
void gdraw_own_range(const dataset_rec *d);
void gdraw_range_restore();
