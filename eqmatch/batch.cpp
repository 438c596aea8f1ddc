// Block-wise evaluation of the fitted equation; see batch.h.
#include "eqmatch/batch.h"

#include "lib/expr/eval.h"
#include "lib/expr/fn.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t BLOCK = 256; // points per block: the stack of columns stays in the cache

// binary_number / binary_variable: a number or variable pushed only to be the
// right operand of the operator that follows, applied without filling a column.
enum class Kind : uint8_t { number, variable, x, binary, binary_number, binary_variable, function };

struct Op {
  Kind kind;        // what the item does
  int code = 0;     // binary operator code (11 .. 23)
  int var = -1;     // variable index
  FnOp fn{};        // the built-in's operation
  double value = 0; // the number, or the variable's value for this sum
};

struct batch_state {
  std::vector<Op> ops;       // the equation's items, in postfix order
  int depth = 0;             // entries the value stack needs at most
  int xvar = -1;             // variable index of X
  bool ready = false;        // ops hold a prepared equation
  std::vector<double> stack; // depth columns of BLOCK values
};
batch_state bt;

// The built-ins whose evaluator operation is a plain function of the top entry.
bool unary(FnOp op) {
  switch (op) {
  case FnOp::plus: case FnOp::negate: case FnOp::abs: case FnOp::atn: case FnOp::cos:
  case FnOp::sin: case FnOp::tan: case FnOp::exp: case FnOp::log: case FnOp::log10:
  case FnOp::sqrt: case FnOp::sqr: case FnOp::fix: case FnOp::keep:
    return true;
  default:
    return false;
  }
}

template <class F> void each(double *a, size_t n, F f) {
  for (size_t i = 0; i < n; i++) a[i] = f(a[i]);
}

void apply(FnOp op, double *a, size_t n) {
  switch (op) {
  case FnOp::negate: each(a, n, [](double x) { return -x; }); break;
  case FnOp::abs: each(a, n, [](double x) { return std::fabs(x); }); break;
  case FnOp::atn: each(a, n, [](double x) { return std::atan(x); }); break;
  case FnOp::cos: each(a, n, [](double x) { return std::cos(x); }); break;
  case FnOp::sin: each(a, n, [](double x) { return std::sin(x); }); break;
  case FnOp::tan: each(a, n, [](double x) { return std::tan(x); }); break;
  case FnOp::exp: each(a, n, [](double x) { return std::exp(x); }); break;
  case FnOp::log: each(a, n, [](double x) { return std::log(x); }); break;
  case FnOp::log10: each(a, n, [](double x) { return std::log10(x); }); break;
  case FnOp::sqrt: each(a, n, [](double x) { return std::sqrt(x); }); break;
  case FnOp::sqr: each(a, n, [](double x) { return std::pow(x, 2.0); }); break;
  case FnOp::fix: each(a, n, [](double x) { return std::floor(x); }); break;
  default: break; // plus, keep
  }
}

// Applies binary operator code to a and the right operand b(i), element by
// element; false on a division by exactly 0 (the evaluator reports each one).
template <class B> bool binary(int code, double *a, B b, size_t n) {
  switch (code) {
  case 11: for (size_t i = 0; i < n; i++) a[i] = a[i] + b(i); break;
  case 12: for (size_t i = 0; i < n; i++) a[i] = a[i] - b(i); break;
  case 13: for (size_t i = 0; i < n; i++) a[i] = a[i] * b(i); break;
  case 14:
    for (size_t i = 0; i < n; i++)
      if (b(i) == 0) return false;
    for (size_t i = 0; i < n; i++) a[i] = a[i] / b(i);
    break;
  case 15: for (size_t i = 0; i < n; i++) a[i] = std::pow(a[i], b(i)); break;
  case 16: for (size_t i = 0; i < n; i++) a[i] = a[i] == b(i); break;
  case 17: for (size_t i = 0; i < n; i++) a[i] = a[i] < b(i); break;
  case 18: for (size_t i = 0; i < n; i++) a[i] = a[i] <= b(i); break;
  case 19: for (size_t i = 0; i < n; i++) a[i] = a[i] > b(i); break;
  case 20: for (size_t i = 0; i < n; i++) a[i] = a[i] >= b(i); break;
  case 21: for (size_t i = 0; i < n; i++) a[i] = a[i] != b(i); break;
  case 22: for (size_t i = 0; i < n; i++) a[i] = a[i] != 0 && b(i) != 0; break;
  case 23: for (size_t i = 0; i < n; i++) a[i] = a[i] != 0 || b(i) != 0; break;
  }
  return true;
}

