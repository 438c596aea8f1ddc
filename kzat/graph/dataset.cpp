#include "kzat/graph/dataset.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include <sys/stat.h>

#include "kzat/compiler/names.h"
#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/graph/datafile.h"
#include "kzat/graph/gstate.h"
#include "kzat/graph/hist.h"
#include "kzat/graph/gridlet.h"
#include "lib/expr/eval.h"
#include "lib/expr/polish.h"
#include "lib/expr/token.h"
#include "lib/expr/var.h"
#include "lib/platform/check.h"
#include "lib/platform/files.h"

namespace {

// One column pick of a DATA command.
struct ColumnPick {
  int dn;            // data set
  int xcol;          // x column, from 1; 0 while xname is to be looked up
  int ycol;          // y column, from 1; 0 while yname is to be looked up
  std::string xname; // the header name of the x column, when named
  std::string yname; // the header name of the y column
};

// The pieces of the part after "=" of a pick, cut at commas outside double
// quotes ("Time (s)","Height" is two pieces).
std::vector<std::string> pick_pieces(const std::string &rest) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : rest) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// A column piece: Cn is column n; a letter and digits (the older X2) is a
// column too unless the header names it; anything else is a header name.
// Returns the column, or 0 with name set for a name to look up.
int piece_column(const std::string &piece, std::string &name) {
  name.clear();
  bool letter_number = piece.size() >= 2 && std::isalpha(static_cast<unsigned char>(piece[0])) &&
                       std::all_of(piece.begin() + 1, piece.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (letter_number && piece[0] == 'C') return graph_number_after(piece);
  if (piece.empty() || piece == " ") return 0;
  name = graph_unquote(piece);
  return 0;
}

bool debugging() { return (zat_debug & debug_graph) != 0; }

// A value too large for a double would wreck the graph range, and a formula
// outside its domain has no value: such points are missing.
bool no_value(double v) { return !std::isfinite(v); }

// One DATA column pick word "Dn=Ca,Cb" or "Dn=Ca,*". Returns false when the
// whole command is to be abandoned.
bool assign_pick(const std::string &t, std::vector<ColumnPick> &picks, int &maxcol, int &star) {
  std::string w = t.substr(0, 29);
  size_t eq = w.find('=');
  int dn = graph_number_after(w.substr(0, eq));
  if (eq == std::string::npos || dn == 0) {
    msg_printf("Expecting Dn=Ca,Cb (no spaces) {%s}\n", t.c_str());
    return true;
  }
  if (dn < 0 || dn > graph_max_sets) {
    msg_printf("Data set number out of range 1..%d {%s}, ignored \n", graph_max_sets, t.c_str());
    return true;
  }
  std::vector<std::string> pieces = pick_pieces(t.substr(eq + 1));
  std::string a = pieces[0];
  std::string b = pieces.size() > 1 ? pieces[1] : std::string();
  if (b == "*") {
    star = dn;
    return true;
  }
  ColumnPick pick{dn, 0, 0, {}, {}};
  pick.xcol = piece_column(a, pick.xname);
  pick.ycol = piece_column(b, pick.yname);
  if (b.empty() || (pick.xcol <= 0 && pick.xname.empty()) || (pick.ycol <= 0 && pick.yname.empty())) {
    msg_printf("Expecting Dn=Ca,Cb   (no spaces) {%s}\n", t.c_str());
    return false;
  }
  if (static_cast<int>(picks.size()) >= dataset_max_picks) {
    msg_printf("Too many data sets in one DATA command (at most %d) {%s}\n", dataset_max_picks, t.c_str());
    return true;
  }
  picks.push_back(pick);
  maxcol = std::max(maxcol, std::max(pick.xcol, pick.ycol));
  return true;
}

// Looks up the named columns of the picks in the file's header. A name the
// header lacks is said with the names it has, and its pick dropped; the
// older letter-and-number form is then its column number.
void resolve_names(std::vector<ColumnPick> &picks, const DataFile &df, const std::string &file, int &maxcol) {
  auto look_up = [&](int &col, const std::string &name) {
    if (name.empty()) return true;
    col = df.column(name);
    if (col == 0 && name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      col = graph_number_after(name);
    if (col > 0) return true;
    if (df.names().empty()) msg_printf("Column {%s}: data file {%s} has no header line naming its columns\n", name.c_str(), file.c_str());
    else {
      msg_printf("Column {%s} is not in the header of {%s}\n", name.c_str(), file.c_str());
      msg_printf("The header names: %s\n", df.name_list().c_str());
    }
    return false;
  };
  std::vector<ColumnPick> kept;
  for (ColumnPick &p : picks) {
    bool ok = look_up(p.xcol, p.xname);
    ok = look_up(p.ycol, p.yname) && ok;
    if (!ok) continue;
    maxcol = std::max(maxcol, std::max(p.xcol, p.ycol));
    kept.push_back(p);
  }
  picks = kept;
}

// The one BIGFILE stream.
struct Stream {
  DataFile file;       // the open data file
  bool open = false;   // a file is open
  int xcol = 1;        // x column; 0 = x is the running count
  int ycol = 2;        // y column
  bool series = false; // every value of every line is one point
  int count = 0;       // points given so far (the x of a count or series)
  std::vector<double> v;   // the values of the line being read
  std::vector<int16_t> m;  // their missing flags
  size_t next = 0;     // series mode: the next value of v
};
Stream bs;

// The points a DATA command makes for one data set while the file is read.
struct PickPoints {
  int dn;                   // data set
  int xcol, ycol;           // columns, from 1; 0 in series mode
  std::vector<double> x, y; // the points so far
  std::vector<int16_t> m;   // 1 = missing
};

// Room for the points a file of `bytes` bytes holds if its lines are like the
// first (`per_line` points in `line_bytes` bytes), so that the arrays are not
// copied as they grow; a room the system cannot give is simply not taken.
void reserve_points(std::vector<PickPoints> &out, size_t bytes, size_t line_bytes, size_t per_line) {
  if (bytes == 0) return;
  size_t n = bytes / line_bytes * per_line + per_line;
  try {
    for (auto &p : out) {
      p.x.reserve(n);
      p.y.reserve(n);
      p.m.reserve(n);
    }
  } catch (const std::bad_alloc &) {
  }
}

// Where value number v (from 0, in file order) goes: point v / cols, column
// v % cols + 1, counted along rather than divided for every value.
struct ValueAt {
  size_t v = 0, k = 0;
  int col = 1;
  void next(int cols) {
    v++;
    if (++col > cols) {
      col = 1;
      k++;
    }
  }
};

// The value at `at` goes to column at.col of point at.k of every data set
// that reads that column; in series mode it is a point of its own. A column
// beyond the file's columns reads as missing.
void route_value(std::vector<PickPoints> &out, int cols, const ValueAt &at, double val, int16_t miss) {
  int col = at.col;
  size_t k = at.k, v = at.v;
  if (k >= static_cast<size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc(); // np is an int
  for (auto &p : out) {
    if (p.xcol == 0) {
      p.x.push_back(static_cast<double>(v + 1));
      p.y.push_back(val);
      p.m.push_back(miss);
      continue;
    }
    if (col == 1) {
      p.x.push_back(0);
      p.y.push_back(0);
      p.m.push_back(p.xcol > cols || p.ycol > cols ? 1 : 0);
    }
    if (p.xcol == col) {
      p.x[k] = val;
      p.m[k] = static_cast<int16_t>(p.m[k] | miss);
    }
    if (p.ycol == col) {
      p.y[k] = val;
      p.m[k] = static_cast<int16_t>(p.m[k] | miss);
    }
  }
}

void store_points(int dn, std::vector<double> &x, std::vector<double> &y, std::vector<int16_t> &m) {
  dataset_rec *d = dataset_use(dn);
  if (!d) return;
  for (size_t k = 0; k < x.size(); k++) {
    if (debugging()) msg_printf("(xym    %f %f %d \n", x[k], y[k], m[k]);
    if (!m[k]) data_range(x[k], y[k]);
  }
  dataset_set_points(d, std::move(x), std::move(y), std::move(m));
}

// A numeric LET argument, one word.
double let_value(const std::vector<std::string> &toks, int &k) { return graph_value(toks, k); }

double run_expr(const std::vector<int32_t> &code, int plen) {
  int cp = 0, otyp = 0;
  double v = 0;
  std::string s;
  eval(code.data(), plen, cp, v, s, otyp);
  return otyp == 1 ? v : 0;
}

// Evaluates the compiled LET expression into data set n; the local scope is open.
void let_points(const std::string &line, int n, bool from_mode,
                double a, double b, double s, const std::vector<int32_t> &code, int plen) {
  graph_state &g = graph_get();
  bool xlog = g.axes[1].log != 0;
  auto dsv = var_find_dn();
  const dataset_rec *src = nullptr;
  long count = 0;
  double f = 1;
  if (!from_mode) {
    if (dsv.empty()) {
      msg_printf("Expecting    FROM exp TO exp [ STEP exp] \n");
      msg_printf("or expression containing Dataset d1,d2 etc\n");
      msg_printf("But only got {%s}\n", line.c_str());
      return;
    }
    src = dataset_get(dsv[0].n);
    if (!src || !src->has_xy) {
      msg_printf("No data in data set d%d used by LET {%s}\n", dsv[0].n, line.c_str());
      return;
    }
    count = src->np();
  } else if (xlog) {
    if (s < 9 || s > 300) {
      s = 60;
      msg_printf("Due to LOG xaxis stepsize is taken as number of steps (set to 60)\n");
    }
    count = static_cast<long>(2 * s);
    f = (std::log10(b) - std::log10(a)) / (s / 3) + 1;
  } else {
    // All x equal (a step of 0) makes the single point at a; a step that
    // divides the range within rounding still reaches b.
    double c = s == 0 ? 1 : (b - a) / s + 1 + 1e-9;
    if (!std::isfinite(c) || (s == 0 && a != b)) {
      msg_printf("LET step does not lead from %g to %g {%s}\n", a, b, line.c_str());
      return;
    }
    if (c < 0) c = 0; // a step away from b makes no points
    if (c > dataset_max_points) {
      msg_printf("Too many points in LET (at most %d) {%s}\n", dataset_max_points, line.c_str());
      return;
    }
    count = static_cast<long>(c);
  }
  dataset_rec *d = dataset_use(n);
  if (!d) return;
  if (d->has_xy) msg_printf("Over Writing DATASET %d \n", n);
  std::vector<double> xs, ys;
  std::vector<int16_t> ms;
  xs.reserve(static_cast<size_t>(count));
  ys.reserve(static_cast<size_t>(count));
  int xtype = 0;
  int xvar = var_find("X", &xtype);
  if (!from_mode) {
    for (long k = 0; k < count; k++) {
      double x = src->x[static_cast<size_t>(k)];
      bool miss = src->miss[static_cast<size_t>(k)] != 0;
      if (xvar >= 0) var_set(xvar, x);
      for (auto &v : dsv) {
        // A data set with fewer points (or none) leaves this point out.
        const dataset_rec *dj = dataset_get(v.n);
        if (!dj || k >= dj->np()) {
          miss = true;
          var_set(v.index, 0);
          continue;
        }
        var_set(v.index, dj->y[static_cast<size_t>(k)]);
        if (dj->miss[static_cast<size_t>(k)]) miss = true;
      }
      double y = run_expr(code, plen);
      if (miss) continue;
      xs.push_back(x);
      ys.push_back(y);
      ms.push_back(no_value(y) ? 1 : 0);
    }
  } else {
    double x = a;
    // A factor that does not grow (from = to, or a range that is not
    // positive) makes the one point at a.
    bool at_end = xlog && !(f > 1);
    for (long made = 0; made < count; made++) {
      if (!xlog && x > b + std::fabs(s) * 1e-9) break;
      if (xlog && !(x <= b)) break;
      if (xvar >= 0) var_set(xvar, x);
      xs.push_back(x);
      ys.push_back(run_expr(code, plen));
      ms.push_back(no_value(ys.back()) ? 1 : 0);
      if (at_end || s == 0) break;
      if (xlog) {
        x *= f;
        if (x > b) {
          x = b;
          at_end = true;
        }
      } else x = a + static_cast<double>(made + 1) * s;
    }
  }
  for (size_t k = 0; k < xs.size(); k++)
    if (!ms[k]) data_range(xs[k], ys[k]);
  dataset_set_points(d, std::move(xs), std::move(ys), std::move(ms));
}

} // namespace

dataset_rec *dataset_get(int n) {
  if (n < 0 || n > graph_max_sets) return nullptr;
  return graph_get().ds[n].get();
}

dataset_rec *dataset_new(int n) {
  graph_state &g = graph_get();
  if (n < 1 || n > graph_max_sets) return nullptr;
  auto d = g.ds[0] ? std::make_unique<dataset_rec>(*g.ds[0]) : std::make_unique<dataset_rec>();
  d->x.clear();
  d->y.clear();
  d->miss.clear();
  d->has_xy = false;
  d->bigfile.clear();
  d->key.clear();
  g.ds[n] = std::move(d);
  return g.ds[n].get();
}

dataset_rec *dataset_use(int n) {
  graph_state &g = graph_get();
  if (n < 1 || n > graph_max_sets) {
    msg_printf("Data set number %d out of range 1..%d, ignored \n", n, graph_max_sets);
    return nullptr;
  }
  if (!g.ds[n]) dataset_new(n);
  if (g.ndata < n) g.ndata = n;
  return g.ds[n].get();
}

void dataset_set_points(dataset_rec *d, std::vector<double> x, std::vector<double> y,
                        std::vector<int16_t> miss) {
  // Every point has its x, its y and its flag; should a reader ever give
  // arrays of different lengths, the set keeps one count all the same.
  ZAT_CHECK(y.size() == x.size() && miss.size() == x.size(), "a point has its x, its y and its flag");
  size_t n = std::min({x.size(), y.size(), miss.size()});
  x.resize(n);
  y.resize(n);
  miss.resize(n);
  d->x = std::move(x);
  d->y = std::move(y);
  d->miss = std::move(miss);
  d->has_xy = true;
}

void data_range(double x, double y) {
  graph_state &g = graph_get();
  if (x < g.dxmin) g.dxmin = x;
  if (x > g.dxmax) g.dxmax = x;
  if (y < g.dymin) g.dymin = y;
  if (y > g.dymax) g.dymax = y;
}

int next_free_dataset(int k) {
  graph_state &g = graph_get();
  int counted = 0;
  for (int j = 1; j <= g.ndata; j++) {
    if (!g.ds[j] || !g.ds[j]->has_xy) counted++;
    if (counted == k) return j;
  }
  return k + g.ndata - counted;
}

void data_command(const std::vector<std::string> &toks) {
  graph_state &g = graph_get();
  int n = static_cast<int>(toks.size()) - 1;
  std::vector<ColumnPick> picks;
  int maxcol = 0, star = 0;
  bool assigning = false;
  for (int k = 2; k <= n; k++)
    if (toks[k].find('=') != std::string::npos) assigning = true;
  bool named = false; // data sets named on the line (nd > 0 before reading)
  if (assigning) {
    for (int k = 3; k <= n; k++) {
      const std::string &t = toks[k];
      if (!t.empty() && t[0] == 'D') {
        named = true;
        if (!assign_pick(t, picks, maxcol, star)) return;
      } else if (!t.empty() && t != " ") msg_printf("Expecting Dn=Ca,Cb   (no spaces) {%s}\n", t.c_str());
    }
  } else {
    for (int k = 3; k <= n; k++) {
      const std::string &t = toks[k];
      if (t.empty() || t[0] != 'D') {
        msg_printf("Warning, found {%s}, expecting   data a.dat d1 d2 d3 \n", t.c_str());
        continue;
      }
      named = true;
      int dn = graph_number_after(t);
      if (dn < 1 || dn > graph_max_sets) {
        msg_printf("Data set number out of range 1..%d {%s}, ignored \n", graph_max_sets, t.c_str());
        continue;
      }
      if (static_cast<int>(picks.size()) >= dataset_max_picks) {
        msg_printf("Too many data sets in one DATA command (at most %d) {%s}\n", dataset_max_picks, t.c_str());
        continue;
      }
      picks.push_back({dn, 1, static_cast<int>(picks.size()) + 2, {}, {}});
    }
  }
  int nd = static_cast<int>(picks.size());
  if (!assigning && nd > 0) maxcol = nd + 1;
  if (star) maxcol = 0;

  // A quoted name keeps its case; the quotes are not part of it.
  std::string name = graph_unquote(graph_tok(toks, 2));
  if (name.find('$') != std::string::npos) {
    int type = 0;
    int idx = var_find(name.c_str(), &type);
    if (idx >= 0 && type == 2) var_getstr(idx, name);
  }
  DataFile df;
  if (!df.open(name)) {
    int err = errno;
    msg_printf("Unable to open data file {%s} \n", name.c_str());
    msg_printf("Reason: %s\n", std::strerror(err));
    return;
  }
  resolve_names(picks, df, name, maxcol);
  if (named && !star && picks.empty()) return;
  if (named && !star) {
    std::vector<int> read;
    for (const ColumnPick &p : picks) read.insert(read.end(), {p.xcol, p.ycol});
    df.report_only(read);
  }
  // Values go straight to the arrays of their data sets as they are read, so
  // each is held once. Until unnamed columns are known (the first line of more
  // than one word), the values wait in the value buffer.
  g.values.clear();
  g.vmiss.clear();
  std::vector<PickPoints> out;
  auto take_picks = [&] {
    if (star) out.push_back({star, 0, 0, {}, {}, {}});
    else
      for (auto &sp : picks) out.push_back({sp.dn, sp.xcol, sp.ycol, {}, {}, {}});
  };
  bool waiting = !named && !star;
  if (!waiting) take_picks();
  int cols = 0, ncol = 0;
  size_t nvalues = 0;
  ValueAt at; // the next value routed
  bool full = false;
  std::vector<double> v;
  std::vector<int16_t> m;
  bool reserved = false;
  size_t file_bytes = df.bytes();
  // Running out of memory here is the file's fault, not a fatal one: without
  // the program's new handler a failed allocation throws, and is reported.
  struct NoNewHandler {
    std::new_handler old = std::set_new_handler(nullptr);
    ~NoNewHandler() { std::set_new_handler(old); }
  } reported_not_fatal;
  try {
    // The length of a line, for the room the first one makes.
    size_t line_bytes = 0;
    while (df.next(v, m)) {
      if (line_bytes == 0) line_bytes = df.last_line_length() + 1;
      ncol = static_cast<int>(v.size()); // the count of the last line with values
      if (cols == 0) cols = ncol;
      else if (ncol != cols && !star)
        msg_printf("MUST FIX *** Inconsistent columns in {%s} %d %d \n", name.c_str(), ncol, cols);
      if (waiting && ncol > 1) {
        for (int i = 1; i <= ncol - 1 && i <= dataset_max_picks; i++)
          picks.push_back({next_free_dataset(i), 1, i + 1, {}, {}});
        if (ncol - 1 > dataset_max_picks)
          msg_printf("Too many columns in {%s}, only the first %d are read \n", name.c_str(), dataset_max_picks + 1);
        take_picks();
        waiting = false;
        for (size_t i = 0; i < g.values.size(); i++, at.next(cols)) route_value(out, cols, at, g.values[i], g.vmiss[i]);
        g.values = {};
        g.vmiss = {};
      }
      if (!waiting && !reserved) {
        reserved = true;
        reserve_points(out, file_bytes, line_bytes, static_cast<size_t>(star ? ncol : 1));
      }
      for (size_t i = 0; i < v.size(); i++) {
        if (waiting) {
          g.values.push_back(v[i]);
          g.vmiss.push_back(m[i]);
        } else {
          route_value(out, cols, at, v[i], m[i]);
          at.next(cols);
        }
        nvalues++;
      }
    }
  } catch (const std::bad_alloc &) {
    // Only when memory truly runs out: what was read is kept, and said to be cut.
    full = true;
    g.values = {};
    g.vmiss = {};
    msg_printf("Too many points in {%s}, reduce points, split file or use VAX KZAT \n", name.c_str());
  }
  df.close();
  if (maxcol > 0 && maxcol > cols)
    msg_printf("Warning, expecting %d coloumns in data file {%s} found %d \n", maxcol, name.c_str(), ncol);

  // Whole points only; after running out of memory, only those every array holds.
  g.values = {};
  g.vmiss = {};
  size_t np = star ? nvalues : cols > 0 ? nvalues / static_cast<size_t>(cols) : 0;
  if (full)
    for (auto &p : out) np = std::min({np, p.x.size(), p.y.size(), p.m.size()});
  for (auto &p : out) {
    p.x.resize(np);
    p.y.resize(np);
    p.m.resize(np);
    store_points(p.dn, p.x, p.y, p.m);
  }
}

void dn_options(int n, const std::vector<std::string> &toks) {
  graph_state &g = graph_get();
  int first = n, last = n;
  if (n == 0) last = graph_max_sets;
  for (int s = first; s <= last; s++) {
    dataset_rec *d = g.ds[s].get();
    if (!d) continue;
    bool report = s == first; // unknown words once per line, also for D0
    if (n != 0) d->options_line = msg_line;
    int nt = static_cast<int>(toks.size()) - 1;
    auto word = [&](int &k) {
      graph_skip_blank(toks, k);
      return graph_unquote(graph_tok(toks, ++k));
    };
    for (int k = 2; k <= nt; k++) {
      const std::string &w = toks[k];
      if (w == "LINE") d->line = 1;
      else if (w == "LSTYLE") d->lstyle = word(k).substr(0, 8);
      else if (w == "LWIDTH") d->lwidth = graph_value(toks, k);
      else if (w == "MARKER") d->marker = marker_by_name(graph_tok(toks, ++k).c_str());
      else if (w == "MDATA") {
        int m = graph_number_after(word(k));
        if (m < 0 || m > graph_max_sets) {
          if (report) msg_printf("Data set number %d out of range 1..%d, ignored \n", m, graph_max_sets);
        } else d->mdata = m;
      } else if (w == "COLOR") d->color = graph_color(toks, k);
      else if (w == "ALPHA") {
        double a = graph_value(toks, k);
        if (g_alpha_ok(a)) d->alpha = a;
      }
      else if (w == "KEYFILL") d->key_fill = graph_color(toks, k);
      else if (w == "MSIZE") d->msize = graph_value(toks, k);
      else if (w == "MSCALE") d->mscale = graph_value(toks, k);
      else if (w == "KEY") {
        d->key = word(k);
        d->key_line = msg_line;
      }
      else if (w == "NOMISS" || w == "NOMISSING") d->nomiss = 1;
      else if (w == "STEPS") {
        d->steps = 1;
        d->line = 1;
      }
      else if (w == "BIGFILE") d->bigfile = word(k);
      else if (w == "SMOOTH" || w == "SMOOTHM") {
        d->smooth = 1;
        d->smooth_kind = w == "SMOOTHM";
        d->line = 1;
      } else if (w == "XMIN") d->xmin = graph_value(toks, k);
      else if (w == "XMAX") d->xmax = graph_value(toks, k);
      else if (w == "YMIN") d->ymin = graph_value(toks, k);
      else if (w == "YMAX") d->ymax = graph_value(toks, k);
      else if (w == "HERR") d->herr_left = d->herr_right = word(k).substr(0, 8);
      else if (w == "HERRLEFT") d->herr_left = word(k).substr(0, 8);
      else if (w == "HERRRIGHT") d->herr_right = word(k).substr(0, 8);
      else if (w == "HERRWIDTH") d->herr_width = graph_value(toks, k);
      else if (w == "ERR") d->err_up = d->err_down = word(k).substr(0, 8);
      else if (w == "ERRUP") d->err_up = word(k).substr(0, 8);
      else if (w == "ERRDOWN") d->err_down = word(k).substr(0, 8);
      else if (w == "ERRWIDTH") d->err_width = graph_value(toks, k);
      else if (report) msg_printf("Unrecoginzed GRAPH DN sub command {%s} \n ", w.c_str());
    }
  }
}

void let_run(const std::string &line) {
  std::vector<std::string> toks;
  graph_cut(line, toks);
  if (graph_tok(toks, 2)[0] == 'G') {
    gridlet_run(line, toks); // a grid, not a data set
    return;
  }
  int nt = static_cast<int>(toks.size()) - 1;
  int n = graph_number_after(graph_tok(toks, 2));
  if (graph_tok(toks, 3) != "=") {
    msg_printf("%s\n", line.c_str());
    msg_printf("Found {%s} When expecting {=} at token %d \n", graph_tok(toks, 3).c_str(), 3);
    return;
  }
  if (n < 1 || n > graph_max_sets) {
    msg_printf("Data set number %d out of range 1..%d, LET ignored \n", n, graph_max_sets);
    return;
  }
  if (hist_let(line, toks, n)) return;
  bool from_mode = false;
  double a = 0, b = 0, s = 0;
  for (int k = 4; k <= nt; k++) {
    if (toks[k] != "FROM") continue;
    from_mode = true;
    a = let_value(toks, k);
    if (graph_tok(toks, k + 1) != "TO") {
      msg_printf("Found token {%s} Wanted {%s} \n", graph_tok(toks, k + 1).c_str(), "TO");
      return;
    }
    k++;
    b = let_value(toks, k);
    if (graph_tok(toks, k + 1) == "STEP") {
      k++;
      s = let_value(toks, k);
    } else s = (b - a) / 100;
    break;
  }
  let_compile(graph_tok(toks, 4), [&](const std::vector<int32_t> &code, int plen) {
    let_points(line, n, from_mode, a, b, s, code, plen);
  });
}

void let_compile(const std::string &expr, const std::function<void(const std::vector<int32_t> &, int)> &use) {
  // At the frame limit the LET gets no frame of its own (the allocator has
  // said so): it is skipped, and the caller's frame is not released.
  int depth = var_frame_depth();
  var_alloc_local();
  if (var_frame_depth() == depth) return;
  var_set_local();
  std::vector<int32_t> code;
  int plen = 0, type = 1;
  polish(expr.c_str(), code, plen, type);
  if (plen > 0) use(code, plen);
  var_free_local();
  var_clear_local();
  var_set_global();
}

bool bigfile_open(const std::string &arg) {
  bigfile_close();
  size_t c1 = arg.find(',');
  std::string name = arg.substr(0, c1);
  bs.xcol = 1;
  bs.ycol = 2;
  bs.series = false;
  bs.count = 0;
  bs.v.clear();
  bs.m.clear();
  bs.next = 0;
  // A column that is no whole number is a header name, looked up once the
  // file is open.
  std::string xname, yname;
  auto named = [](const std::string &p) {
    return !p.empty() && !std::isdigit(static_cast<unsigned char>(p[0])) && p[0] != '-' && p[0] != '+' && p[0] != ' ';
  };
  if (c1 != std::string::npos) {
    std::vector<std::string> pieces = pick_pieces(arg.substr(c1 + 1));
    if (named(pieces[0])) xname = graph_unquote(pieces[0]);
    else bs.xcol = graph_whole_number(pieces[0].c_str());
    if (pieces.size() > 1) {
      const std::string &y = pieces[1];
      if (!y.empty() && y[0] == '*') bs.series = true;
      else if (named(y)) yname = graph_unquote(y);
      else {
        bs.ycol = graph_whole_number(y.c_str());
        if (bs.ycol <= 0) {
          msg_printf("Expecting \"file.name,xcoloumn,ycolumn\" found [%s] \n", arg.c_str());
          return false;
        }
      }
    }
    if (bs.xcol < 0) bs.xcol = 0;
  }
  if (!bs.file.open(name)) {
    msg_printf("Unable to open data file {%s} \n", name.c_str());
    return false;
  }
  ColumnPick pick{0, bs.xcol, bs.ycol, xname, yname};
  std::vector<ColumnPick> picks{pick};
  int maxcol = 0;
  resolve_names(picks, bs.file, name, maxcol);
  if (picks.empty()) {
    bs.file.close();
    return false;
  }
  bs.xcol = picks[0].xcol;
  bs.ycol = picks[0].ycol;
  if (!bs.series) bs.file.report_only({bs.xcol, bs.ycol});
  bs.open = true;
  return true;
}

bool bigfile_next(double &x, double &y, int &missing) {
  missing = 1;
  if (!bs.open) return false;
  if (bs.series) {
    while (bs.next >= bs.v.size()) {
      if (!bs.file.next(bs.v, bs.m)) return false;
      bs.next = 0;
    }
    size_t k = bs.next++;
    x = ++bs.count;
    y = bs.v[k];
    missing = bs.m[k];
    return true;
  }
  for (;;) {
    if (!bs.file.next(bs.v, bs.m)) return false;
    int n = static_cast<int>(bs.v.size());
    if (n < bs.xcol || n < bs.ycol) continue;
    size_t xk = static_cast<size_t>(std::max(bs.xcol, 1) - 1), yk = static_cast<size_t>(bs.ycol - 1);
    bs.count++;
    x = bs.xcol > 0 ? bs.v[xk] : bs.count;
    y = bs.v[yk];
    missing = (bs.xcol > 0 && bs.m[xk]) || bs.m[yk] ? 1 : 0;
    return true;
  }
}

void bigfile_close() {
  bs.file.close();
  bs.open = false;
}
