// Smoothing: a piecewise-cubic curve through the points of a data set, with
// end slopes from neighbouring points only, so it passes through every point
// and does not overshoot. Mode 0 treats the points as y(x), mode 1 as a
// parametric curve in the plane.
#pragma once
#include <cstdint>
#include <vector>

// Replaces x, y, miss and n by the smoothed points (copies of the data set's
// arrays go in; the data set keeps its own). With n outside 3..200 nothing
// changes; a failed fit is reported through msg_printf.
void smooth_data(std::vector<double> &x, std::vector<double> &y, std::vector<int16_t> &miss, int &n,
                 int mode);
