/*
 * Runs a LET Gn line in two stages: the words are checked and turned into numbers first, and the
 * expression is compiled and tabulated only when all of them pass. A refused line prints its
 * message and returns before any grid is stored. During tabulation the evaluator's message hook is
 * replaced by one that writes to a record shared with the point function, which is how a failed
 * point becomes a hole.
 */
#include "kzat/graph/gridlet.h"

#include <cmath>
#include <string>

#include "kzat/base/msg.h"
#include "kzat/graph/dataset.h"
#include "kzat/graph/gstate.h"
#include "kzat/grid/grid_read.h"
#include "lib/expr/eval.h"
#include "lib/expr/general.h"
#include "lib/expr/var.h"

namespace {

// While the grid is tabulated the evaluator's messages are held: one point's
// message would otherwise come once for every point.
struct Held {
  std::string first; // the first message, whole
  long count = 0;    // points whose evaluation gave a message
  bool seen = false; // the evaluation under way gave one
};
// Kept at file level because the hook receives only the text and cannot reach the run's locals;
// each run starts it afresh.
Held held;

void hold_message(const char *text) {
  if (held.first.empty()) held.first = text;
  held.seen = true;
}

// A word's values parted at commas outside brackets: "0,2*PI" is 0 and 2*PI,
// "ATN2(1,2),3" is two values too.
std::vector<double> values_of(const std::string &w) {
  std::vector<double> v;
  int depth = 0;
  size_t start = 0;
  // The loop goes one step past the end and reads a comma there, which closes the last value. A
  // bracket left open keeps that comma from counting, so "ATN2(1" gives no value at all.
  for (size_t k = 0; k <= w.size(); k++) {
    char c = k < w.size() ? w[k] : ',';
    if (c == '(') depth++;
    else if (c == ')') depth--;
    else if (c == ',' && depth <= 0) {
      double x = 0;
      eval_token(w.substr(start, k - start).c_str(), &x);
      v.push_back(x);
      start = k + 1;
    }
  }
  return v;
}

void usage() { msg_printf("Expecting LET Gn = expression FROM x1,y1 TO x2,y2 [POINTS n[,m]] \n"); }

} // namespace

void gridlet_run(const std::string &line, const std::vector<std::string> &toks) {
  const std::string &name = graph_tok(toks, 2);
  int n = graph_number_after(name);
  // The digit check is needed because the number is read only as far as its digits go: G2A would
  // otherwise pass as grid 2.
  if (n < 1 || n > grid_max_named || name.find_first_not_of("0123456789", 1) != std::string::npos) {
    msg_printf("Grid number out of range 1..%d {%s}, LET ignored \n", grid_max_named, name.c_str());
    return;
  }
  if (graph_tok(toks, 3) != "=") {
    msg_printf("%s\n", line.c_str());
    msg_printf("Found {%s} When expecting {=} at token %d \n", graph_tok(toks, 3).c_str(), 3);
    return;
  }
  std::vector<double> from, to, points{double(gridlet_default_points)};
  int nt = static_cast<int>(toks.size()) - 1;
  for (int k = 5; k <= nt; k++) {
    const std::string &w = toks[k];
    if (w == "FROM") from = values_of(graph_tok(toks, ++k));
    else if (w == "TO") to = values_of(graph_tok(toks, ++k));
    else if (w == "POINTS") points = values_of(graph_tok(toks, ++k));
    else {
      msg_printf("Unrecognized LET Gn option {%s} %d \n", w.c_str(), k);
      usage();
      return;
    }
  }
  if (from.empty() || to.empty() || from.size() > 2 || to.size() > 2 || points.size() > 2) {
    usage();
    return;
  }
  // One number serves both axes, since front and back are then the same element: FROM 0 TO 5 gives
  // x and y the range 0..5.
  double x1 = from[0], y1 = from.back(), x2 = to[0], y2 = to.back();
  double pnx = points[0], pny = points.back();
  // Written as a negated test so that a NaN is refused too. The product is taken in doubles,
  // before the conversion to long, so huge counts cannot overflow; the default gives 101 * 101 =
  // 10201 points.
  if (!(pnx >= 1 && pny >= 1 && pnx * pny <= double(grid_max_points))) {
    msg_printf("POINTS %g,%g is no grid size (at most %ld points) \n", pnx, pny, grid_max_points);
    return;
  }
  if (!std::isfinite(x1 + x2 + y1 + y2)) {
    msg_printf("The range of G%d is not a number {%s} \n", n, line.c_str());
    return;
  }
  let_compile(graph_tok(toks, 4), [&](const std::vector<int32_t> &code, int plen) {
    int t = 0;
    int xv = var_find("X", &t), yv = var_find("Y", &t);
    ExprVariant saved = general_variant();
    ExprVariant holding = saved;
    holding.message = hold_message;
    held = Held{};
    general_install(holding);
    Grid g;
    long holes = grid_tabulate(
        [&](double x, double y) -> double {
          if (xv >= 0) var_set(xv, x);
          if (yv >= 0) var_set(yv, y);
          // Cleared before every evaluation, so one point's message does not turn the next point
          // into a hole.
          held.seen = false;
          int cp = 0;
          double v = eval_num(code.data(), plen, cp);
          if (held.seen) {
            held.count++;
            return std::nan("");
          }
          return v;
        },
        x1, x2, y1, y2, long(pnx), long(pny), g);
    // The caller's variant goes back before anything is reported; left installed, the hook would
    // go on swallowing messages of later evaluations.
    general_install(saved);
    if (!held.first.empty()) msg_printf("%s", held.first.c_str());
    if (holes > 0) msg_printf("%ld points of G%d have no value, left as holes \n", holes, n);
    grid_store(n, std::move(g));
  });
}
