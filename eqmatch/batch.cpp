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
  int code = 0;     // numeric binary operator code (polish.h)
  int var = -1;     // variable index
  FnOp fn{};        // the built-in's operation
  double value = 0; // the number, or the variable's value for this sum
};

struct batch_state {
  std::vector<Op> ops;       // the equation's items, in postfix order
  int depth = 0;             // entries the value stack needs at most
  int xvar = -1;             // variable index of X
  bool ready = false;        // ops hold a prepared equation
  std::vector<double> stack; // batch_sum: depth columns of BLOCK values
};
batch_state bt;

// Runs run.template operator()<Op>() for the numeric built-in op, its rule a
// constant there, so that its arithmetic is inlined and the loops vectorised;
// false for plus and keep, which change nothing.
template <class Run> bool with_math(FnOp op, Run &&run) {
  switch (op) {
  case FnOp::negate: run.template operator()<FnOp::negate>(); return true;
  case FnOp::abs: run.template operator()<FnOp::abs>(); return true;
  case FnOp::atn: run.template operator()<FnOp::atn>(); return true;
  case FnOp::cos: run.template operator()<FnOp::cos>(); return true;
  case FnOp::sin: run.template operator()<FnOp::sin>(); return true;
  case FnOp::tan: run.template operator()<FnOp::tan>(); return true;
  case FnOp::exp: run.template operator()<FnOp::exp>(); return true;
  case FnOp::log: run.template operator()<FnOp::log>(); return true;
  case FnOp::log10: run.template operator()<FnOp::log10>(); return true;
  case FnOp::sqrt: run.template operator()<FnOp::sqrt>(); return true;
  case FnOp::sqr: run.template operator()<FnOp::sqr>(); return true;
  case FnOp::fix: run.template operator()<FnOp::fix>(); return true;
  default: return false;
  }
}

// The same for the numeric operator of code: run.template operator()<Code>().
template <class Run> void with_operator(int code, Run &&run) {
  switch (op_number(code)) {
  case op_add: run.template operator()<code_numeric_op + op_add>(); break;
  case op_sub: run.template operator()<code_numeric_op + op_sub>(); break;
  case op_mul: run.template operator()<code_numeric_op + op_mul>(); break;
  case op_div: run.template operator()<code_numeric_op + op_div>(); break;
  case op_pow: run.template operator()<code_numeric_op + op_pow>(); break;
  case op_eq: run.template operator()<code_numeric_op + op_eq>(); break;
  case op_lt: run.template operator()<code_numeric_op + op_lt>(); break;
  case op_le: run.template operator()<code_numeric_op + op_le>(); break;
  case op_gt: run.template operator()<code_numeric_op + op_gt>(); break;
  case op_ge: run.template operator()<code_numeric_op + op_ge>(); break;
  case op_ne: run.template operator()<code_numeric_op + op_ne>(); break;
  case op_and: run.template operator()<code_numeric_op + op_and>(); break;
  case op_or: run.template operator()<code_numeric_op + op_or>(); break;
  }
}

void apply(FnOp op, double *a, size_t n) {
  with_math(op, [&]<FnOp Op>() {
    constexpr auto f = fn_math(Op)->value;
    for (size_t i = 0; i < n; i++) a[i] = f(a[i]);
  });
}

// A division by exactly 0 somewhere in the block: the evaluator reports each one.
template <class B> bool divides_by_zero(int code, B b, size_t n) {
  if (code != code_numeric_op + op_div) return false;
  for (size_t i = 0; i < n; i++)
    if (b(i) == 0) return true;
  return false;
}

// Applies binary operator code to a and the right operand b(i), element by
// element; false (a unchanged) on a division by exactly 0.
template <class B> bool binary(int code, double *a, B b, size_t n) {
  if (divides_by_zero(code, b, n)) return false;
  with_operator(code, [&]<int Code>() {
    constexpr auto f = eval_binary(Code).value;
    for (size_t i = 0; i < n; i++) a[i] = f(a[i], b(i));
  });
  return true;
}

