// Where grids come from: a surfgen `.z` file, a data file of x, y, z columns
// on a regular lattice, or a function of x and y tabulated over a rectangle;
// and the named grids G1..G99 of the graph block being run.
//
// A graph block names a grid by a word: "Gn" is the grid a LET Gn line made,
// any other word is a file name, read once per block however many commands
// draw it. Every problem is told through msg_printf in the system's words;
// a grid that could not be read is no grid (nullptr, false), never a part of
// one.
//
// grid_read_file(name, g): the file's grid into g. A file whose first line
//   (after blank lines) starts with "!" and names nx is a `.z` file: the
//   header "! nx N ny N xmin a xmax b ymin c ymax d", then ny rows of nx
//   values, y from ymin upward, x from xmin rightward. Any other file is
//   read as columns x y z, one point a line, in any order; the distinct x
//   and y values must lie on evenly spaced lines, and a lattice point no line
//   gives is a hole. In both, "*", "-", "nan" and "inf" are holes. False
//   (g unchanged) after the message when there is no grid.
// grid_tabulate(f, x1, x2, y1, y2, nx, ny, g): nx by ny points of f(x, y),
//   x from x1 to x2 and y from y1 to y2, into g; a value that is not finite
//   is a hole. Returns the number of holes.
// grid_usable(g, name): true for a grid of at least 2 x 2 points with at
//   least one value; otherwise false after "Grid {name} ..." says why.
// grid_z_range(g, lo, hi): the smallest and largest value; false when every
//   point is a hole.
//
// grid_store(n, g): keeps g as Gn (1..grid_max_named), replacing an older Gn.
// grid_lookup(word): the grid a word names ("Gn" or a file name, quotes
//   taken off), nullptr after a message when there is none.
// grid_forget(): drops every named grid and every file read (the end of a
//   graph block).
#pragma once
#include <functional>
#include <string>

#include "kzat/grid/grid.h"

constexpr int grid_max_named = 99;       // G1..G99
constexpr long grid_max_points = 100000000; // points in one grid at most (800 MB of values)

bool grid_read_file(const std::string &name, Grid &g);
long grid_tabulate(const std::function<double(double, double)> &f, double x1, double x2, double y1, double y2,
                   long nx, long ny, Grid &g);
bool grid_usable(const Grid &g, const std::string &name);
bool grid_z_range(const Grid &g, double &lo, double &hi);

void grid_store(int n, Grid g);
const Grid *grid_lookup(const std::string &word);
void grid_forget();
