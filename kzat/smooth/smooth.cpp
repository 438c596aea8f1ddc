// Smoothing: the local-procedure cubic fit and its driver (see smooth.h).
#include "kzat/smooth/smooth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "kzat/base/msg.h"

namespace {

constexpr const char *fault_prefix = "Cannot SMOOTH: ";
constexpr int max_in = 200;        // more points than this are drawn as they stand
constexpr int out_intervals = 260; // output intervals shared out among the input intervals
static_assert(out_intervals + 1 <= smooth_max_out, "every fit fits in the output arrays");

// Reports a fault of the fit; the number after the text is the length of what
// follows the prefix, as the fit has always printed it.
bool fit_fault(const char *text) {
  long number = static_cast<long>(std::strlen(text) - std::strlen(fault_prefix));
  msg_printf("%s  %ld \n", text, number);
  return false;
}

// Mode 1 needs x strictly monotonic in the direction of the first two points.
bool check_function(const float *x, int l) {
  if (x[0] == x[1]) {
    msg_printf("Identical x values 1, %g %g \n", x[0], x[1]);
    return fit_fault("Cannot SMOOTH: Identical X values");
  }
  bool rising = x[0] < x[1];
  for (int i = 2; i < l; i++) {
    float d = x[i - 1] - x[i];
    if (d == 0) {
      // The text has no place for the index: only the two values are shown.
      msg_printf(rising ? "Identical x values i, %g %g \n" : "Identical x aavalues i, %g %g \n",
                 x[i - 1], x[i]);
      return fit_fault("Cannot SMOOTH: Identical X values");
    }
    if ((d > 0) == rising) return fit_fault("Cannot SMOOTH: X values out of sequence");
  }
  return true;
}

// Mode 2 only needs every interval to have a length.
bool check_curve(const float *x, const float *y, int l) {
  for (int i = 1; i < l; i++)
    if (x[i - 1] == x[i] && y[i - 1] == y[i])
      return fit_fault("Cannot SMOOTH: Identical X and Y values");
  return true;
}

// The window of four consecutive differences around the point being
// estimated: index 2 is the interval ending at it, index 3 the one starting
// there. In mode 1 b holds slopes.
struct window {
  float a[5]; // x differences, entries 1..4 used
  float b[5]; // y differences (mode 2) or slopes (mode 1), entries 1..4 used
};

// The slope at the point between intervals 2 and 3 (mode 1): the neighbouring
// slopes weighted by how much the slopes change on the far sides.
float slope_estimate(const window &w) {
  float w2 = std::fabs(w.b[4] - w.b[3]);
  float w3 = std::fabs(w.b[2] - w.b[1]);
  float sw = w2 + w3;
  if (sw == 0) {
    w2 = 0.5f;
    w3 = 0.5f;
    sw = 1.0f;
  }
  return (w2 * w.b[2] + w3 * w.b[3]) / sw;
}

// The unit direction at the point between intervals 2 and 3 (mode 2).
void direction_estimate(const window &w, float &c, float &s) {
  float w2 = std::fabs(w.a[3] * w.b[4] - w.a[4] * w.b[3]);
  float w3 = std::fabs(w.a[1] * w.b[2] - w.a[2] * w.b[1]);
  if (w2 + w3 == 0) {
    w2 = smooth_length(w.a[3], w.b[3]);
    w3 = smooth_length(w.a[2], w.b[2]);
  }
  c = w2 * w.a[2] + w3 * w.a[3];
  s = w2 * w.b[2] + w3 * w.b[3];
  float len = std::sqrt(c * c + s * s);
  if (len != 0) {
    c /= len;
    s /= len;
  }
}

} // namespace

float smooth_length(float a, float b) {
  float p = std::fmax(std::fabs(a), std::fabs(b));
  float q = std::fmin(std::fabs(a), std::fabs(b));
  if (q == 0 || !std::isfinite(p)) return p; // an infinite or undefined side ends at once
  // The iteration converges cubically: a handful of rounds reach single precision.
  for (int round = 0; round < 16; round++) {
    float r = (q / p) * (q / p);
    if (2.0f + r == 2.0f) return p;
    float s = r / (4.0f + r);
    p = p + 2 * s * p;
    q = s * q;
  }
  return p;
}