// As binary, with the operator's two slopes into sa and sb.
template <class B> bool binary_slopes(int code, double *a, B b, double *sa, double *sb, size_t n) {
  if (divides_by_zero(code, b, n)) return false;
  with_operator(code, [&]<int Code>() {
    constexpr auto f = eval_binary(Code).value;
    constexpr auto slopes = eval_binary(Code).slopes;
    for (size_t i = 0; i < n; i++) {
      double bi = b(i), r = f(a[i], bi);
      slopes(a[i], bi, r, sa[i], sb[i]);
      a[i] = r;
    }
  });
  return true;
}

// The built-in's value into a and its slope into s; plus and keep have slope 1.
void apply_slope(FnOp op, double *a, double *s, size_t n) {
  bool math = with_math(op, [&]<FnOp Op>() {
    constexpr auto f = fn_math(Op)->value;
    constexpr auto slope = fn_math(Op)->slope;
    for (size_t i = 0; i < n; i++) {
      double fx = f(a[i]);
      s[i] = slope(a[i], fx);
      a[i] = fx;
    }
  });
  if (!math) std::fill(s, s + n, 1.0);
}

// g := s * g, where a g of 0 stays 0 whatever the slope (a term that does not
// depend on the variable adds nothing, even where its slope is not finite).
inline double scaled(double s, double g) { return g != 0 ? s * g : 0.0; }

