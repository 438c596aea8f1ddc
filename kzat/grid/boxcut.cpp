#include "kzat/grid/boxcut.h"

#include <algorithm>
#include <cmath>

#include "kzat/graphics/graphics.h"

namespace {

// The ring's part on the inner side of one box edge: inside(x, y) tests a
// point, cross(a, b) is where the segment a..b meets the edge.
template <typename Inside, typename Cross> d_ring cut_side(const d_ring &r, Inside inside, Cross cross) {
  d_ring out;
  size_t n = r.size() / 2;
  for (size_t k = 0; k < n; k++) {
    size_t m = (k + n - 1) % n;
    double ax = r[2 * m], ay = r[2 * m + 1], bx = r[2 * k], by = r[2 * k + 1];
    bool ain = inside(ax, ay), bin = inside(bx, by);
    if (ain != bin) {
      double x, y;
      cross(ax, ay, bx, by, x, y);
      out.push_back(x);
      out.push_back(y);
    }
    if (bin) {
      out.push_back(bx);
      out.push_back(by);
    }
  }
  return out;
}

d_ring cut_ring(d_ring r, const CutBox &b) {
  auto at_x = [](double c) {
    return [c](double ax, double ay, double bx, double by, double &x, double &y) {
      x = c;
      y = ay + (by - ay) * (c - ax) / (bx - ax);
    };
  };
  auto at_y = [](double c) {
    return [c](double ax, double ay, double bx, double by, double &x, double &y) {
      y = c;
      x = ax + (bx - ax) * (c - ay) / (by - ay);
    };
  };
  r = cut_side(r, [&](double x, double) { return x >= b.x1; }, at_x(b.x1));
  r = cut_side(r, [&](double x, double) { return x <= b.x2; }, at_x(b.x2));
  r = cut_side(r, [&](double, double y) { return y >= b.y1; }, at_y(b.y1));
  r = cut_side(r, [&](double, double y) { return y <= b.y2; }, at_y(b.y2));
  return r;
}

// One run of an image's pixel columns (or rows) c0..c1-1 and the page span
// p1..p2 it is drawn over.
struct Run {
  long c0, c1;
  double p1, p2;
};

// The runs of n pixels spread evenly over p1..p2 that show in lo..hi: the
// pixels wholly inside in one run, each one the box edge crosses in a run of
// its own cut at the edge. All n in one run over p1..p2 when none is cut.
std::vector<Run> runs(double p1, double p2, long n, double lo, double hi) {
  std::vector<Run> out;
  double d = (p2 - p1) / double(n), eps = 1e-9 * (hi - lo);
  auto edge = [&](long c) { return c == n ? p2 : p1 + d * double(c); };
  auto in = [&](double v) { return v >= lo - eps && v <= hi + eps; };
  auto shows = [&](long c) { return std::max(edge(c), edge(c + 1)) > lo && std::min(edge(c), edge(c + 1)) < hi; };
  for (long c = 0; c < n;) {
    if (!shows(c)) {
      c++;
      continue;
    }
    if (!in(edge(c)) || !in(edge(c + 1))) {
      out.push_back({c, c + 1, std::clamp(edge(c), lo, hi), std::clamp(edge(c + 1), lo, hi)});
      c++;
      continue;
    }
    long e = c + 1;
    while (e < n && in(edge(e + 1))) e++;
    out.push_back({c, e, edge(c), edge(e)});
    c = e;
  }
  return out;
}

d_image crop(const d_image &img, const Run &cols, const Run &rows) {
  d_image out;
  out.width = cols.c1 - cols.c0;
  out.height = rows.c1 - rows.c0;
  out.pixels.reserve(size_t(out.width) * size_t(out.height));
  for (long r = rows.c0; r < rows.c1; r++) {
    const d_rgba *row = img.pixels.data() + size_t(r) * size_t(img.width);
    out.pixels.insert(out.pixels.end(), row + cols.c0, row + cols.c1);
  }
  return out;
}

} // namespace

std::vector<d_ring> boxcut_rings(const std::vector<d_ring> &rings, const CutBox &b) {
  if (g_device_clips()) return rings;
  std::vector<d_ring> out;
  for (const d_ring &r : rings) {
    d_ring c = cut_ring(r, b);
    if (c.size() >= 6) out.push_back(std::move(c));
  }
  return out;
}

void boxcut_image(double x1, double y1, double x2, double y2, const d_image &img, int smooth, const CutBox &b) {
  if (g_device_clips() || img.width <= 0 || img.height <= 0) {
    g_image(x1, y1, x2, y2, img, smooth);
    return;
  }
  std::vector<Run> cols = runs(x1, x2, img.width, b.x1, b.x2);
  // Pixel row 0 is the top one: rows run from y2 down to y1.
  std::vector<Run> rows = runs(y2, y1, img.height, b.y1, b.y2);
  if (cols.size() == 1 && rows.size() == 1 && cols[0].c1 - cols[0].c0 == img.width &&
      rows[0].c1 - rows[0].c0 == img.height) {
    g_image(x1, y1, x2, y2, img, smooth);
    return;
  }
  for (const Run &r : rows)
    for (const Run &c : cols) g_image(c.p1, r.p2, c.p2, r.p1, crop(img, c, r), smooth);
}
