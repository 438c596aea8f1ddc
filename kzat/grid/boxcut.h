// Drawing cut at a box on devices that cannot clip. A picture device cuts
// what it draws at the clipping path itself; the plotter draws everything it
// is sent, so a colour map or a filled band that reaches past the axes box
// is cut here before it goes out. On a device that clips, both pass their
// drawing through unchanged, so its output stays as it was.
//
// CutBox: the box, page cm, x1 <= x2 and y1 <= y2.
// boxcut_rings(rings, b): the rings cut at the box on a device that cannot
//   clip (each ring on its own, Sutherland and Hodgman's method: the part of
//   a ring inside a convex box keeps its winding numbers there, so the
//   non-zero fill of the cut rings is the fill of the rings inside the box);
//   the rings as they are on one that can.
// boxcut_image(x1, y1, x2, y2, img, smooth, b): g_image, except that on a
//   device that cannot clip the pixels wholly outside the box are left out
//   and those the box edge crosses are drawn as narrower images cut at it.
#pragma once

#include <vector>

#include "kzat/device/device.h"

struct CutBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

std::vector<d_ring> boxcut_rings(const std::vector<d_ring> &rings, const CutBox &b);
void boxcut_image(double x1, double y1, double x2, double y2, const d_image &img, int smooth, const CutBox &b);
