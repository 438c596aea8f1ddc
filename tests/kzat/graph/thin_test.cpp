// Thinning a curve to its device's columns: which points are kept, and that
// every column keeps its entry, its exit and its span.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "kzat/graph/thin.h"

namespace {

std::vector<size_t> thin(const std::vector<long> &col, const std::vector<double> &h) {
  std::vector<size_t> kept;
  graph_thin(col.size(), [&](size_t i) { return thin_point{col[i], h[i]}; }, [&](size_t i) { kept.push_back(i); });
  return kept;
}

TEST(Thin, KeepsTheFirstLowestHighestAndLastOfEachColumn) {
  struct Case {
    const char *what;
    std::vector<long> col;
    std::vector<double> h;
    std::vector<size_t> kept;
  };
  const Case cases[] = {
      {"no points", {}, {}, {}},
      {"one point", {4}, {1}, {0}},
      {"one column", {0, 0, 0, 0, 0, 0}, {3, 1, 5, 2, 4, 3}, {0, 1, 2, 5}},
      {"highest before lowest", {0, 0, 0, 0, 0}, {3, 5, 2, 1, 4}, {0, 1, 3, 4}},
      {"ties keep the earlier", {0, 0, 0, 0, 0, 0}, {2, 1, 1, 3, 3, 2}, {0, 1, 3, 5}},
      {"first is the lowest, last the highest", {0, 0, 0, 0}, {1, 2, 2, 3}, {0, 3}},
      {"a column of each point", {0, 1, 2, 3}, {5, 1, 5, 1}, {0, 1, 2, 3}},
      {"a column met again is a run of its own", {0, 0, 0, 1, 1, 0, 0, 0},
       {1, 9, 5, 0, 0, 7, 2, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"two dense columns", {0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
       {5, 6, 0, 9, 5, 4, 4, 8, -1, 3}, {0, 2, 3, 4, 5, 7, 8, 9}},
  };
  for (const Case &c : cases) EXPECT_EQ(thin(c.col, c.h), c.kept) << c.what;
}

// What a polyline shows in one run of a column: where it comes in, where it
// leaves, and the span between its lowest and highest point.
struct Run {
  long col;
  double in, out, lo, hi;
  bool operator==(const Run &o) const {
    return col == o.col && in == o.in && out == o.out && lo == o.lo && hi == o.hi;
  }
};

std::vector<Run> runs(const std::vector<long> &col, const std::vector<double> &h, const std::vector<size_t> &idx) {
  std::vector<Run> r;
  for (size_t i : idx) {
    if (r.empty() || r.back().col != col[i]) r.push_back({col[i], h[i], h[i], h[i], h[i]});
    Run &b = r.back();
    b.out = h[i];
    b.lo = std::min(b.lo, h[i]);
    b.hi = std::max(b.hi, h[i]);
  }
  return r;
}

TEST(Thin, ADenseWalkShowsTheSameInEveryColumnThroughAtMostFourPointsEach) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> step(-1, 1);
  std::vector<long> col;
  std::vector<double> h;
  double x = 0, y = 0;
  for (int i = 0; i < 20000; i++) {
    x += std::abs(step(rng)) * 0.01; // mostly forward, many points a column
    y += step(rng);
    col.push_back(static_cast<long>(x));
    h.push_back(y);
  }
  std::vector<size_t> all(col.size());
  for (size_t i = 0; i < all.size(); i++) all[i] = i;
  std::vector<size_t> kept = thin(col, h);
  EXPECT_EQ(runs(col, h, kept), runs(col, h, all));
  std::map<long, int> per_column;
  for (size_t i : kept) per_column[col[i]]++;
  for (auto &[c, n] : per_column) EXPECT_LE(n, 4) << "column " << c;
  EXPECT_LT(kept.size() * 10, all.size());
}

} // namespace

// ---- straightening ----

std::vector<size_t> straighten(const std::vector<thin_xy> &p, double within, const thin_join &join = {}) {
  std::vector<size_t> kept;
  graph_straighten(p.size(), [&](size_t i) { return p[i]; }, [&](size_t i) { kept.push_back(i); }, within, join);
  return kept;
}

TEST(Straighten, LeavesOutOnlyThePointsTheLinePassesClose) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *what;
    std::vector<thin_xy> p;
    std::vector<size_t> kept;
  };
  const Case cases[] = {
      {"no points", {}, {}},
      {"one point", {{1, 1}}, {0}},
      {"a straight run", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {0, 4}},
      {"a point within reach", {{0, 0}, {1000, 0.2}, {2000, 0}}, {0, 2}},
      {"a point beyond reach", {{0, 0}, {1000, 0.3}, {2000, 0}}, {0, 1, 2}},
      {"a corner", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, {0, 2, 4}},
      {"turning back along itself", {{0, 0}, {4, 0}, {2, 0}, {6, 0}}, {0, 1, 2, 3}},
      {"the same point again", {{0, 0}, {0, 0}, {0, 0}}, {0, 2}},
      {"a point nowhere", {{0, 0}, {1, 0}, {2, 0}, {inf, 0}, {4, 0}, {5, 0}, {6, 0}}, {0, 2, 3, 4, 6}},
      // Within reach, but the line from 0 to 2 would leave 0 or enter 2 at a
      // slant to the curve's own piece there, which a join there shows.
      {"the first piece's direction", {{0, 0}, {0.5, 0.2}, {1000.5, 0.2}}, {0, 1, 2}},
      {"the last piece's direction", {{0, 0}, {1000, 0}, {1000.5, 0.2}}, {0, 1, 2}},
  };
  for (const Case &c : cases) EXPECT_EQ(straighten(c.p, 0.25), c.kept) << c.what;
}

