// The expression compiler: infix expression text to postfix expression pcode.
//
// Expression pcode, 32-bit words:
//
//   word 0   1            the expression marker
//   word 1   N            body length in words (pcode_body_length; a body holds at most 255)
//   2..N+1   body         items in postfix order:
//     1  len              header of a nested argument expression (skipped by eval)
//     2  lo hi            number: the 8 bytes of a double, low-order half first
//     3  index            numeric variable
//     4  index            string variable
//     5  text...          string constant: characters, a zero byte, zero padding to a word
//     11..23              numeric binary operator, 10 + operator number
//     31..43              string binary operator, 30 + operator number
//     61..199             prefix operator or built-in function (fn.h)
//     200 + n             call of user subroutine n
//
//   A statement may hold the constant form instead: 8 value (a 32-bit integer).
//
// 1+2*3 is 1 11 | 2 n1 | 2 n2 | 2 n3 | 13 | 11. A function argument is a whole
// expression of its own copied into the body just before the function code:
// SIN(X) is 1 5 | 1 2 3 x | 85 (kzat codes). Operator priorities: comparisons,
// .AND. and .OR. 1, + - 2, * / 3, ^ 4, prefix + - ABS 10, plus 100 per open
// bracket; equal priorities associate to the left.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

constexpr int32_t pcode_expression = 1; // marker word of an expression
constexpr int32_t pcode_constant = 8;   // marker word of the constant form
constexpr int pcode_body_max = 255;     // the longest body polish writes
constexpr int32_t pcode_length_mask = 0xFFFF; // the bits of word 1 that hold the body length
// Body length of an expression whose word 1 is w: every reader of word 1 reads it so.
constexpr int pcode_body_length(int32_t w) { return w & pcode_length_mask; }
constexpr int item_argument = 1;        // nested argument header: 1 len
constexpr int item_number = 2, item_variable = 3, item_string_variable = 4, item_string = 5;
constexpr int code_user_sub = 200;      // 200 + subroutine number

// Binary operator numbers, in the order of the compiler's operator table;
// op_ne has no text of its own ("<>" is read as it).
enum OperatorNumber : int {
  op_add = 1, op_sub, op_mul, op_div, op_pow, op_eq, op_lt, op_le, op_gt, op_ge, op_ne, op_and, op_or,
};
constexpr int op_count = op_or;        // operator numbers run 1 .. op_count
constexpr int code_numeric_op = 10;    // numeric operator code: 10 + operator number
constexpr int code_string_op = 30;     // string operator code: 30 + operator number
constexpr int code_builtin = 61;       // first prefix operator or built-in function code
constexpr bool is_numeric_op(int code) { return code > code_numeric_op && code <= code_numeric_op + op_count; }
constexpr bool is_string_op(int code) { return code > code_string_op && code <= code_string_op + op_count; }
// The operator number of a numeric or string operator code.
constexpr int op_number(int code) { return is_numeric_op(code) ? code - code_numeric_op : code - code_string_op; }

// Compiles expr and writes it at word plen of pcode (kzat; eqmatch and surfgen
// start at word 0); pcode is cut to plen first and grows as needed. rtype: in,
// the expected type (0 any, 1 number, 2 string); out, the compiled type. After
// a failure plen and pcode are as on entry and rtype is 0.
void polish(const char *expr, std::vector<int32_t> &pcode, int &plen, int &rtype);
// Failures (and "Too many right brackets") counted in surfgen since the last reset.
int polish_errors();
void polish_reset_errors();
// Readable listing of the expression or constant item at cp, one item per
// field: "EXPR 11: NUM 1 NUM 2 NUM 3 OP * OP +", "EXPR 5: ARG 2: VAR 0 FN SIN",
// "CONST 7". Never reads outside pcode[0 .. plen - 1].
std::string polish_listing(const int32_t *pcode, int plen, int cp);
// The number item's two words for value, and back.
void polish_split(double value, int32_t &lo, int32_t &hi);
inline double polish_join(int32_t lo, int32_t hi) {
  int32_t w[2] = {lo, hi};
  double v;
  std::memcpy(&v, w, sizeof v);
  return v;
}
// The text packed from word cp on (stopping at end); cp moves to its last word.
std::string polish_unpack(const int32_t *pcode, int end, int &cp);
// Words a string constant item of text occupies after its code word.
int polish_string_words(const char *text);
