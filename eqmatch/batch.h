// Evaluation of the fitted equation over all points at once. The objective
// runs the equation once per point for every trial set of constants; the
// expression evaluator does that one point at a time through its general
// value stack. For an equation made only of numbers, numeric variables,
// arithmetic, comparisons and the numeric built-ins, this module runs the
// same postfix items over a block of points at a time instead, with the very
// same floating-point operations in the same order, so that every value (and
// so every figure printed) is the evaluator's to the last bit.
//
// Anything else (strings, functions that print or leave the stack uneven, a
// division by exactly 0, whose message must come out point by point) is left
// to the evaluator: batch_compile refuses the equation, batch_sum gives up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Prepares the compiled equation pcode (expression at word 0) for batch_sum;
// xvar is the variable index of X (-1 when none). False when the equation
// needs the evaluator.
bool batch_compile(const std::vector<int32_t> &pcode, int xvar);

// Sum over the n points of (y[i] - f(x[i]))^2, added in point order, with
// every other variable at its current value; X is left at the last x. With
// sigma, each difference is divided by sigma[i] before it is squared. False
// (nothing changed) when no equation is prepared or a division by 0 came up.
bool batch_sum(const double *x, const double *y, size_t n, double &sum, const double *sigma = nullptr);

// One thread's room for batch_values: the stack of columns it runs on.
struct batch_room {
  std::vector<double> stack;  // depth value columns of a block
  std::vector<double> dstack; // k derivative columns per stack entry
  std::vector<uint32_t> dep;  // the wrt variables each entry depends on, one bit each
  std::vector<double> sa, sb; // slopes of the operation in hand
};

// Takes the variables' current values into the prepared equation for
// batch_values, which then reads no variable: call it on one thread before
// batch_values runs on several. False when no equation is prepared.
bool batch_take_variables();

// The derivative pass (lib/expr/deriv.h) over blocks: f[i] = f(x[i]) and
// df[j * n + i] = d f(x[i]) / d variable wrt[j] (one column of n a variable;
// wrt.size() at most 32), each the same to the last bit as deriv_eval's for
// that point, with the variables batch_take_variables took. Changes only
// room, f and df, so that threads with a room each may run it side by side.
// False (f and df partly written) when no equation is prepared or a
// division by 0 came up: the derivative pass then runs point by point.
bool batch_values(batch_room &room, const double *x, size_t n, const std::vector<int> &wrt, double *f, double *df);