bool smooth_fit(int md, const float *x, const float *y, int l, int m, std::vector<float> &u,
                std::vector<float> &v, int n) {
  if (md < 1 || md > 2) return fit_fault("Cannot SMOOTH: Mode out of proper range 1..2");
  if (l <= 1) return fit_fault("Cannot SMOOTH: L = 1 or less");
  if (m <= 1) return fit_fault("Cannot SMOOTH: M = 1 or less");
  long wanted = static_cast<long>(l - 1) * m + 1;
  if (n != wanted) {
    msg_printf("Improper n value %ld, wanted %ld \n", static_cast<long>(n), wanted);
    msg_printf("n0 %ld, lm1 %ld,  m0 %ld  l0 %ld \n", static_cast<long>(n), static_cast<long>(l - 1),
               static_cast<long>(m), static_cast<long>(l));
    return fit_fault("Cannot SMOOTH: Improper N value");
  }
  if (md == 1 ? !check_function(x, l) : !check_curve(x, y, l)) return false;
  // The caller's arrays must take every output point; the fit writes no further.
  if (static_cast<long>(u.size()) < n) u.resize(n);
  if (static_cast<long>(v.size()) < n) v.resize(n);

  // The input points go to every m-th output place (output 0, m, ..., n - 1).
  for (int i = 0; i < l; i++) {
    u[static_cast<size_t>(i) * m] = x[i];
    v[static_cast<size_t>(i) * m] = y[i];
  }
  const bool curve = md == 2;
  window w{};
  // Difference i → i + 1 of the input points (0-based), a slope in mode 1.
  auto diff = [&](int i, float &a, float &b) {
    a = x[i + 1] - x[i];
    b = y[i + 1] - y[i];
    if (!curve) b /= a;
  };
  float t2 = 0, t3 = 0;     // mode 1: slopes at the two ends of the interval
  float c2 = 0, c3 = 0;     // mode 2: directions at the two ends
  float s2 = 0, s3 = 0;
  const float rm = 1.0f / static_cast<float>(m);
  for (int i = 0; i < l; i++) {
    if (i == 0) {
      diff(0, w.a[3], w.b[3]);
      if (l == 2) {
        // One interval only: its difference stands for its neighbours too.
        w.a[4] = w.a[3];
        w.b[4] = w.b[3];
      } else {
        diff(1, w.a[4], w.b[4]);
      }
      // Before the first point the differences are carried on linearly.
      if (curve) {
        w.a[2] = w.a[3] + w.a[3] - w.a[4];
        w.a[1] = w.a[2] + w.a[2] - w.a[3];
      }
      w.b[2] = w.b[3] + w.b[3] - w.b[4];
      w.b[1] = w.b[2] + w.b[2] - w.b[3];
    } else {
      for (int k = 1; k < 4; k++) {
        w.a[k] = w.a[k + 1];
        w.b[k] = w.b[k + 1];
      }
      if (i + 1 < l - 1) {
        diff(i + 1, w.a[4], w.b[4]);
      } else {
        // Past the last point the differences are carried on linearly.
        if (curve) w.a[4] = w.a[3] + w.a[3] - w.a[2];
        w.b[4] = w.b[3] + w.b[3] - w.b[2];
      }
    }
    t2 = t3;
    c2 = c3;
    s2 = s3;
    if (curve)
      direction_estimate(w, c3, s3);
    else
      t3 = slope_estimate(w);
    if (i == 0) continue;

    // The interval from input point i - 1 to i fills its m - 1 inner places.
    const float x2 = x[i - 1], y2 = y[i - 1];
    const size_t base = static_cast<size_t>(i - 1) * m;
    if (!curve) {
      const float dx = w.a[2], m2 = w.b[2];
      const float q2 = (2.0f * (m2 - t2) + m2 - t3) / dx;
      const float q3 = (-2.0f * m2 + t2 + t3) / (dx * dx);
      const float step = dx * rm;
      float z = 0;
      for (int j = 1; j < m; j++) {
        z += step;
        u[base + j] = x2 + z;
        v[base + j] = y2 + ((q3 * z + q2) * z + t2) * z;
      }
    } else {
      const float a2 = w.a[2], b2 = w.b[2];
      const float r = smooth_length(a2, b2);
      const float p1 = r * c2, p2 = 3.0f * a2 - r * (2.0f * c2 + c3), p3 = a2 - p1 - p2;
      const float q1 = r * s2, q2 = 3.0f * b2 - r * (2.0f * s2 + s3), q3 = b2 - q1 - q2;
      float z = 0;
      for (int j = 1; j < m; j++) {
        z += rm;
        u[base + j] = x2 + ((p3 * z + p2) * z + p1) * z;
        v[base + j] = y2 + ((q3 * z + q2) * z + q1) * z;
      }
    }
  }
  return true;
}

bool smooth_points(const double *x, const double *y, int n, int kind, std::vector<double> &ox,
                   std::vector<double> &oy) {
  ox.clear();
  oy.clear();
  if (n > max_in || n <= 2) return false;
  // The fit works in floats; a value a float cannot hold is drawn unsmoothed.
  for (int i = 0; i < n; i++)
    if (!(std::fabs(x[i]) <= FLT_MAX && std::fabs(y[i]) <= FLT_MAX)) return false;
  std::vector<float> fx(x, x + n), fy(y, y + n);
  std::vector<float> u(smooth_max_out, 0.0f), v(smooth_max_out, 0.0f);
  int md = kind ? 2 : 1;
  int m = out_intervals / (n - 1);
  int nout = m * (n - 1) + 1;
  // A fit that failed leaves nothing worth drawing: the caller draws the
  // points as they stand instead of a curve through the origin.
  if (!smooth_fit(md, fx.data(), fy.data(), n, m, u, v, nout)) return false;
  ox.assign(u.begin(), u.begin() + nout);
  oy.assign(v.begin(), v.begin() + nout);
  return true;
}

void smooth_data(std::vector<double> &x, std::vector<double> &y, std::vector<int16_t> &miss, int kind) {
  std::vector<double> ox, oy;
  if (!smooth_points(x.data(), y.data(), static_cast<int>(x.size()), kind, ox, oy)) return;
  x = std::move(ox);
  y = std::move(oy);
  miss.assign(x.size(), 0);
}
