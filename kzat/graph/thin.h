// Thinning a curve to what its picture can show: a curve of far more points
// than the device has columns is drawn through fewer points with the same look.
// Of each run of consecutive points that fall in one device column the curve
// keeps the first, the lowest, the highest and the last: the polyline then
// covers, in that column, the same span from the same entry to the same exit,
// so the picture is identical at the device's resolution.
//
// graph_thin(n, at, keep): at(i) gives the device column and the device height
//   of point i (0 <= i < n); keep(i) is called, in increasing i, for every point
//   the thinned curve goes through. Ties keep the earlier point; a point that is
//   more than one of the four is kept once. Holds no state.
//
// graph_straighten(n, at, keep, within, join): a vector picture has no
//   columns to thin a curve of few points to, but a curve of thousands of
//   points on a page runs straight through many of them, nearer to the
//   straight line than any device can show. at(i) gives the device position
//   of point i in columns; keep(i) is called, in increasing i, for the first
//   and the last point and every one the curve cannot do without: a point is
//   left out when the line from the last point kept to a later one passes
//   within `within` columns of it and of every point between them, none of
//   them farther from the kept point than that later one (so the line never
//   turns back over them), and leaves and enters the two kept points close
//   enough to the curve's own pieces there that the stroke's outline at
//   them (a mitre's tip, the ends of its edges) moves by less than `within`
//   too. A point not finite is kept with its neighbours. Holds no state.
#pragma once
#include <cstddef>
#include <functional>

struct thin_point {
  long column;   // device column of the point
  double height; // its height on the device
};

struct thin_xy {
  double x, y; // device position, in columns
};

struct thin_join {
  double half_width = 0;  // half the stroke's width, in columns
  double mitre_limit = 0; // its joins' mitre limit; 0 when they are round or bevelled
};

void graph_thin(size_t n, const std::function<thin_point(size_t)> &at, const std::function<void(size_t)> &keep);
void graph_straighten(size_t n, const std::function<thin_xy(size_t)> &at, const std::function<void(size_t)> &keep,
                      double within, const thin_join &join);
