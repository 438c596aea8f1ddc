/*
 * Runs expression pcode, a postfix list of items, on one value stack that all evaluations share.
 * The eval functions first try a shortcut for a lone number or variable; anything else goes to
 * eval_items, which checks the header, feeds the body item by item to a Run and copies the top
 * entry out as the result. Operands push entries, operators and built-ins replace them, and the
 * last item to set the result type decides whether the number or the text counts. After a
 * well-formed expression cp stands behind it and the stack is no higher than before, which lets
 * evaluations follow one another or nest.
 */
#include "lib/expr/eval.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "lib/expr/caltime.h"
#include "lib/expr/fn.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/rng.h"
#include "lib/expr/sub.h"
#include "lib/expr/var.h"

namespace {

// A longer body gives a message but is still run.
constexpr int suspicious_length = 1000;

// A number and a text are held for each entry; the result type tells which of the two is meant,
// since a text result may leave an old number in its cell.
struct EvalState {
  // Entry i lives at element i + 1: element 0 is a scratch entry "below the
  // bottom" that a malformed expression may pop into, so no access leaves the arrays.
  double stk[eval_stack_max + 2] = {};      // number cells
  std::string stk_str[eval_stack_max + 2];  // string values, parallel
  int nstk = 0;                              // top entry; 0: empty
};
EvalState es;

// Maps an entry number to an element from 0 to eval_stack_max + 1: entry -3 lands on the scratch
// element 0, entry eval_stack_max on the last one.
int clamp_index(int i) { return std::clamp(i, -1, eval_stack_max) + 1; }
double &num(int i) { return es.stk[clamp_index(i)]; }
std::string &str(int i) { return es.stk_str[clamp_index(i)]; }

// Stops at -1, one below empty, so that popping too much ends on the scratch entry and eval_items
// can still notice it.
void pop(int n = 1) { es.nstk = std::max(es.nstk - n, -1); }

// A double as a position or a count: truncated towards zero, NaN as 0, clamped to 32 bits.
int32_t to_int(double x) {
  if (std::isnan(x)) return 0;
  // The limits are tested before the cast, because casting a double that does not fit the integer
  // is undefined.
  if (x >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (x <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// Changes the letters a to z only, whatever the locale; bytes of UTF-8 characters pass through.
std::string upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string format_number(const char *fmt, double v) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, v);
  return text;
}

// VAL: the decimal number at the start of s (blanks before it skipped); 0,
// said, when s starts with none.
double number_at_start(const std::string &s) {
  size_t k = s.find_first_not_of(" \t");
  // With nothing but blanks p points at the terminating zero, so reading *p stays within the text
  // and the test below finds no number.
  const char *p = s.c_str() + (k == std::string::npos ? s.size() : k);
  const char *end = s.c_str() + s.size();
  // std::from_chars takes a minus sign but no plus, so a plus is stepped over by hand.
  bool plus = *p == '+';
  double v = 0;
  auto [ptr, ec] = std::from_chars(p + (plus ? 1 : 0), end, v);
  // The character after the sign must be a digit or a point. This turns away "inf" and "nan",
  // which from_chars would accept, and "+-5", where the skipped plus would leave a readable -5.
  char first = plus ? p[1] : *p == '-' ? p[1] : *p;
  if (ptr == p + (plus ? 1 : 0) || !(std::isdigit(static_cast<unsigned char>(first)) || first == '.')) {
    general_msg("No number at the start of {%s}, VAL gives 0 \n", s.c_str());
    return 0;
  }
  // from_chars leaves v untouched when the number does not fit; strtod gives infinity for 1e999
  // and 0 or a tiny number for 1e-999.
  if (ec == std::errc::result_out_of_range) return std::strtod(p, nullptr);
  return v;
}

// One evaluation of one expression body.
class Run {
public:
  // The variant and the debugging bit are read once here and hold for the whole body.
  Run(const int32_t *pcode, int end, int &otyp)
      : p(pcode), end_(end), otyp_(otyp), variant(general_variant()), trace(general_debug(debug_eval)) {}
  bool abandoned = false; // the value stack was full or an item was cut off

  // Runs the item at i and moves i over the item's operand words, leaving it on the last of them;
  // the caller's loop then steps to the next item.
  void item(int &i);

private:
  const int32_t *p;     // the pcode buffer
  int end_;             // the word after the body (or the buffer end)
  int &otyp_;           // the result type being set by the items
  const ExprVariant &variant; // the program variant in force
  bool trace;           // the evaluator's debugging bit is set

  // On a full stack nothing is added and abandoned is set, which ends the loop in eval_items and
  // makes the result 0.
  bool push() {
    if (es.nstk >= eval_stack_max) {
      general_msg("Value stack full in EVAL (more than %d entries) \n", eval_stack_max);
      abandoned = true;
      return false;
    }
    es.nstk++;
    return true;
  }
  void push_number(double v) {
    // After a failed push nstk still names the old top entry, so writing here would overwrite a
    // value in use.
    if (!push()) return;
    num(es.nstk) = v;
    str(es.nstk).clear();
  }
  void push_string(const std::string &s) {
    if (!push()) return;
    num(es.nstk) = 0;
    str(es.nstk) = s;
  }
  // True when the words operand words after position i lie inside the body. A number item at 4
  // needs words 5 and 6, so it passes with end_ 7 and is refused with end_ 6.
  bool need(int i, int words) {
    if (i + words < end_) return true;
    general_msg("PCODE, item at position=%d runs past the end of the expression \n", i);
    abandoned = true;
    return false;
  }
  void binary(int code);
  void builtin(const FnEntry &fn, int position);
};

// The left operand lies under the right one; the result takes the left one's entry and the right
// one is popped.
void Run::binary(int code) {
  int a = es.nstk - 1, b = es.nstk;
  double x = num(a), y = num(b);
  double r = x;
  // Dividing by 0 is reported and leaves the dividend as the result: 5/0 gives 5.
  if (code == code_numeric_op + op_div && y == 0) general_msg("Divide by zero %g %g \n", x, y);
  else r = eval_binary(code).value(x, y);
  num(a) = r;
  str(a).clear();
  pop();
}

void Run::builtin(const FnEntry &fn, int position) {
  const ExprHooks &h = variant.hooks;
  int t = es.nstk;
  // x is bound to the entry that is on top at the start and does not follow later changes of t, so
  // it stays the last argument even after a pop.
  double &x = num(t);
  // Writes to entry t as it stands at the call: functions of several arguments must lower t along
  // with the pop, or the result would land above the top. Setting the type matters too, as for a
  // length, where the argument had made it a string.
  auto number = [&](double v) {
    num(t) = v;
    str(t).clear();
    otyp_ = 1;
  };
  // Takes the entry as a parameter instead, so the callers that pop pass the lowered number and
  // leave t alone.
  auto text = [&](int slot, const std::string &s) {
    str(slot) = s;
    otyp_ = 2;
  };
  switch (fn.op) {
  case FnOp::none:
    general_msg("Unrecognezed pcode exp prim %d at position=%d \n", fn.code, position);
    break;
  case FnOp::keep: break; // the argument's entry stays as the result
  case FnOp::plus: break;
  case FnOp::negate:
  case FnOp::abs: x = fn_math(fn.op)->value(x); break; // the prefix operators change the cell only
  case FnOp::atn:
  case FnOp::cos:
  case FnOp::sin:
  case FnOp::tan:
  case FnOp::exp:
  case FnOp::log:
  case FnOp::log10:
  case FnOp::sqrt:
  case FnOp::sqr:
  case FnOp::fix: number(fn_math(fn.op)->value(x)); break;
  // Just the low byte of the code counts: 321 gives A, as 65 does.
  case FnOp::chr: {
    // "%c" of a zero code writes the text end: the result is empty.
    char c = static_cast<char>(to_int(x) & 0xFF);
    text(t, c ? std::string(1, c) : std::string());
    break;
  }
  case FnOp::cvtcolor:
  case FnOp::cvtfont:
  case FnOp::cvtmarker: {
    str(t) = upper(str(t));
    // The name is looked up in capitals through the program's hook; a program that sets no such
    // hook gets 0.
    int32_t (*lookup)(const char *) =
        fn.op == FnOp::cvtcolor ? h.color_by_name : fn.op == FnOp::cvtfont ? h.font_number : h.marker_by_name;
    int32_t v = lookup ? lookup(str(t).c_str()) : 0;
    number(eval_word_cell(v));
    break;
  }
  case FnOp::cvtgrey: {
    // A colour value (RGB(), a colour held in a variable) stays itself: its
    // cell is the 32-bit word with nothing above it, which no grey level has.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // A cell of all zero bits is the grey level 0, not a colour, and goes on to be converted.
    if (bits != 0 && bits >> 32 == 0) break;
    // The grey value is repeated for the three colour bytes: 0.5 gives floor(127.5) = 127 = 0x7F
    // and so the word 0x017F7F7F.
    auto v = static_cast<uint32_t>(to_int(std::floor(x * 255.0)) & 0xFF);
    x = eval_word_cell(static_cast<int32_t>(0x01000000u | v << 16 | v << 8 | v));
    break;
  }
  // Rounds down rather than towards zero, so -1.5 becomes -2, and stores the integer as a word,
  // not as a double value.
  case FnOp::cvtint: x = eval_word_cell(to_int(std::floor(x))); break;
  case FnOp::rgb:
  case FnOp::rgb255:
  case FnOp::rgba: {
    int n = fn.op == FnOp::rgba ? 4 : 3;
    double scale = fn.op == FnOp::rgb255 ? 255 : 1;
    // The fourth component stays 1 for the forms with three arguments.
    double c[4] = {0, 0, 0, 1};
    bool outside = false;
    for (int i = 0; i < n; i++) {
      // The first component lies deepest: with n = 3 the loop reads entries t - 2, t - 1 and t.
      // The fourth is never divided by the scale.
      double v = num(t - n + 1 + i) / (i < 3 ? scale : 1);
      if (!(v >= 0 && v <= 1)) outside = true; // NaN too
      // A negative component or NaN becomes 0 and one above 1 becomes 1, so make_color gets values
      // from 0 to 1.
      c[i] = v >= 0 ? std::min(v, 1.0) : 0;
    }
    if (outside)
      general_msg("%s: a component outside 0 to %g, taken as the nearest \n", fn.name, scale);
    pop(n - 1);
    t -= n - 1;
    number(eval_word_cell(h.make_color ? h.make_color(c) : 0));
    break;
  }
  // This and the next two functions read no entry but push a new one, so here push can find the
  // stack full.
  case FnOp::date:
    push_string(fn_date_text(std::time(nullptr)));
    otyp_ = 2;
    break;
  case FnOp::time:
    push_string(fn_time_text(std::time(nullptr)));
    otyp_ = 2;
    break;
  case FnOp::device:
    push_string(h.device_type ? h.device_type() : std::string());
    otyp_ = 2;
    break;
  case FnOp::left: {
    const std::string &s = str(t - 1);
    // The count is held to 0 up to the length in bytes: 5 bytes of "abc" give "abc", and -1 gives
    // an empty text.
    size_t n = static_cast<size_t>(std::clamp<int32_t>(to_int(x), 0, static_cast<int32_t>(s.size())));
    std::string r = s.substr(0, n);
    pop();
    text(t - 1, r);
    break;
  }
  case FnOp::right: {
    const std::string &s = str(t - 1);
    // The number is the position, counted from 1, where the result starts, not a count of
    // characters: "abcdef" with 3 gives "cdef".
    int32_t n = std::max<int32_t>(to_int(x), 1);
    // substr throws when the start lies beyond the end of the text, so that case gives an empty
    // text instead.
    std::string r = static_cast<size_t>(n - 1) <= s.size() ? s.substr(static_cast<size_t>(n - 1)) : std::string();
    pop();
    text(t - 1, r);
    break;
  }
  case FnOp::seg: {
    const std::string &s = str(t - 2);
    // Both positions count from 1 and are included: "abcdef" with 2 and 4 gives "bcd". As b is at
    // most the length, a start beyond the end makes b < a and gives an empty text, without
    // reaching substr.
    int32_t a = std::max<int32_t>(to_int(num(t - 1)), 1);
    int32_t b = std::min<int32_t>(to_int(x), static_cast<int32_t>(s.size()));
    std::string r = b >= a ? s.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a + 1)) : std::string();
    pop(2);
    text(t - 2, r);
    break;
  }
  case FnOp::pos: {
    const std::string &s = str(t - 2), &what = str(t - 1);
    int32_t k = std::max<int32_t>(to_int(x), 1);
    // The search starts at position k and the answer counts from 1: "an" in "banana" from 3 is
    // found at index 3, so the result is 4. 0 means not found, or a start beyond the text.
    size_t at = static_cast<size_t>(k - 1) <= s.size() ? s.find(what, static_cast<size_t>(k - 1)) : std::string::npos;
    pop(2);
    t -= 2;
    number(at == std::string::npos ? 0.0 : static_cast<double>(at + 1));
    break;
  }
  case FnOp::len: number(static_cast<double>(str(t).size())); break;
  case FnOp::num: text(t, format_number("%g ", x)); break;
  case FnOp::num1: text(t, format_number("%g", x)); break;
  case FnOp::tdepth:
  case FnOp::theight:
  case FnOp::twidth: {
    double x1 = 0, x2 = 0, y2 = 0, y1 = 0;
    if (h.text_measure) h.text_measure(str(t).c_str(), x1, x2, y2, y1);
    number(fn.op == FnOp::tdepth ? y1 : fn.op == FnOp::theight ? y2 : x2 - x1);
    break;
  }
  case FnOp::xend:
  case FnOp::yend:
  case FnOp::xpos:
  case FnOp::ypos: {
    // Without the hook the point stays at 0, 0 and that is pushed.
    double px = 0, py = 0;
    bool end = fn.op == FnOp::xend || fn.op == FnOp::yend;
    if (end && h.text_end) h.text_end(px, py);
    if (!end && h.current_point) h.current_point(px, py);
    push_number(fn.op == FnOp::xend || fn.op == FnOp::xpos ? px : py);
    otyp_ = 1;
    break;
  }
  // Without a mapping hook the coordinate is returned as it came.
  case FnOp::xgraph: number(h.map_x ? h.map_x(x) : x); break;
  case FnOp::ygraph: number(h.map_y ? h.map_y(x) : x); break;
  // The entry underneath becomes the result, and the result type stays as the last item set it.
  case FnOp::drop_top: pop(); break;
  case FnOp::pow: {
    double r = std::pow(num(t - 1), x);
    pop();
    t -= 1;
    number(r);
    break;
  }
  case FnOp::trunc:
  case FnOp::sgn:
  case FnOp::lnot: number(fn_math(fn.op)->value(x)); break;
  case FnOp::val: number(number_at_start(str(t))); break;
  case FnOp::rnd:
    // NaN fails this test as well, so it takes the branch with the message and the result 0.
    if (x > 0) number(x * rng_uniform());
    else {
      general_msg("RND needs a number above 0, got %g \n", x);
      number(0);
    }
    break;
  case FnOp::rndn: {
    // The entry below is the centre and the top one the factor on the random number.
    double r = num(t - 1) + x * rng_normal();
    pop();
    t -= 1;
    number(r);
    break;
  }
  case FnOp::datenum: {
    // The six arguments lie in the order they are passed on, the year deepest at t - 5 and the
    // seconds on top; one entry is left for the result.
    double r = caltime_from_civil(num(t - 5), num(t - 4), num(t - 3), num(t - 2), num(t - 1), x);
    pop(5);
    t -= 5;
    number(r);
    break;
  }
  case FnOp::format: {
    // The time lies below and the format on top, so the result replaces the time.
    std::string r = caltime_format(num(t - 1), str(t));
    pop();
    text(t - 1, r);
    break;
  }
  case FnOp::pagewidth:
  case FnOp::pageheight:
  case FnOp::width:
  case FnOp::height: {
    double w = 0, hh = 0;
    bool page = fn.op == FnOp::pagewidth || fn.op == FnOp::pageheight;
    if (page && h.page_size) h.page_size(w, hh);
    if (!page && h.graph_box) h.graph_box(w, hh);
    push_number(fn.op == FnOp::pagewidth || fn.op == FnOp::width ? w : hh);
    otyp_ = 1;
    break;
  }
  case FnOp::xmin:
  case FnOp::xmax:
  case FnOp::ymin:
  case FnOp::ymax: {
    double r[4] = {};
    if (h.graph_range) h.graph_range(r[0], r[1], r[2], r[3]);
    // The index is the distance from xmin, so xmin, xmax, ymin and ymax must stay next to each
    // other in FnOp, in the order in which graph_range fills r.
    push_number(r[static_cast<int>(fn.op) - static_cast<int>(FnOp::xmin)]);
    otyp_ = 1;
    break;
  }
  }
}

