#include "kzat/grid/contour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

// A cell's corners counter-clockwise from the lower left, and its edges:
// edge e runs from corner e to corner e + 1 (0 bottom, 1 right, 2 top, 3
// left). Bit k of a cell's case is corner k above the level.
constexpr int edges = 4;

// The piece of line a cell holds: it enters through one edge and leaves
// through another, the higher corners on its left. Walking the cell's edges
// counter-clockwise, a line enters where the walk goes from above to below
// and leaves where it goes from below to above.
struct Piece {
  int8_t in, out; // edges; -1 for no piece
};
using CasePieces = std::array<Piece, 2>;

// The pieces of a case; a saddle (5, 10) has two, which join each entry to
// the next edge counter-clockwise when the centre is above (the high corners
// joined), to the previous one when it is below.
constexpr CasePieces case_pieces(int c, bool centre_above) {
  CasePieces p{Piece{-1, -1}, Piece{-1, -1}};
  int n = 0;
  auto above = [c](int k) { return (c >> (k % edges) & 1) != 0; };
  for (int e = 0; e < edges; e++) {
    if (!above(e) || above(e + 1)) continue;
    int out = -1;
    if (c == 5 || c == 10) out = centre_above ? (e + 1) % edges : (e + 3) % edges;
    else
      for (int f = 0; f < edges; f++)
        if (!above(f) && above(f + 1)) out = f;
    p[static_cast<size_t>(n++)] = Piece{static_cast<int8_t>(e), static_cast<int8_t>(out)};
  }
  return p;
}

struct CaseTable {
  CasePieces low[16], high[16]; // by case, saddle centre below / above
};
constexpr CaseTable make_table() {
  CaseTable t{};
  for (int c = 0; c < 16; c++) {
    t.low[c] = case_pieces(c, false);
    t.high[c] = case_pieces(c, true);
  }
  return t;
}
constexpr CaseTable pieces = make_table();
static_assert(pieces.low[1][0].in == 0 && pieces.low[1][0].out == 3, "a high lower-left corner is cut off");
static_assert(pieces.high[5][0].out == 1 && pieces.low[5][0].out == 3, "saddles by the centre");

// Across edge e lies the cell (i + di, j + dj), which meets it as its edge
// (e + 2) % 4.
constexpr int cross_di[edges] = {0, 1, 0, -1};
constexpr int cross_dj[edges] = {-1, 0, 1, 0};

// Point states of one level.
constexpr uint8_t below = 0, above = 1, hole = 2;

// One level of one grid being traced.
struct Tracer {
  const Grid &g;          // the grid
  double level;           // the level
  std::vector<double> xs; // x of each column
  std::vector<double> ys; // y of each row
  std::vector<uint8_t> state; // below, above or hole, per point
  std::vector<uint8_t> done;  // per cell: bit e set once the piece entering by edge e is traced
  long cx, cy;            // cells along x and y
  bool any_hole = false;  // a hole somewhere: cells inside can start lines

  Tracer(const Grid &grid, double lev) : g(grid), level(lev), cx(grid.nx - 1), cy(grid.ny - 1) {
    xs.resize(static_cast<size_t>(g.nx));
    ys.resize(static_cast<size_t>(g.ny));
    for (long i = 0; i < g.nx; i++) xs[static_cast<size_t>(i)] = g.x_at(i);
    for (long j = 0; j < g.ny; j++) ys[static_cast<size_t>(j)] = g.y_at(j);
    state.resize(g.z.size());
    for (size_t k = 0; k < g.z.size(); k++) {
      double v = g.z[k];
      if (std::isnan(v)) {
        state[k] = hole;
        any_hole = true;
      } else state[k] = v > level ? above : below;
    }
    done.assign(static_cast<size_t>(std::max(0L, cx * cy)), 0);
  }

  size_t point(long i, long j) const { return static_cast<size_t>(j * g.nx + i); }
  bool inside(long i, long j) const { return i >= 0 && j >= 0 && i < cx && j < cy; }

  // The cell's case, or -1 when a corner is a hole.
  int cell_case(long i, long j) const {
    size_t p = point(i, j);
    uint8_t a = state[p], b = state[p + 1], c = state[p + static_cast<size_t>(g.nx) + 1],
            d = state[p + static_cast<size_t>(g.nx)];
    if ((a | b | c | d) & hole) return -1;
    return a | b << 1 | c << 2 | d << 3;
  }

