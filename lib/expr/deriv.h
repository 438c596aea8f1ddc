// The derivative pass: runs a numeric expression (polish.h) on dual numbers,
// so that one pass over its postfix items gives both its value and its
// derivatives with respect to chosen numeric variables (forward-mode
// automatic differentiation). The arithmetic is the evaluator's own (the
// tables in eval.h and fn.h), so the value is the evaluator's to the last bit;
// a division by exactly 0 and eqmatch's unhandled INT give the evaluator's
// messages and results. At a kink (ABS at 0) or a step (FIX, comparisons) the
// derivative is the one-sided value from the right; a term whose operand does
// not depend on a variable adds nothing for it, even where its slope is not
// finite (x^2 at x < 0 has no d/d(exponent) to spoil the sum).
//
// Strings, user subroutine calls and functions of text have no derivative
// here: deriv_accepts refuses such an expression, deriv_eval does nothing.
#pragma once
#include <cstdint>
#include <vector>

// True when the expression at word 0 of pcode is numeric arithmetic that
// deriv_eval can run.
bool deriv_accepts(const std::vector<int32_t> &pcode);

// Value of the expression at word 0 of pcode with every variable as it
// stands, and grad[j] = d value / d variable wrt[j] (grad is resized to
// wrt.size()). False, with nothing set, when deriv_accepts refuses it.
bool deriv_eval(const std::vector<int32_t> &pcode, const std::vector<int> &wrt, double &value,
                std::vector<double> &grad);