void Run::item(int &i) {
  int c = p[i];
  if (trace && variant.program == ExprProgram::kzat) general_msg(" c=%d ", c);
  switch (c) {
  // Leaves the stack alone; its one operand word is stepped over.
  case item_argument:
    i += 1;
    return;
  case item_number:
    if (!need(i, 2)) return;
    otyp_ = 1;
    // The two words are the halves of the number's eight bytes.
    push_number(polish_join(p[i + 1], p[i + 2]));
    if (trace) general_msg("Got float %f %d %f \n", num(es.nstk), es.nstk, num(es.nstk));
    i += 2;
    return;
  case item_variable:
    if (!need(i, 1)) return;
    otyp_ = 1;
    push_number(var_get(p[i + 1]));
    if (trace) general_msg("Got variable value %ld %f \n", static_cast<long>(p[i + 1]), num(es.nstk));
    i += 1;
    return;
  case item_string_variable: {
    if (!need(i, 1)) return;
    otyp_ = 2;
    std::string sbuf;
    var_getstr(p[i + 1], sbuf);
    push_string(sbuf);
    i += 1;
    return;
  }
  case item_string: {
    otyp_ = 2;
    int at = i + 1;
    // The body's end, not the buffer's, is passed as the limit for the packed text.
    push_string(eval_str(p, end_, at));
    i = at;
    return;
  }
  case code_string_op + op_add: {
    otyp_ = 2;
    // The joined text is built before the pop and then replaces the left operand: "ab" under "cd"
    // gives "abcd".
    std::string joined = str(es.nstk - 1) + str(es.nstk);
    pop();
    str(es.nstk) = joined;
    return;
  }
  case code_string_op + op_eq:
    // Comparing strings depends on the variant: where it is on, two equal texts give the number 1
    // and others 0; where it is off, both operands stay on the stack.
    if (variant.string_equal) {
      otyp_ = 1;
      bool same = str(es.nstk - 1) == str(es.nstk);
      pop();
      num(es.nstk) = same ? 1.0 : 0.0;
      str(es.nstk).clear();
    }
    return;
  default: break;
  }
  if (is_numeric_op(c)) {
    binary(c);
  } else if (is_string_op(c) && c != code_string_op + op_or) {
    // The other string operators leave both operands on the stack.
  } else if (c >= code_builtin && c < code_user_sub) {
    const FnEntry *fn = fn_by_code(c);
    if (fn) builtin(*fn, i);
    else general_msg("Unrecognezed pcode exp prim %d at position=%d \n", c, i);
  } else if (c > code_user_sub) {
    // The arrays are passed from element 1 on, so that index i is entry i for the subroutine too,
    // and nstk by address, so that the call can take its arguments off and leave a result. In a
    // variant without subroutines the item is passed over silently.
    if (variant.subroutines) sub_call(c - code_user_sub, SubStack{es.stk + 1, es.stk_str + 1, &es.nstk, eval_stack_max});
  } else {
    general_msg("Unrecognezed pcode exp prim %d at position=%d \n", c, i);
  }
}

} // namespace