  const CasePieces &cell_pieces(long i, long j, int c) const {
    if (c != 5 && c != 10) return pieces.low[c];
    size_t p = point(i, j);
    double m = 0.25 * (g.z[p] + g.z[p + 1] + g.z[p + static_cast<size_t>(g.nx) + 1] +
                       g.z[p + static_cast<size_t>(g.nx)]);
    // A hole makes the mean NaN: counted below, like the hole itself.
    return m > level ? pieces.high[c] : pieces.low[c];
  }

  // The piece of cell (i, j) entering by edge e, or nullptr.
  const Piece *entering(long i, long j, int e) const {
    int c = cell_case(i, j);
    if (c <= 0 || c == 15) return nullptr;
    const CasePieces &p = cell_pieces(i, j, c);
    for (const Piece &q : p)
      if (q.in == e) return &q;
    return nullptr;
  }

  // Where the level crosses edge e of cell (i, j). Each edge is interpolated
  // from its lower-numbered point, so both cells beside it find the same point.
  void crossing(long i, long j, int e, double &x, double &y) const {
    long i0 = i + (e == 1), j0 = j + (e == 2), i1 = i0 + (e == 0 || e == 2), j1 = j0 + (e == 1 || e == 3);
    double z0 = g.z[point(i0, j0)], z1 = g.z[point(i1, j1)];
    double x0 = xs[static_cast<size_t>(i0)], y0 = ys[static_cast<size_t>(j0)];
    double x1 = xs[static_cast<size_t>(i1)], y1 = ys[static_cast<size_t>(j1)];
    double frac = (z1 - level) / (z1 - z0);
    x = x0 * frac + x1 * (1 - frac);
    y = y0 * frac + y1 * (1 - frac);
  }

  void add_point(ContourLine &l, long i, long j, int e) const {
    double x, y;
    crossing(i, j, e, x, y);
    l.x.push_back(x);
    l.y.push_back(y);
  }

  // Follows a line from the piece of cell (i, j) entering by edge e until it
  // leaves the grid, meets a cell it cannot cross or comes back to a piece
  // already traced (its start: the line is closed). On return (i, j, e) name
  // where it left: the last cell and its exit edge.
  ContourLine trace(long &i, long &j, int &e) {
    ContourLine l;
    add_point(l, i, j, e);
    for (;;) {
      const Piece *p = entering(i, j, e);
      done[static_cast<size_t>(j * cx + i)] |= static_cast<uint8_t>(1 << e);
      add_point(l, i, j, p->out);
      int out = p->out;
      long ni = i + cross_di[out], nj = j + cross_dj[out];
      int ne = (out + 2) % edges;
      if (!inside(ni, nj) || !entering(ni, nj, ne)) {
        e = out;
        return l;
      }
      if (done[static_cast<size_t>(nj * cx + ni)] >> ne & 1) {
        l.closed = true;
        e = out;
        return l;
      }
      i = ni;
      j = nj;
      e = ne;
    }
  }

  // Whether a line entering cell (i, j) by edge e starts there: nothing it
  // could come from lies across that edge.
  bool starts(long i, long j, int e) const {
    long ni = i + cross_di[e], nj = j + cross_dj[e];
    return !inside(ni, nj) || cell_case(ni, nj) < 0;
  }

  // The lines: first those that start on the grid's edge or beside a cell
  // that is not crossed, then the closed ones left.
  template <typename Found> void all(Found found) {
    if (cx < 1 || cy < 1) return;
    auto open_from = [&](long i, long j) {
      int c = cell_case(i, j);
      if (c <= 0 || c == 15) return;
      for (const Piece &p : cell_pieces(i, j, c)) {
        if (p.in < 0 || (done[static_cast<size_t>(j * cx + i)] >> p.in & 1) || !starts(i, j, p.in)) continue;
        long ti = i, tj = j;
        int e = p.in;
        ContourLine l = trace(ti, tj, e);
        found(std::move(l), i, j, p.in, ti, tj, e);
      }
    };
    if (any_hole) {
      for (long j = 0; j < cy; j++)
        for (long i = 0; i < cx; i++) open_from(i, j);
    } else {
      for (long i = 0; i < cx; i++) open_from(i, 0), open_from(i, cy - 1);
      for (long j = 1; j + 1 < cy; j++) open_from(0, j), open_from(cx - 1, j);
    }
    for (long j = 0; j < cy; j++)
      for (long i = 0; i < cx; i++) {
        int c = cell_case(i, j);
        if (c <= 0 || c == 15) continue;
        for (const Piece &p : cell_pieces(i, j, c)) {
          if (p.in < 0 || (done[static_cast<size_t>(j * cx + i)] >> p.in & 1)) continue;
          long ti = i, tj = j;
          int e = p.in;
          found(trace(ti, tj, e), i, j, p.in, ti, tj, e);
        }
      }
  }

