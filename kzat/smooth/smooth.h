// Smoothing: the piecewise-cubic curve drawn for SMOOTH and SMOOTHM data sets.
//
// Every interval between two data points gets a cubic whose end slopes are
// estimated from the neighbouring points only (a local procedure), so the
// curve passes through every point, has a continuous first derivative and
// does not overshoot the way a global cubic spline does. Mode 1 treats the
// points as a function y(x) and needs strictly monotonic x; mode 2 treats them
// as a parametric curve, so x may repeat or turn back. The fit works in single
// precision; every problem is reported through msg_printf and stops nothing.
#pragma once
#include <cstdint>
#include <vector>

// The most output points a smoothed data set gets (260 subintervals + 1 fit
// in it for every accepted input count).
constexpr int smooth_max_out = 300;

// smooth_fit(md, x, y, l, m, u, v, n): fits the l points (x, y) in mode md
//   (1 or 2) with m subintervals per interval into n = (l - 1)·m + 1 output
//   points u, v (the input points at 0, m, 2m, ... of them; u and v grow to
//   n when shorter). Returns false after reporting a fault, u, v untouched.
bool smooth_fit(int md, const float *x, const float *y, int l, int m, std::vector<float> &u,
                std::vector<float> &v, int n);

// smooth_length(a, b): sqrt(a² + b²) in single precision without overflow.
float smooth_length(float a, float b);

// smooth_points(x, y, n, kind, ox, oy): the smoothed curve through the n
//   points x, y (kind 0 SMOOTH, otherwise SMOOTHM) into ox, oy. Returns false,
//   ox and oy empty, when the data are to be drawn as they stand: n below 3
//   or above 200, or a value beyond single precision (silently), or a fit
//   that reported a fault.
bool smooth_points(const double *x, const double *y, int n, int kind, std::vector<double> &ox,
                   std::vector<double> &oy);

// smooth_data(x, y, miss, kind): the graph module's call: replaces x, y and
//   miss (as long as x) by the smoothed points, none missing (the caller
//   passes copies of a data set's arrays). Otherwise (see smooth_points)
//   nothing changes.
void smooth_data(std::vector<double> &x, std::vector<double> &y, std::vector<int16_t> &miss, int kind);