// Takes back the word that eval_word_cell stored: the first four bytes of the cell, bit for bit.
int32_t eval_cell_word(double cell) {
  int32_t w;
  std::memcpy(&w, &cell, sizeof w);
  return w;
}

// The word fills the first four bytes and the rest are 0, which the grey conversion uses to tell a
// colour from a number. The bytes are copied, not converted, so the cell is no longer usable as
// the numeric value of the word.
double eval_word_cell(int32_t word) {
  unsigned char bytes[sizeof(double)] = {};
  std::memcpy(bytes, &word, sizeof word);
  double cell;
  std::memcpy(&cell, bytes, sizeof cell);
  return cell;
}

std::string eval_str(const int32_t *pcode, int plen, int &cp) { return polish_unpack(pcode, plen, cp); }

namespace {

// Every expression but the lone number or variable eval takes itself.
[[gnu::noinline]] void eval_items(const int32_t *pcode, int plen, int &cp, double &oval, std::string &ostr,
                                  int &otyp, bool trace) {
  // Here and at the other "Expecting expression" return, cp and the results stay as the caller had
  // them, so callers need starting values of their own.
  if (cp < 0 || cp >= plen) {
    general_msg("PCODE, Expecting expression, v=%ld cp=%d \n", 0L, cp + 1);
    return;
  }
  if (trace) {
    general_msg("%%EXP-START, Current point in eval %d %d \n", cp, plen);
    for (int k = 0; k < 10 && k < plen; k++) general_msg("%ld ", static_cast<long>(pcode[k]));
    general_msg("\n");
    debug_polish(pcode, plen, cp);
  }
  // A constant is two words, the marker and a 32-bit value, and does not touch the stack. The
  // result type and text are not set; if the second word is cut off, neither is oval, but cp still
  // moves by 2.
  if (pcode[cp] == pcode_constant) {
    if (cp + 1 < plen) oval = eval_word_cell(pcode[cp + 1]);
    if (trace && cp + 1 < plen) general_msg("Constant %ld \n", static_cast<long>(pcode[cp + 1]));
    cp += 2;
    return;
  }
  if (pcode[cp] != pcode_expression || cp + 1 >= plen) {
    general_msg("PCODE, Expecting expression, v=%ld cp=%d \n", static_cast<long>(pcode[cp]), cp + 1);
    return;
  }
  int n = pcode_body_length(pcode[cp + 1]);
  if (n > suspicious_length) general_msg("Expession is suspiciously long %d \n", n);
  if (trace) general_msg(" plen = %d ", n);
  // A length that reaches beyond the buffer is cut to plen for the run, though cp later moves by
  // the full stated length.
  int end = std::min(cp + 2 + n, plen);
  // The depth to return to. With entry 2, the body "3 4 +" goes up to 4 entries and back to 3; the
  // result is read from entry 3 and the depth set to 2 again.
  int entry = es.nstk;
  Run run(pcode, end, otyp);
  for (int i = cp + 2; i < end && !run.abandoned; i++) run.item(i);
  cp += n + 2;
  // Whatever the items had left is dropped, and the caller gets the number 0 with no text.
  if (run.abandoned) {
    es.nstk = entry;
    oval = 0;
    ostr.clear();
    otyp = 1;
    return;
  }
  if (trace)
    general_msg("RESULT ISa ==== %d [1] %f   [nstk] %f \n", es.nstk, num(1), num(es.nstk));
  // The cell is copied for a string result too; otyp tells the caller which value counts.
  oval = num(es.nstk);
  ostr = otyp == 2 ? str(es.nstk) : std::string();
  if (trace) {
    general_msg("RESULT ISb ==== %d [1] %f   [nstk] %f \n", es.nstk, num(1), num(es.nstk));
    general_msg("oval %g \n", oval);
    if (otyp == 2) general_msg("Evaluated string = {%s} \n", ostr.c_str());
  }
  int below = es.nstk - 1;
  // Negative when the body left nothing on an empty stack; the depth is then raised to 0 so that
  // the next evaluation starts from a proper empty stack.
  if (below < 0) {
    general_msg("Stack stuffed up in EVAL %d \n", below);
    below = 0;
  }
  // Entries an operation left beside the result (the string operators other
  // than "+", POS and CELL in eqmatch) go with it, so that repeated
  // evaluations cannot fill the stack.
  es.nstk = std::min(below, entry);
}

} // namespace

