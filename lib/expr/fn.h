// The built-in function tables: names, pcode codes, result and parameter types
// for the compiler, and the operation each code stands for in the evaluator.
//
// Codes 61, 62 and 63 ("+", "-", ABS) are prefix operators; higher codes are
// functions. kzat's table numbers its codes 60 + position; eqmatch and surfgen
// store theirs directly, so one operation can have different codes per
// program. Entry 0 of every table has an empty name and code 0: "not a built-in".
#pragma once
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

// What a built-in does; the evaluator dispatches on this, not on the code.
enum class FnOp : uint8_t {
  none,        // entry 0 / not handled: reported as unrecognised
  keep,        // no computation of its own: the argument stays as the result
  plus, negate, abs, atn, chr, cos, cvtcolor, cvtfont, cvtgrey, cvtint, cvtmarker,
  date, device, exp, fix, left, len, log, log10, num, num1, pos, right, seg, sin, sqr, sqrt,
  tan, tdepth, theight, time, twidth, xend, xgraph, xpos, yend, ygraph, ypos,
  drop_top,    // removes the top entry: the first of two arguments is the result
  pow,
  trunc, sgn, lnot, val, rnd, rndn, datenum, format, pagewidth, pageheight, width, height,
  xmin, xmax, ymin, ymax,
  rgb, rgb255, rgba, // colour values from components (kzat's make_color)
};

// What each numeric built-in of one argument computes, with its slope. The
// evaluator, the derivative pass and eqmatch's block evaluators all take it
// from here, so their values agree to the last bit. At a kink (ABS at 0) or a
// step (FIX) the slope is the one-sided value from the right.
struct FnMath {
  FnOp op;
  double (*value)(double x);
  double (*slope)(double x, double fx); // d value / dx at x, fx = value(x)
};
inline constexpr FnMath fn_math_table[] = {
    {FnOp::plus,   [](double x) { return x; },              [](double, double) { return 1.0; }},
    {FnOp::keep,   [](double x) { return x; },              [](double, double) { return 1.0; }},
    {FnOp::negate, [](double x) { return -x; },             [](double, double) { return -1.0; }},
    {FnOp::abs,    [](double x) { return std::fabs(x); },   [](double x, double) { return x < 0 ? -1.0 : 1.0; }},
    {FnOp::atn,    [](double x) { return std::atan(x); },   [](double x, double) { return 1 / (1 + x * x); }},
    {FnOp::cos,    [](double x) { return std::cos(x); },    [](double x, double) { return -std::sin(x); }},
    {FnOp::sin,    [](double x) { return std::sin(x); },    [](double x, double) { return std::cos(x); }},
    {FnOp::tan,    [](double x) { return std::tan(x); },    [](double, double fx) { return 1 + fx * fx; }},
    {FnOp::exp,    [](double x) { return std::exp(x); },    [](double, double fx) { return fx; }},
    {FnOp::log,    [](double x) { return std::log(x); },    [](double x, double) { return 1 / x; }},
    {FnOp::log10,  [](double x) { return std::log10(x); },  [](double x, double) { return 1 / (x * 2.302585092994045684); }},
    {FnOp::sqrt,   [](double x) { return std::sqrt(x); },   [](double, double fx) { return 0.5 / fx; }},
    {FnOp::sqr,    [](double x) { return std::pow(x, 2.0); }, [](double x, double) { return 2 * x; }},
    {FnOp::fix,    [](double x) { return std::floor(x); },  [](double, double) { return 0.0; }},
    {FnOp::trunc,  [](double x) { return std::trunc(x); },  [](double, double) { return 0.0; }},
    {FnOp::sgn,    [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }, [](double, double) { return 0.0; }},
    {FnOp::lnot,   [](double x) { return x == 0 ? 1.0 : 0.0; }, [](double, double) { return 0.0; }},
};
// The rule of op, null when op is no numeric function of one argument.
constexpr const FnMath *fn_math(FnOp op) {
  for (const FnMath &m : fn_math_table)
    if (m.op == op) return &m;
  return nullptr;
}

struct FnEntry {
  const char *name; // upper case, the table sorted by byte order
  int16_t code;     // the pcode code
  int16_t result;   // result type: 1 number, 2 string
  int16_t nargs;    // largest argument count
  int16_t ptype[6]; // type of each parameter: 1 number, 2 string, 0 anything
  FnOp op;          // the evaluator's operation
};

// Built-ins whose last arguments may be left out: the fewest a call must
// give. The compiler writes 0 for each argument left out, so the evaluator
// always finds nargs of them (DATE(2024,1,31) is DATE(2024,1,31,0,0,0)).
struct FnOptional {
  FnOp op;
  int16_t fewest;
};
inline constexpr FnOptional fn_optional_table[] = {
    {FnOp::datenum, 3},
};
// The fewest arguments of op, -1 when every argument must be given.
constexpr int fn_fewest_args(FnOp op) {
  for (const FnOptional &o : fn_optional_table)
    if (o.op == op) return o.fewest;
  return -1;
}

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
