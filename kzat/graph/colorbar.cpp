#include "kzat/graph/colorbar.h"

#include <algorithm>
#include <cmath>

#include "kzat/graph/axis.h"
#include "kzat/graph/gstate.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"

namespace {

// The bar's place, in heights of the graph's text: the gap between the axes
// box and the bar, and the bar's width.
constexpr double bar_gap = 1.0;
constexpr double bar_width = 1.0;

} // namespace

void colorbar_draw(const std::vector<colorbar_band> &bands, double zmin, double zmax, bool log,
                   const std::string &title) {
  graph_state &g = graph_get();
  if (bands.empty() || !(zmax > zmin) || (log && !(zmin > 0))) return;
  double cx, cy;
  g_get_xy(&cx, &cy);
  g_gsave();
  double x1 = g.box_x + g.xlength + bar_gap * g.hei, x2 = x1 + bar_width * g.hei;
  double y1 = g.box_y, h = g.ylength;
  auto at = [&](double z) {
    double f = log ? (std::log10(z) - std::log10(zmin)) / (std::log10(zmax) - std::log10(zmin))
                   : (z - zmin) / (zmax - zmin);
    return y1 + h * std::clamp(f, 0.0, 1.0);
  };
  double first = at(bands.front().z2) - at(bands.front().z1);
  bool even = std::all_of(bands.begin(), bands.end(), [&](const colorbar_band &b) {
    return std::fabs(at(b.z2) - at(b.z1) - first) <= 1e-9 * h;
  });
  if (even && bands.size() > 1) {
    // Bands in z order, bottom up; the image's rows run from the top.
    d_image img;
    img.width = 1;
    img.height = long(bands.size());
    for (auto b = bands.rbegin(); b != bands.rend(); ++b) img.pixels.push_back(b->color);
    g_image(x1, at(bands.front().z1), x2, at(bands.back().z2), img, 0);
  } else
    for (const colorbar_band &b : bands) {
      d_image img;
      img.width = img.height = 1;
      img.pixels.push_back(b.color);
      g_image(x1, at(b.z1), x2, at(b.z2), img, 0);
    }
  g_box_stroke(x1, y1, x2, y1 + h);
  // Its axis: the y2 axis's layout (labels outside, ticks pointing in), all on.
  axis_rec a;
  a.type = 4;
  a.min = zmin;
  a.max = zmax;
  a.min_given = a.max_given = 1;
  a.log = log ? 1 : 0;
  a.length = h;
  a.base = g.hei;
  a.ticks_color = a.side_color = a.subticks_color = a.labels_color = g_get_color();
  a.off[axis_off_side] = 1; // the bar's outline is its side
  a.title = title;
  a.title_dist = 0.4 * g.hei; // clear of the labels, which stand close to the bar
  if (!log) {
    // Ticks at round numbers of the axis's spacing, inside the bar: its ends
    // are the data's, rarely round themselves.
    double dt = axis_linear_ticks(a).dticks;
    for (double t = std::ceil(zmin / dt - 1e-9) * dt; t <= zmax + dt * 1e-9; t += dt)
      a.places.push_back(std::fabs(t) < dt * 1e-9 ? 0 : t);
    a.dticks = dt;
  }
  g_move(x2, y1);
  axis_draw(a);
  g_grestore();
  g_move(cx, cy);
}
