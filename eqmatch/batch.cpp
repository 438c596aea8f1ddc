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

enum class Kind : uint8_t { number, variable, x, binary, function };

struct Op {
  Kind kind;       // what the item does
  int code = 0;    // binary operator code (11 .. 23) or variable index
  FnOp fn{};       // the built-in's operation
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

double apply(FnOp op, double x) {
  switch (op) {
  case FnOp::negate: return -x;
  case FnOp::abs: return std::fabs(x);
  case FnOp::atn: return std::atan(x);
  case FnOp::cos: return std::cos(x);
  case FnOp::sin: return std::sin(x);
  case FnOp::tan: return std::tan(x);
  case FnOp::exp: return std::exp(x);
  case FnOp::log: return std::log(x);
  case FnOp::log10: return std::log10(x);
  case FnOp::sqrt: return std::sqrt(x);
  case FnOp::sqr: return std::pow(x, 2.0);
  case FnOp::fix: return std::floor(x);
  default: return x; // plus, keep
  }
}

// Applies binary operator code to a and b, element by element; false on a
// division by exactly 0 (the evaluator reports each one).
bool binary(int code, double *a, const double *b, size_t n) {
  switch (code) {
  case 11: for (size_t i = 0; i < n; i++) a[i] = a[i] + b[i]; break;
  case 12: for (size_t i = 0; i < n; i++) a[i] = a[i] - b[i]; break;
  case 13: for (size_t i = 0; i < n; i++) a[i] = a[i] * b[i]; break;
  case 14:
    for (size_t i = 0; i < n; i++)
      if (b[i] == 0) return false;
    for (size_t i = 0; i < n; i++) a[i] = a[i] / b[i];
    break;
  case 15: for (size_t i = 0; i < n; i++) a[i] = std::pow(a[i], b[i]); break;
  case 16: for (size_t i = 0; i < n; i++) a[i] = a[i] == b[i]; break;
  case 17: for (size_t i = 0; i < n; i++) a[i] = a[i] < b[i]; break;
  case 18: for (size_t i = 0; i < n; i++) a[i] = a[i] <= b[i]; break;
  case 19: for (size_t i = 0; i < n; i++) a[i] = a[i] > b[i]; break;
  case 20: for (size_t i = 0; i < n; i++) a[i] = a[i] >= b[i]; break;
  case 21: for (size_t i = 0; i < n; i++) a[i] = a[i] != b[i]; break;
  case 22: for (size_t i = 0; i < n; i++) a[i] = a[i] != 0 && b[i] != 0; break;
  case 23: for (size_t i = 0; i < n; i++) a[i] = a[i] != 0 || b[i] != 0; break;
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
      op.code = p[++i];
      op.kind = op.code == bt.xvar ? Kind::x : Kind::variable;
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
    if (op.kind == Kind::variable) op.value = var_get(op.code);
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
      case Kind::binary:
        if (!binary(op.code, column(t - 2), column(t - 1), m)) return false;
        t--;
        break;
      case Kind::function:
        if (op.fn == FnOp::drop_top) {
          t--;
        } else {
          double *top = column(t - 1);
          for (size_t i = 0; i < m; i++) top[i] = apply(op.fn, top[i]);
        }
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