  // Corner k of cell (i, j), counter-clockwise from the lower left.
  void corner(long i, long j, int k, double &x, double &y) const {
    x = xs[static_cast<size_t>(i + (k == 1 || k == 2))];
    y = ys[static_cast<size_t>(j + (k >= 2))];
  }

  // The outline of the region above the level on a grid with holes, where
  // the cells drawn are not a rectangle. Cell by cell it is the line pieces
  // of every crossed cell (the very pieces the lines are made of) and the
  // stretches of cell edges above the level that border a cell not drawn
  // (a hole's or beyond the grid); the edges between two drawn cells cancel.
  // The pieces are linked end to start into rings: each end is the start of
  // as many pieces as end there, so the walk from a piece comes back to it.
  std::vector<ContourLine> region_by_cells() const {
    struct Seg {
      double x1, y1, x2, y2;
    };
    std::vector<Seg> segs;
    auto add = [&](double x1, double y1, double x2, double y2) {
      if (x1 != x2 || y1 != y2) segs.push_back({x1, y1, x2, y2});
    };
    for (long j = 0; j < cy; j++)
      for (long i = 0; i < cx; i++) {
        int c = cell_case(i, j);
        if (c <= 0) continue;
        if (c != 15)
          for (const Piece &p : cell_pieces(i, j, c)) {
            if (p.in < 0) continue;
            double x1, y1, x2, y2;
            crossing(i, j, p.in, x1, y1);
            crossing(i, j, p.out, x2, y2);
            add(x1, y1, x2, y2);
          }
        for (int e = 0; e < edges; e++) {
          long ni = i + cross_di[e], nj = j + cross_dj[e];
          if (inside(ni, nj) && cell_case(ni, nj) >= 0) continue;
          bool a = (c >> e & 1) != 0, b = (c >> ((e + 1) % edges) & 1) != 0;
          if (!a && !b) continue;
          double x1, y1, x2, y2;
          if (a) corner(i, j, e, x1, y1);
          else crossing(i, j, e, x1, y1);
          if (b) corner(i, j, (e + 1) % edges, x2, y2);
          else crossing(i, j, e, x2, y2);
          add(x1, y1, x2, y2);
        }
      }
    std::multimap<std::pair<double, double>, size_t> starts;
    for (size_t k = 0; k < segs.size(); k++) starts.emplace(std::make_pair(segs[k].x1, segs[k].y1), k);
    std::vector<ContourLine> rings;
    while (!starts.empty()) {
      auto it = starts.begin();
      const Seg first = segs[it->second];
      ContourLine r;
      r.closed = true;
      r.x.push_back(first.x1);
      r.y.push_back(first.y1);
      for (;;) {
        const Seg &s = segs[it->second];
        starts.erase(it);
        r.x.push_back(s.x2);
        r.y.push_back(s.y2);
        if (s.x2 == first.x1 && s.y2 == first.y1) break;
        it = starts.find({s.x2, s.y2});
        if (it == starts.end()) { // cannot happen: every end starts a piece
          r.x.push_back(first.x1);
          r.y.push_back(first.y1);
          break;
        }
      }
      rings.push_back(std::move(r));
    }
    return rings;
  }

  // Where a point on the grid's edge lies along it, counter-clockwise from
  // the lower-left corner: side 0 bottom, 1 right, 2 top, 3 left. The side is
  // known from the edge crossed, not from the coordinates, which rounding may
  // move off the rectangle.
  double perimeter(int side, double x, double y) const {
    double w = g.xmax - g.xmin, h = g.ymax - g.ymin;
    double tx = w != 0 ? (x - g.xmin) / w : 0, ty = h != 0 ? (y - g.ymin) / h : 0;
    switch (side) {
    case 0: return std::clamp(tx, 0.0, 1.0);
    case 1: return 1 + std::clamp(ty, 0.0, 1.0);
    case 2: return 2 + std::clamp(1 - tx, 0.0, 1.0);
    default: return 3 + std::clamp(1 - ty, 0.0, 1.0);
    }
  }
};

struct OpenLine {
  ContourLine line; // its points
  double from, to;  // where it starts and ends along the perimeter, 0..4
  bool used;        // taken into a ring
};

} // namespace

