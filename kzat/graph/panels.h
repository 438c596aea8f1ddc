// Figures of several graphs and insets. BEGIN PANELS divides an area (the
// page-sized one at the current point, or WIDTH x HEIGHT) into rows x columns
// panels; the graph blocks up to END PANELS fill them in reading order, or
// where a PANEL line puts the next one. Nothing is drawn before END PANELS:
// each graph is read (and its LET lines run) when it is met, then all of them
// are measured, the space their labels and titles take is found, and the
// axes boxes are made equal: in a row the same height and bottom, in a
// column the same width and left edge. SHAREX gives the graphs of a column
// one x range (the union of their data unless MIN or MAX is set), and only
// the lowest of them draws the x labels and title; SHAREY does the same for
// the y axes of a row, the leftmost drawing them. Every graph keeps its ticks.
//
// An INSET names a rectangle in the coordinates of the last graph drawn (as XG
// and YG map them); the next graph block is drawn inside it, over a filled
// background, its labels inside the rectangle too.
//
// The layout is a pass over graphs the graph module reads, measures and
// draws into the box it is given (gdraw.h); the graph module knows nothing
// of panels.
//
// panels_begin(rows, cols, opts): opens a figure at the current point.
// panels_place(row, col, rows, cols): PANEL for the next graph of the figure.
// panels_inset(x1, y1, x2, y2, fill): INSET for the next graph (fill 0: white).
// panels_graph(block): BEGIN GRAPH: kept for the figure, drawn in the inset,
//   or drawn as always.
// panels_end(): END PANELS: lays the figure out and draws it.
// panels_finish(draw): the end of a run: a figure left open is drawn (said
//   so) or, after an abort, dropped; an inset left pending is forgotten.
#pragma once
#include <string>

#include "kzat/base/program.h"
#include "kzat/graphics/graphics.h"

constexpr int panels_max = 12; // rows and columns of a figure at most

struct panels_options {
  double gap = -1, hgap = -1, vgap = -1; // cm between panels; -1: not given
  bool sharex = false, sharey = false;   // one range per column / row
  std::string labels;                    // label pattern ("(a)", "A", "1"); empty: none
  double width = 0, height = 0;          // the figure's size; 0: the page's
};

void panels_begin(double rows, double cols, const panels_options &o);
void panels_place(double row, double col, double rows, double cols);
void panels_inset(double x1, double y1, double x2, double y2, colortyp fill);
void panels_graph(const ProgramBlock &block);
void panels_end();
void panels_finish(bool draw);
// The label of panel n (from 1) for a pattern: its last a, A or 1 counts.
std::string panels_label(const std::string &pattern, int n);
