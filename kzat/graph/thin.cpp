#include "kzat/graph/thin.h"

#include <algorithm>
#include <cmath>

namespace {

// The most a straightened line may turn from the curve's own piece at a
// point it keeps, radians, however little the join there shows it.
constexpr double straight_turn_max = 0.05;

// How far (radians) the line may turn from the curve's own piece at a kept
// point whose pieces meet at the angle between u and v (each from the point
// along a piece; a zero vector at the curve's ends) before the stroke's
// outline there moves by `within`: the ends of its two edges move by half
// the width a radian, a mitre's tip by more the sharper it is, and a join
// on the edge of the mitre limit must not change from bevel to mitre.
double turn_allowed(double ux, double uy, double vx, double vy, double within, const thin_join &join) {
  double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
  double hw = std::max(join.half_width, within);
  double allowed = within / hw;
  if (join.mitre_limit > 0 && lu > 0 && lv > 0) {
    double cos_angle = std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0); // -1 straight on
    double half_sin = std::sqrt((1 - cos_angle) / 2), half_cos = std::sqrt((1 + cos_angle) / 2);
    double limit_sin = 1 / join.mitre_limit; // sharper joins are bevelled
    if (half_sin >= limit_sin) {
      // The tip lies hw / sin(angle / 2) from the point.
      double moves = hw / 2 * half_cos / (half_sin * half_sin);
      allowed = std::min(allowed, within / std::max(moves, hw));
    }
    // Far from the limit (a sine 0.05 away is over 0.1 radians) no turn
    // allowed here can cross it.
    if (std::fabs(half_sin - limit_sin) < 0.05)
      allowed = std::min(allowed, std::fabs(2 * std::asin(half_sin) - 2 * std::asin(limit_sin)) / 2);
  }
  return std::min(allowed, straight_turn_max);
}

} // namespace

void graph_thin(size_t n, const std::function<thin_point(size_t)> &at, const std::function<void(size_t)> &keep) {
  size_t first = 0, low = 0, high = 0;
  double lo = 0, hi = 0;
  long column = 0;
  // The four points of the column that ends before point `end`, in order, once each.
  auto emit = [&](size_t end) {
    size_t k[4] = {first, low, high, end - 1};
    // Sorting brings equal indexes together: 4, 6, 4, 6 becomes 4, 4, 6, 6, so 4 and 6 are kept.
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
  // No later point closes the last column; with n 0, end - 1 would wrap.
  if (n > 0) emit(n);
}

// The sector method: the directions from the kept point that pass within
// `within` of every point since it form a wedge, narrowed by each point's
// own cone; a later point in the wedge, and the farthest yet, may end the line.
// The line also leaves the kept point and comes into its end close to the
// curve's own first and last piece (turn_allowed), so that the stroke's
// joins there stay as they were.
void graph_straighten(size_t n, const std::function<thin_xy(size_t)> &at, const std::function<void(size_t)> &keep,
                      double within, const thin_join &join) {
  auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
  // Not std::hypot, which guards against overflow at several times the cost:
  // positions are device columns on a page, far below where squares
  // overflow (and one that does fails every test: its point is kept).
  auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };
  auto finite = [](thin_xy p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  thin_xy a{};           // the last point kept
  bool anchored = false; // a is somewhere: a point nowhere (not finite) is kept with its neighbours
  size_t end = 0;        // the farthest point the line from a may end at
  bool pending = false;  // there is one
  thin_xy before{};      // the point before a, where a's incoming piece starts (a itself: none)
  thin_xy last{};        // the point before the one looked at
  double start_sin = 0;  // how far the line may turn from a's outgoing piece (its sine)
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
  auto restart = [&](size_t i, thin_xy p, thin_xy prev) {
    keep(i);
    a = p;
    before = prev;
    anchored = finite(p);
    pending = false;
    reach = 0;
    open = true;
    shut = false;
  };
  const double turn_bound = std::min(within / std::max(join.half_width, within), straight_turn_max);
  thin_xy p = n > 0 ? at(0) : thin_xy{};
  for (size_t i = 0; i < n; i++) {
    thin_xy next = i + 1 < n ? at(i + 1) : p; // p itself at the curve's end: no piece
    if (!anchored || !finite(p)) {
      if (pending) keep(end);
      restart(i, p, i > 0 ? last : p);
      last = p;
      p = next;
      continue;
    }
    double vx = p.x - a.x, vy = p.y - a.y, d = length(vx, vy);
    double ux = p.x - last.x, uy = p.y - last.y; // the curve's own last piece
    bool fits = !pending;
    if (!fits && d >= reach && !shut &&
        (open || (cross(lox, loy, vx, vy) >= 0 && cross(vx, vy, hix, hiy) >= 0)) && vx * ux + vy * uy >= 0) {
      // Small angles: their sines are the angles to a part in a thousand.
      // The turn allowed at p is never more than turn_bound: a turn beyond
      // that fails without working out the join there (most do, on a curve
      // that wanders).
      double turn = std::fabs(cross(vx, vy, ux, uy)), scale = d * length(ux, uy);
      fits = turn <= turn_bound * scale &&
             turn <= turn_allowed(-ux, -uy, next.x - p.x, next.y - p.y, within, join) * scale;
    }
    if (!fits) {
      // The line from a ends at the farthest point that fitted, the one
      // before p, and the next starts there.
      restart(end, last, a);
      vx = ux;
      vy = uy;
      d = length(vx, vy);
    }
    if (!pending) {
      // p is the first point after a: the line leaves a near the piece a to p.
      start_sin = turn_allowed(before.x - a.x, before.y - a.y, vx, vy, within, join);
      if (d > 0) narrow(vx, vy, d, start_sin);
    }
    end = i;
    pending = true;
    reach = d;
    last = p;
    if (d > within) narrow(vx, vy, d, within / d);
    p = next;
  }
  if (pending) keep(end);
}
