// The colour bar: a key to the colours of a grid drawn by z, standing
// beside the right side of the axes box of the graph being drawn, as tall as
// the box, with an axis of its own for z on its outer side (ticks, labels and
// a title). A colour map gives it the palette as many thin bands; filled
// contours give it one band between two levels each.
//
// colorbar_draw(bands, zmin, zmax, log, title): the bar for z from zmin to
//   zmax (a logarithmic axis when log), each band painted from its z1 to its
//   z2 in its colour. Bands of equal height go to the device as one image,
//   others one image a band, so each band is exact on every device. Drawn
//   at the axes box of graph_get(); the current point is kept.
#pragma once
#include <string>
#include <vector>

#include "kzat/device/device.h"

struct colorbar_band {
  double z1, z2; // the band's ends in z
  d_rgba color;  // its colour
};

void colorbar_draw(const std::vector<colorbar_band> &bands, double zmin, double zmax, bool log,
                   const std::string &title);
