// The expression evaluator: runs expression pcode (polish.h) on a value stack.
//
// The stack is shared by nested evaluations: a user subroutine called inside an
// expression runs statements whose expressions evaluate on top of the same
// stack. It holds 59 entries; an expression that would push more is abandoned
// with a message and yields 0. A result cell is 8 bytes: a double, or for the
// CVT conversions and the constant form a 32-bit integer in its first four
// bytes (read it with eval_cell_word). Result types: 1 number, 2 string.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int eval_stack_max = 59; // value stack entries in use at most

// Evaluates the expression or constant item at word cp of pcode[0 .. plen-1]:
// oval the result cell, ostr the string result ("" unless otyp is 2), otyp the
// type. cp moves past the item. A constant item sets oval only. Whatever the
// expression pushed is gone afterwards: its result is its top entry.
void eval(const int32_t *pcode, int plen, int &cp, double &oval, std::string &ostr, int &otyp);
void eval(const std::vector<int32_t> &pcode, int &cp, double &oval, std::string &ostr, int &otyp);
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