// The point before a mitred join of 20 degrees is kept, since the line
// leaving it out would come in 0.01 radians off and move the mitre's tip
// by more than the reach; with round joins it is left out.
TEST(Straighten, AMitreHoldsTheLineToItsPieceMoreThanARoundJoin) {
  const std::vector<thin_xy> p = {{0, 0}, {980, 0.2}, {1000, 0}, {900, -36.4}};
  EXPECT_EQ(straighten(p, 0.25, {4.7, 10}), (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(straighten(p, 0.25, {4.7, 0}), (std::vector<size_t>{0, 2, 3}));
}

// A bevelled join just sharper than the mitre limit (0.2003 radians at 10)
// stays bevelled: the line that would leave out the point before it turns
// it 0.01 radians wider, into a mitre ten half widths long.
TEST(Straighten, ABevelIsNotTurnedIntoAMitre) {
  const double in = std::atan2(-0.2, -20), out = in + 0.197; // the pieces from the join, 0.197 apart
  const std::vector<thin_xy> p = {{0, 0}, {980, -0.2}, {1000, 0}, {1000 + 100 * std::cos(out), 100 * std::sin(out)}};
  EXPECT_EQ(straighten(p, 0.25, {4.7, 10}), (std::vector<size_t>{0, 1, 2, 3}));
}

// A dense smooth curve, as a function of 10^4 points on a page gives a
// vector picture, mitred: far fewer points, every one left out within reach
// of the line that replaces it, the ends kept.
TEST(Straighten, ADenseCurveKeepsItsShapeThroughFarFewerPoints) {
  std::vector<thin_xy> p;
  for (int i = 0; i < 10000; i++) p.push_back({i * 0.7, 3000 + 2000 * std::sin(i / 50.0)});
  const double within = 0.25;
  std::vector<size_t> kept = straighten(p, within, {4.7, 10});
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept.front(), 0u);
  EXPECT_EQ(kept.back(), p.size() - 1);
  EXPECT_LT(kept.size() * 2, p.size());
  for (size_t k = 0; k + 1 < kept.size(); k++) {
    thin_xy a = p[kept[k]], b = p[kept[k + 1]];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    for (size_t i = kept[k] + 1; i < kept[k + 1]; i++) {
      double off = std::fabs((p[i].x - a.x) * (b.y - a.y) - (p[i].y - a.y) * (b.x - a.x)) / len;
      ASSERT_LE(off, within + 1e-9) << "point " << i;
    }
  }
}
