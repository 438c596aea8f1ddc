// BEGIN SURFACE ... END SURFACE: a grid drawn in three dimensions
// (kzat/grid/surface.h), one setting a line:
//
//   GRID grid              the grid: Gn of a LET line of the block, or a file
//   LET Gn = expr FROM x1,y1 TO x2,y2 [POINTS n[,m]]
//   VIEW azimuth elevation degrees; -60 30 when not given
//   MESH n                 every n-th grid line drawn
//   COLORMAP palette       faces shaded by z, painted back to front (devices that fill)
//   NOHIDDEN               every line drawn, hidden or not
//   SIZE w h               the picture's box from the current point; the page by default
//   XTITLE, YTITLE, ZTITLE, TITLE "text"
//   COLOR c, LWIDTH w, HEI h
//
// Nothing is drawn before END SURFACE: then the LET lines run and the grid is
// drawn, and the block's grids are dropped.
//
// surface_block(block): runs the block's lines, then draws.
#pragma once
#include "kzat/base/program.h"

void surface_block(const ProgramBlock &block);