std::vector<ContourLine> contour_lines(const Grid &g, double level) {
  std::vector<ContourLine> out;
  if (g.nx < 2 || g.ny < 2 || g.z.size() != static_cast<size_t>(g.nx * g.ny)) return out;
  Tracer t(g, level);
  t.all([&](ContourLine &&l, long, long, int, long, long, int) {
    out.push_back(std::move(l));
  });
  return out;
}

std::vector<ContourLine> contour_region(const Grid &g, double level) {
  std::vector<ContourLine> rings;
  if (g.nx < 2 || g.ny < 2 || g.z.size() != static_cast<size_t>(g.nx * g.ny)) return rings;
  Tracer t(g, level);
  if (t.any_hole) return t.region_by_cells();
  std::vector<OpenLine> open;
  // The side of the grid's edge a crossing of edge e of cell (i, j) is on.
  auto side = [&](long i, long j, int e) {
    if (e == 0 && j == 0) return 0;
    if (e == 1 && i == t.cx - 1) return 1;
    if (e == 2 && j == t.cy - 1) return 2;
    return 3;
  };
  t.all([&](ContourLine &&l, long si, long sj, int se, long ei, long ej, int ee) {
    if (l.closed) {
      rings.push_back(std::move(l));
      return;
    }
    double from = t.perimeter(side(si, sj, se), l.x.front(), l.y.front());
    double to = t.perimeter(side(ei, ej, ee), l.x.back(), l.y.back());
    open.push_back(OpenLine{std::move(l), from, to, false});
  });
  if (open.empty()) {
    // No line meets the edge: the edge is all above or all below.
    if (t.state[0] == above) {
      ContourLine r;
      r.x = {g.xmin, g.xmax, g.xmax, g.xmin, g.xmin};
      r.y = {g.ymin, g.ymin, g.ymax, g.ymax, g.ymin};
      r.closed = true;
      rings.push_back(std::move(r));
    }
    return rings;
  }
  // From a line's end the region goes on counter-clockwise along the edge,
  // round the rectangle's corners, to the next line's start.
  const double corner_x[4] = {g.xmax, g.xmax, g.xmin, g.xmin};
  const double corner_y[4] = {g.ymin, g.ymax, g.ymax, g.ymin};
  std::vector<size_t> by_start(open.size());
  for (size_t k = 0; k < open.size(); k++) by_start[k] = k;
  std::sort(by_start.begin(), by_start.end(), [&](size_t a, size_t b) { return open[a].from < open[b].from; });
  auto next_start = [&](double s) {
    auto it = std::upper_bound(by_start.begin(), by_start.end(), s,
                               [&](double v, size_t k) { return v < open[k].from; });
    return it == by_start.end() ? by_start.front() : *it;
  };
  for (size_t first = 0; first < open.size(); first++) {
    if (open[first].used) continue;
    ContourLine r;
    r.closed = true;
    size_t k = first;
    while (!open[k].used) {
      OpenLine &o = open[k];
      o.used = true;
      r.x.insert(r.x.end(), o.line.x.begin(), o.line.x.end());
      r.y.insert(r.y.end(), o.line.y.begin(), o.line.y.end());
      size_t n = next_start(o.to);
      double to = open[n].from;
      double span = to > o.to ? to - o.to : to + 4 - o.to;
      // Corner c sits at perimeter position c + 1 (and c + 5 past the start).
      for (double s = std::floor(o.to) + 1; s - o.to < span; s += 1) {
        int c = static_cast<int>(s - 1) % 4;
        r.x.push_back(corner_x[c]);
        r.y.push_back(corner_y[c]);
      }
      k = n;
    }
    r.x.push_back(r.x.front());
    r.y.push_back(r.y.front());
    rings.push_back(std::move(r));
  }
  return rings;
}

std::vector<double> contour_round_levels(double zmin, double zmax, int n) {
  std::vector<double> levels;
  if (!(zmin < zmax) || n < 1 || !std::isfinite(zmax - zmin)) return levels;
  double step = std::pow(10.0, std::floor(std::log10((zmax - zmin) / n)));
  for (int tries = 0; tries < 8; tries++) {
    for (double f : {1.0, 2.0, 5.0}) {
      double s = step * f;
      double first = std::floor(zmin / s) + 1, last = std::ceil(zmax / s) - 1;
      if (last - first + 1 <= n) {
        for (double k = first; k <= last; k++) levels.push_back(k * s);
        return levels;
      }
    }
    step *= 10;
  }
  return levels;
}