// Translates the body; false for any item the evaluator must run itself.
bool translate(const std::vector<int32_t> &p) {
  if (p.size() < 2 || p[0] != pcode_expression) return false;
  int end = 2 + pcode_body_length(p[1]);
  if (end > static_cast<int>(p.size())) return false;
  int depth = 0;
  for (int i = 2; i < end; i++) {
    int c = p[i];
    Op op{Kind::number};
    int pops = 0, pushes = 0;
    if (c == item_argument) {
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
    } else if (is_numeric_op(c)) {
      op.kind = Kind::binary;
      op.code = c;
      pops = 2, pushes = 1;
    } else if (c >= code_builtin && c < code_user_sub) {
      const FnEntry *fn = fn_by_code(c);
      if (!fn) return false;
      op.kind = Kind::function;
      op.fn = fn->op;
      if (fn_math(fn->op) && !(fn->op == FnOp::keep && fn->nargs != 1)) pops = 1, pushes = 1;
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

bool batch_take_variables() {
  for (Op &op : bt.ops)
    if (op.kind == Kind::variable || op.kind == Kind::binary_variable) op.value = var_get(op.var);
  return bt.ready;
}

bool batch_sum(const double *x, const double *y, size_t n, double &sum, const double *sigma) {
  if (!batch_take_variables()) return false;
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
    if (sigma)
      for (size_t i = 0; i < m; i++) total += std::pow((y[start + i] - f[i]) / sigma[start + i], 2.0);
    else
      for (size_t i = 0; i < m; i++) total += std::pow(y[start + i] - f[i], 2.0);
  }
  if (bt.xvar != -1 && n > 0) var_set(bt.xvar, x[n - 1]);
  sum = total;
  return true;
}

bool batch_values(batch_room &room, const double *x, size_t n, const std::vector<int> &wrt, double *f, double *df) {
  if (!bt.ready || wrt.size() > 32) return false;
  size_t k = wrt.size();
  auto bit_of = [&](int var) -> uint32_t {
    for (size_t j = 0; j < k; j++)
      if (wrt[j] == var) return 1u << j;
    return 0;
  };
  size_t depth = static_cast<size_t>(bt.depth);
  room.stack.resize(depth * BLOCK);
  room.dstack.resize(depth * k * BLOCK);
  room.dep.assign(depth, 0);
  room.sa.resize(BLOCK);
  room.sb.resize(BLOCK);
  uint32_t *dep = room.dep.data();
  auto column = [&room](size_t e) { return room.stack.data() + e * BLOCK; };
  auto dcolumn = [&room, k](size_t e, size_t j) { return room.dstack.data() + (e * k + j) * BLOCK; };
  double *sa = room.sa.data(), *sb = room.sb.data();
  for (size_t start = 0; start < n; start += BLOCK) {
    size_t m = std::min(BLOCK, n - start);
    const double *xs = x + start;
    size_t t = 0; // entries on the stack; entry t - 1 is the top
    // The derivative columns of entry a after a := a op b, from the slopes
    // sa, sb (b's columns when bdep is set, else the one variable bvar).
    auto combine = [&](size_t a, uint32_t bdep, size_t b, uint32_t bvar) {
      uint32_t adep = dep[a];
      for (size_t j = 0; j < k; j++) {
        uint32_t bit = 1u << j;
        double *ga = dcolumn(a, j);
        bool ina = adep & bit, inb = (bdep | bvar) & bit;
        if (ina && (bdep & bit)) {
          const double *gb = dcolumn(b, j);
          for (size_t i = 0; i < m; i++) ga[i] = scaled(sa[i], ga[i]) + scaled(sb[i], gb[i]);
        } else if (ina && (bvar & bit)) {
          for (size_t i = 0; i < m; i++) ga[i] = scaled(sa[i], ga[i]) + sb[i];
        } else if (ina) {
          for (size_t i = 0; i < m; i++) ga[i] = scaled(sa[i], ga[i]);
        } else if (bdep & bit) {
          const double *gb = dcolumn(b, j);
          for (size_t i = 0; i < m; i++) ga[i] = scaled(sb[i], gb[i]);
        } else if (inb) {
          std::copy(sb, sb + m, ga);
        }
      }
      dep[a] = adep | bdep | bvar;
    };
    for (const Op &op : bt.ops) {
      switch (op.kind) {
      case Kind::number:
      case Kind::variable: {
        std::fill(column(t), column(t) + m, op.value);
        uint32_t bit = op.kind == Kind::variable ? bit_of(op.var) : 0;
        dep[t] = bit;
        for (size_t j = 0; j < k; j++)
          if (bit >> j & 1) std::fill(dcolumn(t, j), dcolumn(t, j) + m, 1.0);
        t++;
        break;
      }
      case Kind::x:
        std::copy(xs, xs + m, column(t));
        dep[t] = 0;
        t++;
        break;
      case Kind::binary: {
        const double *b = column(t - 1);
        if (!binary_slopes(op.code, column(t - 2), [b](size_t i) { return b[i]; }, sa, sb, m)) return false;
        combine(t - 2, dep[t - 1], t - 1, 0);
        t--;
        break;
      }
      case Kind::binary_number:
      case Kind::binary_variable: {
        double v = op.value;
        if (!binary_slopes(op.code, column(t - 1), [v](size_t) { return v; }, sa, sb, m)) return false;
        combine(t - 1, 0, 0, op.kind == Kind::binary_variable ? bit_of(op.var) : 0);
        break;
      }
      case Kind::function:
        if (op.fn == FnOp::drop_top) {
          t--;
        } else {
          apply_slope(op.fn, column(t - 1), sa, m);
          for (size_t j = 0; j < k; j++)
            if (dep[t - 1] >> j & 1) {
              double *g = dcolumn(t - 1, j);
              for (size_t i = 0; i < m; i++) g[i] = scaled(sa[i], g[i]);
            }
        }
        break;
      }
    }
    std::copy(column(0), column(0) + m, f + start);
    for (size_t j = 0; j < k; j++) {
      double *out = df + j * n + start;
      if (dep[0] >> j & 1) std::copy(dcolumn(0, j), dcolumn(0, j) + m, out);
      else std::fill(out, out + m, 0.0);
    }
  }
  return true;
}
