// The built-in function tables: names, pcode codes, result and parameter types
// for the compiler, and the operation each code stands for in the evaluator.
//
// Codes 61, 62 and 63 ("+", "-", ABS) are prefix operators; higher codes are
// functions. kzat's table numbers its codes 60 + position; eqmatch and surfgen
// store theirs directly, so one operation can have different codes per
// program. Entry 0 of every table has an empty name and code 0: "not a built-in".
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// What a built-in does; the evaluator dispatches on this, not on the code.
enum class FnOp : uint8_t {
  none,        // entry 0 / not handled: reported as unrecognised
  keep,        // no computation of its own: the argument stays as the result
  plus, negate, abs, atn, chr, cos, cvtcolor, cvtfont, cvtgrey, cvtint, cvtmarker, cvtrgb,
  date, device, exp, fix, left, len, log, log10, num, num1, pos, right, seg, sin, sqr, sqrt,
  tan, tdepth, theight, time, twidth, xend, xgraph, xpos, yend, ygraph, ypos,
  drop_top,    // removes the top entry: the first of two arguments is the result
  pow,
};

struct FnEntry {
  const char *name; // upper case, the table sorted by byte order
  int16_t code;     // the pcode code
  int16_t result;   // result type: 1 number, 2 string
  int16_t nargs;    // largest argument count
  int16_t ptype[5]; // type of each parameter: 1 number, 2 string, 0 anything
  FnOp op;          // the evaluator's operation
};

struct FnTable {
  const FnEntry *entries; // entry 0 first
  int count;              // entries including entry 0
};

const FnTable &fn_kzat();
const FnTable &fn_eqmatch();
const FnTable &fn_surfgen();

// Selects the table that find_un and fn_by_code read (general_install calls it).
void fn_select(const FnTable &table);
// The entry named word in the selected table (binary search), entry 0 when absent.
const FnEntry &find_un(const char *word);
// The entry with that code in the selected table, null when none has it.
const FnEntry *fn_by_code(int code);

// DATE$ and TIME$ texts of a clock value in local time: "Mon Dec 21 2026" and "14:05:09 ".
std::string fn_date_text(std::time_t t);
std::string fn_time_text(std::time_t t);
