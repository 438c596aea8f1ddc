// COLORMAP lines of a graph block: a grid painted cell by cell in the
// palette's colour for its z, filling the axes box at the grid's
// coordinates, under everything else the graph draws.
//
//   COLORMAP grid [PALETTE name] [ZMIN a] [ZMAX b] [ZLOG] [COLORBAR]
//            [ZTITLE text] [INTERPOLATE]
//
// The grid is a word of kzat/grid/grid_read.h (Gn or a file name), found
// when the graph is drawn, after the LET lines. The palette is checked when
// the line is read (kzat/grid/palette.h; a list of colours such as
// blue,white,red is a palette too). The axes take the cells' outer edges as
// their range unless MIN and MAX say otherwise; the map is clipped to the
// axes box.
//
// colormap_command(toks): records a COLORMAP line (words in toks[1..]).
// colormap_prepare(): finds every map's grid and its z range; maps whose
//   grid cannot be drawn are told about and dropped.
// colormap_extent(x1, x2, y1, y2): the smallest box holding every map's
//   cells; false when there is no map.
// colormap_draw(): paints the maps at the graph's range (graph_get()).
// colormap_bars(): the colour bars COLORBAR asked for, beside the axes box.
// colormap_reset(): forgets the block's maps.
// colormap_palette_word(w, p): the palette a PALETTE word names (a name of
//   kzat/grid/palette.h or a list of colours such as blue,white,red) into p;
//   false, p unchanged, after the message with the names.
#pragma once
#include <string>
#include <vector>

#include "kzat/grid/palette.h"

constexpr int graph_max_colormaps = 19; // COLORMAP lines per graph

void colormap_command(const std::vector<std::string> &toks);
void colormap_prepare();
bool colormap_extent(double &x1, double &x2, double &y1, double &y2);
void colormap_draw();
void colormap_bars();
void colormap_reset();
bool colormap_palette_word(const std::string &w, Palette &p);
