// The marker font: shapes drawn by the compiler itself, codes
//   1 triangle  2 square  3 diamond  4 filled circle  5 filled triangle
//   6 filled square  7 filled diamond  8..11 circle, triangle, square and
//   diamond filled white with an outline  12 circle.
// Squares and circles are one unit wide with their lower left corner at the
// origin, triangles have sides of one, diamonds are one wide and 1.4 high.
//
// marker_build(font): fills the font.
#pragma once
#include "tools/fontc/fontfile.h"

void marker_build(FontData &font);
