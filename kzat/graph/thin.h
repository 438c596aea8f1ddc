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
#pragma once
#include <cstddef>
#include <functional>

struct thin_point {
  long column;   // device column of the point
  double height; // its height on the device
};

void graph_thin(size_t n, const std::function<thin_point(size_t)> &at, const std::function<void(size_t)> &keep);