namespace {

// The body length of the expression at cp, -1 when no expression lies there
// whole.
inline int expression_at(const int32_t *pcode, int plen, int cp) {
  if (cp < 0 || cp + 1 >= plen || pcode[cp] != pcode_expression) return -1;
  int n = pcode_body_length(pcode[cp + 1]);
  // A body cut off by the end of the buffer counts as none here, so the shortcuts leave it to
  // eval_items.
  return cp + 2 + n <= plen ? n : -1;
}

// The one test of a lone number: the expression at cp, of body length n
// (expression_at), is a single number item; v is the number's own eight bytes.
inline bool lone_number(const int32_t *pcode, int cp, int n, double &v) {
  // The item code and the two halves of the number make 3 words. The -1 that expression_at gives
  // for no expression fails here too, so callers may pass it on unchecked, and the words are read
  // after this test.
  if (n != 3 || pcode[cp + 2] != item_number) return false;
  v = polish_join(pcode[cp + 3], pcode[cp + 4]);
  return true;
}

// Most arguments are one number or one variable: their value without the
// stack machinery, and just as the items would give it (the number itself,
// the variable's value). n is the body length; false for anything else.
inline bool simple_value(const int32_t *pcode, int plen, int cp, int &n, double &oval) {
  n = expression_at(pcode, plen, cp);
  // With a full stack the shortcut is refused, so that the long way gives its message instead of a
  // value.
  if (n < 0 || es.nstk >= eval_stack_max) return false;
  if (lone_number(pcode, cp, n, oval)) return true;
  // A variable is 2 words, the item code and the variable's number.
  if (n != 2 || pcode[cp + 2] != item_variable) return false;
  oval = var_get(pcode[cp + 3]);
  return true;
}

} // namespace

