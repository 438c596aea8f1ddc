// Surfaces: a grid drawn in three dimensions, seen from a direction, with
// its three axes, into a box of the page.
//
// The grid's x and y ranges become a square base, z its height (two thirds
// of the base's side), seen without perspective from azimuth a (degrees in
// the x-y plane from +x towards +y, where the viewer stands) and elevation e
// (degrees above the plane), as matplotlib's view_init counts them.
//
// Hidden lines are removed by a floating horizon (Wright's method): the
// grid's strips are drawn from the nearest to the farthest, and a piece of
// line shows only where it rises above the highest or falls below the lowest
// point drawn so far in its column of the page. It draws lines only, so it
// works on the plotter. Faces shaded by z are painted back to front instead
// (the painter's method), on devices that paint areas over lines.
#pragma once

#include <string>
#include <vector>

#include "kzat/device/device.h"
#include "kzat/grid/grid.h"

struct SurfaceView {
  double left = 0, bottom = 0;          // the picture's box on the page, cm
  double width = 10, height = 10;
  double azimuth = -60, elevation = 30; // the view, degrees
  int mesh = 0;                         // every mesh-th grid line drawn; 0 = at most 40 each way
  bool hidden = true;                   // remove hidden lines
  std::vector<colortyp> faces;          // colours from low z to high for painted faces; empty = lines
  colortyp color = 0;                   // line colour; 0 = the current one
  double lwidth = -1;                   // line width; negative = the current one
  double hei = 0;                       // text height; 0 = the box's smaller side / 30
  std::string title;                    // above the picture; empty = none
  std::string xtitle, ytitle, ztitle;   // the axes' titles
};

// surface_draw(g, v): draws g (a usable grid: at least 2 x 2 points, some
//   values; holes leave their cells out) as v asks. The graphics state is
//   the same on return.
void surface_draw(const Grid &g, const SurfaceView &v);

// surface_mesh(n, mesh): the step between drawn grid lines of n points:
//   mesh when positive, else the smallest that draws at most 40 lines.
long surface_mesh(long n, int mesh);
