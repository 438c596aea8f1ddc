// The derivative pass over expression pcode; see deriv.h.
#include "lib/expr/deriv.h"

#include <algorithm>

#include "lib/expr/eval.h"
#include "lib/expr/fn.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"

namespace {

// How a built-in moves the stack here; none for what has no derivative.
enum class Shape { none, unary, unhandled, drop_top, power };

Shape shape(const FnEntry &fn) {
  if (fn.op == FnOp::none && fn.nargs == 1) return Shape::unhandled; // eqmatch's INT: the argument stays
  if (fn.op == FnOp::drop_top) return Shape::drop_top;
  if (fn.op == FnOp::pow) return Shape::power;
  if (fn_math(fn.op) && !(fn.op == FnOp::keep && fn.nargs != 1)) return Shape::unary;
  return Shape::none;
}

struct DerivState {
  std::vector<double> stack; // entry t: value at t * (k + 1), its derivatives after it
};
DerivState ds;

// Walks the body of pcode; with run set it computes on ds.stack (k
// derivatives an entry), else it only checks that every item is numeric and
// the stack ends with one entry. False on the first item that is not.
bool walk(const std::vector<int32_t> &p, const std::vector<int> &wrt, bool run) {
  if (p.size() < 2 || p[0] != pcode_expression) return false;
  int end = std::min<int>(2 + pcode_body_length(p[1]), static_cast<int>(p.size()));
  size_t k = wrt.size(), w = k + 1;
  size_t t = 0; // entries on the stack
  auto entry = [&](size_t e) { return ds.stack.data() + e * w; };
  auto push = [&](double v) {
    if (t >= static_cast<size_t>(eval_stack_max)) return false;
    if (run) {
      double *e = entry(t);
      e[0] = v;
      std::fill(e + 1, e + w, 0.0);
    }
    t++;
    return true;
  };
  // a := a op b for numeric operator code; the two entries become one.
  auto binary = [&](int code) {
    if (t < 2) return false;
    t--;
    if (!run) return true;
    double *a = entry(t - 1), *b = entry(t);
    if (code == code_numeric_op + op_div && b[0] == 0) {
      general_msg("Divide by zero %g %g \n", a[0], b[0]);
      return true; // a stays, as in the evaluator
    }
    const EvalBinary &rule = eval_binary(code);
    double r = rule.value(a[0], b[0]), da = 0, db = 0;
    rule.slopes(a[0], b[0], r, da, db);
    for (size_t j = 1; j <= k; j++) a[j] = (a[j] != 0 ? da * a[j] : 0.0) + (b[j] != 0 ? db * b[j] : 0.0);
    a[0] = r;
    return true;
  };
  for (int i = 2; i < end; i++) {
    int c = p[i];
    if (c == item_argument) {
      i++;
    } else if (c == item_number) {
      if (i + 2 >= end || !push(run ? polish_join(p[i + 1], p[i + 2]) : 0.0)) return false;
      i += 2;
    } else if (c == item_variable) {
      if (i + 1 >= end) return false;
      int v = p[++i];
      if (!push(run ? var_get(v) : 0.0)) return false;
      if (run)
        for (size_t j = 0; j < k; j++)
          if (wrt[j] == v) entry(t - 1)[j + 1] = 1;
    } else if (is_numeric_op(c)) {
      if (!binary(c)) return false;
    } else if (c >= code_builtin && c < code_user_sub) {
      const FnEntry *fn = fn_by_code(c);
      Shape s = fn ? shape(*fn) : Shape::none;
      if (s == Shape::none || t < (s == Shape::unary || s == Shape::unhandled ? 1u : 2u)) return false;
      if (s == Shape::drop_top) {
        t--;
      } else if (s == Shape::power) {
        if (!binary(code_numeric_op + op_pow)) return false;
      } else if (s == Shape::unhandled) {
        if (run) general_msg("Unrecognezed pcode exp prim %d at position=%d \n", c, i);
      } else if (run) {
        const FnMath &m = *fn_math(fn->op);
        double *e = entry(t - 1);
        double fx = m.value(e[0]);
        double slope = m.slope(e[0], fx);
        for (size_t j = 1; j <= k; j++) e[j] = e[j] != 0 ? slope * e[j] : 0.0;
        e[0] = fx;
      }
    } else {
      return false;
    }
  }
  return t == 1;
}

} // namespace

bool deriv_accepts(const std::vector<int32_t> &pcode) { return walk(pcode, {}, false); }

bool deriv_eval(const std::vector<int32_t> &pcode, const std::vector<int> &wrt, double &value,
                std::vector<double> &grad) {
  if (!deriv_accepts(pcode)) return false;
  ds.stack.resize(static_cast<size_t>(eval_stack_max) * (wrt.size() + 1));
  walk(pcode, wrt, true);
  value = ds.stack[0];
  grad.assign(ds.stack.begin() + 1, ds.stack.begin() + 1 + static_cast<std::ptrdiff_t>(wrt.size()));
  return true;
}