// Translates the body; false for any item the evaluator must run itself.
bool translate(const std::vector<int32_t> &p) {
  if (p.size() < 2 || p[0] != pcode_expression) return false;
  int end = 2 + (p[1] & 0xFFFF);
  if (end > static_cast<int>(p.size())) return false;
  int depth = 0;
  for (int i = 2; i < end; i++) {
    int c = p[i];
    Op op{Kind::number};
    int pops = 0, pushes = 0;
    if (c == 1) { // a nested argument header
      i++;
      continue;
    } else if (c == item_number) {
      if (i + 2 >= end) return false;
      op.value = polish_join(p[i + 1], p[i + 2]);
      i += 2;
      pushes = 1;
    } else if (c == item_variable) {
      if (i + 1 >= end) return false;
      op.var = p[++i];
      op.kind = op.var == bt.xvar ? Kind::x : Kind::variable;
      pushes = 1;
    } else if (c >= 11 && c <= 23) {
      op.kind = Kind::binary;
      op.code = c;
      pops = 2, pushes = 1;
    } else if (c >= 61 && c < code_user_sub) {
      const FnEntry *fn = fn_by_code(c);
      if (!fn) return false;
      op.kind = Kind::function;
      op.fn = fn->op;
      if (unary(fn->op) && !(fn->op == FnOp::keep && fn->nargs != 1)) pops = 1, pushes = 1;
      else if (fn->op == FnOp::drop_top) pops = 2, pushes = 1; // the first argument stays
      else return false;
    } else {
      return false;
    }
    // The evaluator's stack must never run empty or over, and must end
    // with exactly the result on it.
    if (depth < pops) return false;
    depth += pushes - pops;
    if (depth > eval_stack_max) return false;
    bt.depth = std::max(bt.depth, depth);
    Op *last = bt.ops.empty() ? nullptr : &bt.ops.back();
    if (op.kind == Kind::binary && last && (last->kind == Kind::number || last->kind == Kind::variable)) {
      last->kind = last->kind == Kind::number ? Kind::binary_number : Kind::binary_variable;
      last->code = op.code;
      continue;
    }
    bt.ops.push_back(op);
  }
  return depth == 1;
}

} // namespace

bool batch_compile(const std::vector<int32_t> &pcode, int xvar) {
  bt.ops.clear();
  bt.depth = 0;
  bt.xvar = xvar;
  bt.ready = translate(pcode);
  if (!bt.ready) bt.ops.clear();
  bt.stack.assign(static_cast<size_t>(bt.depth) * BLOCK, 0.0);
  return bt.ready;
}

bool batch_sum(const double *x, const double *y, size_t n, double &sum) {
  if (!bt.ready) return false;
  for (Op &op : bt.ops)
    if (op.kind == Kind::variable || op.kind == Kind::binary_variable) op.value = var_get(op.var);
  double total = 0;
  for (size_t start = 0; start < n; start += BLOCK) {
    size_t m = std::min(BLOCK, n - start);
    const double *xs = x + start;
    size_t t = 0; // entries on the stack; column t - 1 is the top
    auto column = [](size_t k) { return bt.stack.data() + k * BLOCK; };
    for (const Op &op : bt.ops) {
      switch (op.kind) {
      case Kind::number:
      case Kind::variable:
        std::fill(column(t), column(t) + m, op.value);
        t++;
        break;
      case Kind::x:
        std::copy(xs, xs + m, column(t));
        t++;
        break;
      case Kind::binary: {
        const double *b = column(t - 1);
        if (!binary(op.code, column(t - 2), [b](size_t i) { return b[i]; }, m)) return false;
        t--;
        break;
      }
      case Kind::binary_number:
      case Kind::binary_variable: {
        double v = op.value;
        if (!binary(op.code, column(t - 1), [v](size_t) { return v; }, m)) return false;
        break;
      }
      case Kind::function:
        if (op.fn == FnOp::drop_top) t--;
        else apply(op.fn, column(t - 1), m);
        break;
      }
    }
    const double *f = column(0);
    for (size_t i = 0; i < m; i++) total += std::pow(y[start + i] - f[i], 2.0);
  }
  if (bt.xvar != -1 && n > 0) var_set(bt.xvar, x[n - 1]);
  sum = total;
  return true;
}