void eval(const int32_t *pcode, int plen, int &cp, double &oval, std::string &ostr, int &otyp) {
  bool trace = general_debug(debug_eval);
  int n = 0;
  // While tracing, the shortcut is left out, because the items themselves print the trace.
  if (!trace && simple_value(pcode, plen, cp, n, oval)) {
    ostr.clear();
    otyp = 1;
    cp += n + 2;
    return;
  }
  eval_items(pcode, plen, cp, oval, ostr, otyp, trace);
}

namespace {

[[gnu::noinline]] double num_items(const int32_t *pcode, int plen, int &cp) {
  static std::string unused_text; // a numeric item has no text anyone reads
  // This 0 is what the caller gets when no expression lies at cp.
  double v = 0;
  int type = 0;
  eval(pcode, plen, cp, v, unused_text, type);
  return v;
}

} // namespace

double eval_num(const int32_t *pcode, int plen, int &cp) {
  double v = 0;
  int n = 0;
  // The same shortcut as in eval, tried here first so that a lone number or variable needs no
  // string at all.
  if (!general_debug(debug_eval) && simple_value(pcode, plen, cp, n, v)) {
    cp += n + 2;
    return v;
  }
  return num_items(pcode, plen, cp);
}

bool eval_skip_number(const int32_t *pcode, int plen, int &cp) {
  // A lone number, where evaluating shows nothing and changes nothing;
  // anything else is left to be evaluated.
  double v;
  if (!eval_numbers_quiet() || !eval_is_number(pcode, plen, cp, v)) return false;
  // The test above has found a whole expression of body length 3, so cp moves by 5.
  cp += pcode_body_length(pcode[cp + 1]) + 2;
  return true;
}

