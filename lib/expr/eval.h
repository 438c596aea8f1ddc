// The expression evaluator: runs expression pcode (polish.h) on a value stack.
//
// The stack is shared by nested evaluations: a user subroutine called inside an
// expression runs statements whose expressions evaluate on top of the same
// stack. It holds 59 entries; an expression that would push more is abandoned
// with a message and yields 0. A result cell is 8 bytes: a double, or for the
// CVT conversions and the constant form a 32-bit integer in its first four
// bytes (read it with eval_cell_word). Result types: 1 number, 2 string.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/expr/polish.h"

// What each numeric binary operator computes, by operator number (polish.h),
// with its two partial derivatives. The evaluator, the derivative pass and
// eqmatch's block evaluators all take their arithmetic from this one table, so
// their values agree to the last bit. A division by exactly 0 is left to each
// caller (the evaluator reports it and keeps a).
struct EvalBinary {
  double (*value)(double a, double b);
  // d(a op b)/da and d(a op b)/db at a, b, where r = a op b.
  void (*slopes)(double a, double b, double r, double &da, double &db);
};
inline constexpr EvalBinary eval_binary_table[] = {
    // 0: no operator; the left operand stays.
    {[](double a, double) { return a; }, [](double, double, double, double &da, double &db) { da = 1, db = 0; }},
    {[](double a, double b) { return a + b; }, [](double, double, double, double &da, double &db) { da = 1, db = 1; }},
    {[](double a, double b) { return a - b; }, [](double, double, double, double &da, double &db) { da = 1, db = -1; }},
    {[](double a, double b) { return a * b; }, [](double a, double b, double, double &da, double &db) { da = b, db = a; }},
    {[](double a, double b) { return a / b; }, [](double, double b, double r, double &da, double &db) { da = 1 / b, db = -r / b; }},
    {[](double a, double b) { return std::pow(a, b); },
     [](double a, double b, double r, double &da, double &db) {
       da = b * std::pow(a, b - 1);
       db = r == 0 ? 0.0 : r * std::log(a); // 0^b stays 0 as b moves (b > 0)
     }},
    // The comparisons and the logical operators are steps: flat on either side.
    {[](double a, double b) -> double { return a == b; }, [](double, double, double, double &da, double &db) { da = 0, db = 0; }},
    {[](double a, double b) -> double { return a < b; }, [](double, double, double, double &da, double &db) { da = 0, db = 0; }},
    {[](double a, double b) -> double { return a <= b; }, [](double, double, double, double &da, double &db) { da = 0, db = 0; }},
    {[](double a, double b) -> double { return a > b; }, [](double, double, double, double &da, double &db) { da = 0, db = 0; }},
    {[](double a, double b) -> double { return a >= b; }, [](double, double, double, double &da, double &db) { da = 0, db = 0; }},
    {[](double a, double b) -> double { return a != b; }, [](double, double, double, double &da, double &db) { da = 0, db = 0; }},
    {[](double a, double b) -> double { return a != 0 && b != 0; }, [](double, double, double, double &da, double &db) { da = 0, db = 0; }},
    {[](double a, double b) -> double { return a != 0 || b != 0; }, [](double, double, double, double &da, double &db) { da = 0, db = 0; }},
};
static_assert(std::size(eval_binary_table) == op_count + 1);
// The rule of numeric operator code (11 .. 23); entry 0 for any other code.
constexpr const EvalBinary &eval_binary(int code) {
  return eval_binary_table[is_numeric_op(code) ? op_number(code) : 0];
}

constexpr int eval_stack_max = 59; // value stack entries in use at most

// Evaluates the expression or constant item at word cp of pcode[0 .. plen-1]:
// oval the result cell, ostr the string result ("" unless otyp is 2), otyp the
// type. cp moves past the item. A constant item sets oval only. Whatever the
// expression pushed is gone afterwards: its result is its top entry.
void eval(const int32_t *pcode, int plen, int &cp, double &oval, std::string &ostr, int &otyp);
void eval(const std::vector<int32_t> &pcode, int &cp, double &oval, std::string &ostr, int &otyp);
// eval's result cell alone, for callers that want a number: no text is made.
double eval_num(const int32_t *pcode, int plen, int &cp);
// Moves cp past the expression there when it is one number and evaluating it
// would show nothing (no tracing); false, cp unchanged, when it must be evaluated.
bool eval_skip_number(const int32_t *pcode, int plen, int &cp);
// Whether the expression at cp is one number, whatever evaluating it would
// show; v is the number.
bool eval_is_number(const int32_t *pcode, int plen, int cp, double &v);
// Whether a lone number evaluates to itself and shows nothing now (no
// tracing, room on the stack): a caller that kept the number may use it.
bool eval_numbers_quiet();
// The numeric value of the expression at word 0 (eqmatch and surfgen).
double eval_number(const std::vector<int32_t> &pcode);
// The 32-bit integer carried in a result cell, and the cell carrying one.
int32_t eval_cell_word(double cell);
double eval_word_cell(int32_t word);
// Text of the string constant whose characters start at word cp; cp moves to
// the last word it occupies. Stops at plen.
std::string eval_str(const int32_t *pcode, int plen, int &cp);
// Prints the items of the expression at cp (trace output).
void debug_polish(const int32_t *pcode, int plen, int cp);
// surfgen: X and Y (eqmatch: C and R), found or created on first use; DC and DR.
void eval_setxy(double x, double y);
void eval_setxyd(double dc, double dr);
// Entries in use on the value stack (0 between evaluations).
int eval_depth();
