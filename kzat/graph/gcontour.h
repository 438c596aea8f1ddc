// CONTOUR lines of a graph block: contour lines and filled contours of a grid
// drawn in the graph's axes box.
//
//   CONTOUR grid [LEVELS a,b,c | NLEVELS n | STEP s] [LABELS [FORMAT "%g"]]
//                [FILL [PALETTE name] [COLORBAR [ZTITLE text]]]
//                [COLOR c] [LSTYLE s] [LWIDTH w]
//
// The grid is a word as grid_lookup reads it (Gn or a file name), looked up
// when the graph is drawn, after the LET lines. Without LEVELS, NLEVELS or
// STEP the levels are round numbers across the grid's z range, ten at most.
//
// gcontour_command(toks): a CONTOUR line cut into toks; kept for drawing.
// gcontour_extent(x1, x2, y1, y2): the smallest rectangle holding every
//   CONTOUR grid (read now if need be); false when there is none.
// FILL paints the bands between the levels (and beyond the first and the
// last, to the z range's ends) instead of drawing lines, in viridis unless
// PALETTE names another; COLORBAR shows the bands beside the axes box.
//
// gcontour_draw_bands(): the FILL contours (hatched on the plotter);
//   gcontour_draw_lines(): the others' lines; both into the graph's box at its
//   range, after graph_draw chose it. gcontour_bars(): the first FILL
//   contour's COLORBAR.
// gcontour_forget(): drops the CONTOUR lines (the end of a graph block).
#pragma once
#include <string>
#include <vector>

void gcontour_command(const std::vector<std::string> &toks);
bool gcontour_extent(double &x1, double &x2, double &y1, double &y2);
void gcontour_draw_bands();
void gcontour_draw_lines();
void gcontour_bars();
void gcontour_forget();