bool eval_is_number(const int32_t *pcode, int plen, int cp, double &v) {
  return lone_number(pcode, cp, expression_at(pcode, plen, cp), v);
}

// Evaluating a lone number has an effect of its own in two cases: tracing prints it, and a full
// stack gives a message. This is false in both.
bool eval_numbers_quiet() { return !general_debug(debug_eval) && es.nstk < eval_stack_max; }

void eval(const std::vector<int32_t> &pcode, int &cp, double &oval, std::string &ostr, int &otyp) {
  eval(pcode.data(), static_cast<int>(pcode.size()), cp, oval, ostr, otyp);
}

// Evaluates the expression at word 0. The text of a string result is dropped and the number cell
// beside it returned; without an expression the result is 0.
double eval_number(const std::vector<int32_t> &pcode) {
  int cp = 0, otyp = 0;
  double v = 0;
  std::string s;
  eval(pcode, cp, v, s, otyp);
  return v;
}

// Lists the items of an expression without running them, so the stack and the variables stay as
// they are.
void debug_polish(const int32_t *pcode, int plen, int cp) {
  if (cp < 0 || cp + 1 >= plen || pcode[cp] != pcode_expression) {
    general_msg("Expecting expression, v=%d \n", cp >= 0 && cp < plen ? pcode[cp] : 0);
    return;
  }
  int n = pcode_body_length(pcode[cp + 1]);
  general_msg("Expression length %d current point %d \n", n, cp);
  if (n > suspicious_length) general_msg("Expession is suspiciously int %d \n", n);
  // In the order of the operator numbers, which start at 1, hence the -1 where it is read; the
  // assertion catches an operator added without its name.
  static constexpr const char *binop[] = {"+", "-", "*", "/", "^", "=", "<", "<=", ">", ">=", "<>", ".AND.", ".OR."};
  static_assert(std::size(binop) == op_count);
  int end = std::min(cp + 2 + n, plen);
  // Each branch must step over the operand words of its item, as Run::item does, or they would be
  // listed as codes.
  for (int i = cp + 2; i < end; i++) {
    int c = pcode[i];
    general_msg("Code=%d ", c);
    if (c == 0) general_msg("# ZERO \n");
    else if (c == item_argument) general_msg("# Expression, length ??? \n"), i++;
    else if (c == item_number) general_msg("# Floating point number %8x \n", i + 1 < end ? static_cast<unsigned>(pcode[i + 1]) : 0u), i += 2;
    else if (c == item_variable) general_msg("# Variable \n"), i++;
    else if (c == item_string_variable) general_msg("# String Variable \n"), i++;
    else if (c == item_string) {
      int at = i + 1;
      std::string s = eval_str(pcode, end, at);
      general_msg("# String constant {%s} \n", s.c_str());
      i = at;
    } else if (c <= 28) general_msg("# Binary operator {%s} \n", is_numeric_op(c) ? binop[op_number(c) - 1] : "?");
    else if (c <= 48) general_msg("# Binary string op {%s} \n", is_string_op(c) ? binop[op_number(c) - 1] : "?");
    else if (c >= code_user_sub) general_msg("# User defined function %d \n", c - code_user_sub);
    else {
      const FnEntry *fn = fn_by_code(c);
      general_msg("# Built in function (with salt) {%s} \n", fn ? fn->name : "");
    }
  }
}

void eval_setxy(double x, double y) {
  // eqmatch expressions call the two coordinates C and R; the other variants call them X and Y.
  bool surfgen = general_variant().program != ExprProgram::eqmatch;
  int type = 1;
  // The values go into ordinary variables, which later evaluations read through their variable
  // items.
  var_set(var_findadd(surfgen ? "X" : "C", &type), x);
  var_set(var_findadd(surfgen ? "Y" : "R", &type), y);
}

// Sets DC and DR under the same names in each variant.
void eval_setxyd(double dc, double dr) {
  int type = 1;
  var_set(var_findadd("DC", &type), dc);
  var_set(var_findadd("DR", &type), dr);
}

// The number of entries on the shared stack, 0 when it is empty.
int eval_depth() { return es.nstk; }
