#include "kzat/graph/thin.h"

#include <algorithm>
#include <cmath>

namespace {

// Radians the straightened line may turn from the curve's first and last
// piece: a mitre of the sharpest join drawn (the limit 10) moves by some
// twenty line widths a radian of it.
constexpr double straight_turn = 0.002;

} // namespace

void graph_thin(size_t n, const std::function<thin_point(size_t)> &at, const std::function<void(size_t)> &keep) {
  size_t first = 0, low = 0, high = 0;
  double lo = 0, hi = 0;
  long column = 0;
  // The four points of the column that ends before point `end`, in order, once each.
  auto emit = [&](size_t end) {
    size_t k[4] = {first, low, high, end - 1};
    std::sort(k, k + 4);
    for (int i = 0; i < 4; i++)
      if (i == 0 || k[i] != k[i - 1]) keep(k[i]);
  };
  for (size_t i = 0; i < n; i++) {
    thin_point p = at(i);
    if (i > 0 && p.column == column) {
      if (p.height < lo) {
        lo = p.height;
        low = i;
      }
      if (p.height > hi) {
        hi = p.height;
        high = i;
      }
      continue;
    }
    if (i > 0) emit(i);
    first = low = high = i;
    lo = hi = p.height;
    column = p.column;
  }
  if (n > 0) emit(n);
}

// The sector method: the directions from the kept point that pass within
// `within` of every point since it form a wedge, narrowed by each point's
// own cone; a later point in the wedge, and the farthest yet, may end the line.
// The line also leaves the kept point and comes into its end within
// straight_turn of the curve's own first and last piece, so that the joins
// there (a mitre's length follows the angle) stay as they were.
void graph_straighten(size_t n, const std::function<thin_xy(size_t)> &at, const std::function<void(size_t)> &keep,
                      double within) {
  auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
  // Not std::hypot, which guards against overflow at several times the cost:
  // positions are device columns on a page, far below where squares
  // overflow (and one that does fails every test: its point is kept).
  auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };
  const double turn_sin = std::sin(straight_turn);
  thin_xy a{};           // the last point kept
  bool anchored = false; // a is somewhere: a point nowhere (not finite) is kept with its neighbours
  size_t end = 0;        // the farthest point the line from a may end at
  bool pending = false;  // there is one
  thin_xy last{};        // the point before the one looked at
  double reach = 0;      // its distance from a
  bool open = true;      // the wedge is every direction (no point beyond `within` yet)
  bool shut = false;     // rounding emptied the wedge (it holds the last point): the line ends
  double lox = 0, loy = 0, hix = 0, hiy = 0; // the wedge's edges, lo clockwise of hi
  // Narrows the wedge to the directions within asin(s) of (vx, vy), d long.
  auto narrow = [&](double vx, double vy, double d, double s) {
    double c = std::sqrt(1 - s * s);
    double plx = (vx * c + vy * s) / d, ply = (vy * c - vx * s) / d; // turned clockwise
    double phx = (vx * c - vy * s) / d, phy = (vy * c + vx * s) / d; // and counter-clockwise
    if (open) {
      lox = plx, loy = ply, hix = phx, hiy = phy;
      open = false;
      return;
    }
    if (cross(lox, loy, plx, ply) > 0) lox = plx, loy = ply;
    if (cross(phx, phy, hix, hiy) > 0) hix = phx, hiy = phy;
    shut = shut || cross(lox, loy, hix, hiy) < 0;
  };
  auto restart = [&](size_t i, thin_xy p) {
    keep(i);
    a = p;
    anchored = std::isfinite(p.x) && std::isfinite(p.y);
    pending = false;
    reach = 0;
    open = true;
    shut = false;
  };
  for (size_t i = 0; i < n; i++) {
    thin_xy p = at(i);
    if (!anchored || !std::isfinite(p.x) || !std::isfinite(p.y)) {
      if (pending) keep(end);
      restart(i, p);
      last = p;
      continue;
    }
    double vx = p.x - a.x, vy = p.y - a.y, d = length(vx, vy);
    double ux = p.x - last.x, uy = p.y - last.y; // the curve's own last piece
    bool in_wedge = !shut && (open || (cross(lox, loy, vx, vy) >= 0 && cross(vx, vy, hix, hiy) >= 0));
    bool enters = vx * ux + vy * uy >= 0 && std::fabs(cross(vx, vy, ux, uy)) <= turn_sin * d * length(ux, uy);
    bool fits = !pending || (d >= reach && in_wedge && enters);
    if (!fits) {
      // The line from a ends at the farthest point that fitted, the one
      // before p, and the next starts there.
      restart(end, last);
      vx = ux;
      vy = uy;
      d = length(vx, vy);
    }
    bool first = !pending;
    end = i;
    pending = true;
    reach = d;
    last = p;
    if (first && d > 0) narrow(vx, vy, d, turn_sin);
    if (d > within) narrow(vx, vy, d, within / d);
  }
  if (pending) keep(end);
}
