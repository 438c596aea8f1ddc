#include "lib/expr/polish.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/expr/fn.h"
#include "lib/expr/general.h"
#include "lib/expr/sub.h"
#include "lib/expr/token.h"
#include "lib/expr/var.h"

namespace {

constexpr int op_stack_max = 49;  // operators waiting at once
constexpr int polish_depth_max = 100; // function arguments nested inside one another
// Above each binary priority and below a bracket, so -2^2 negates first and gives 4, while
// operators inside a bracket still outrank a prefix outside it.
constexpr int prefix_priority = 10;
constexpr int bracket_priority = 100;

// Operator numbers 1..13 with their texts (11, not-equal, written "<>") and priorities.
struct Operator {
  const char *text;
  int priority;
};
// The position in this table is the operator number that operator_position picks and list_items
// recovers, so the order is part of the pcode. Comparisons share priority 1 with .AND. and .OR.,
// so A<B.AND.C<D groups from the left as ((A<B).AND.C)<D.
constexpr Operator operators[] = {
    {"",      0}, // operator numbers count from 1
    {"+",     2},
    {"-",     2},
    {"*",     3},
    {"/",     3},
    {"^",     4},
    {"=",     1},
    {"<",     1},
    {"<=",    1},
    {">",     1},
    {">=",    1},
    {"<>",    1},
    {".AND.", 1},
    {".OR.",  1},
};
static_assert(std::size(operators) == 14);

constexpr const char *type_names[] = {"Nothing", "Number", "String"};

struct PolishState {
  std::vector<std::string> tk = {""}; // tokens from index 1
  int ntk = 0;                        // number of tokens
  int ct = 1;                         // index of the current token
  bool start_token = false;           // compile from tk[ct] on without tokenizing
  int errors = 0;                     // surfgen's polish_errors
  int depth = 0;                      // compilations running, one per open function argument
  bool too_deep = false;              // the nesting limit was met: the outer levels abort quietly
};
PolishState ps;

// Slots past the last token read as one blank, so looking ahead is always safe.
const std::string &tok(int i) {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::string blank = " ";
  return i >= 1 && i <= ps.ntk ? ps.tk[i] : blank;
}

// Slot 0 of the token list is a filler, hence the count of size less one. A nested argument must
// not come here, as that would reset the position of the expression around it.
void tokenize(const char *expr) {
  token_norm();
  ps.tk = token_words(expr);
  token_space();
  ps.ntk = static_cast<int>(ps.tk.size()) - 1;
  ps.ct = 1;
}

bool trace() { return general_debug(debug_expr_compiler); }

const char *type_name(int t) { return t >= 0 && t <= 2 ? type_names[t] : "?"; }

bool lastchar(const std::string &s, char c) { return !s.empty() && s.back() == c; }

// The text inside the quotes: the last character (the closing quote) is dropped.
std::string un_quote(const std::string &s) {
  if (s.empty() || s[0] != '"') return s;
  // "abc" with its quotes has size 5 and yields 3 characters; for a lone quote the added 1 brings
  // the length to 0 instead of wrapping round.
  return s.substr(1, s.size() - 2 + (s.size() < 2 ? 1 : 0));
}

void add_f(std::vector<int32_t> &p, double v) {
  int32_t lo, hi;
  polish_split(v, lo, hi);
  p.push_back(item_number);
  p.push_back(lo);
  p.push_back(hi);
}

void add_string(std::vector<int32_t> &p, const std::string &text) {
  if (trace()) general_msg("adding string {%s} \n", text.c_str());
  p.push_back(item_string);
  // The division leaves room for at least one zero byte, which polish_unpack needs to find the
  // end: "abc" takes 1 word, "abcd" takes 2, and an empty text takes 1.
  size_t words = (text.size() + 4) / 4;
  size_t at = p.size();
  p.resize(at + words, 0);
  std::memcpy(&p[at], text.data(), text.size());
}

// One compilation; a nested call compiles a function argument.
class Compiler {
public:
  Compiler(std::vector<int32_t> &pcode, int &plen, int &rtype) : p(pcode), plen_(plen), rtype_(rtype) {}
  void run(const char *expr);

private:
  std::vector<int32_t> &p; // the caller's buffer
  int &plen_;              // the caller's word count
  int &rtype_;             // expected type in, compiled type out
  int unary = 1;          // 1: an operand comes next, 2: an operator
  int curpri = 0;         // 100 per open bracket
  // Seeded from rtype_, so before the first operand it holds the type the caller expects, 0 for
  // either.
  int last_typ = 0;       // type of the last operand or function result
  // True from the start when a number is expected, and otherwise as soon as something follows the
  // first operand. Until then an unknown word is taken as unquoted text.
  bool not_string = false; // unknown words become new variables
  // Such a string must be the whole expression; operator_position refuses whatever follows it
  // except an end.
  bool isa_string = false; // an unquoted string was compiled
  std::vector<std::pair<int, int>> ops; // waiting operators: code, priority
  bool failed = false;     // a failure discards this compilation

  void fail() { failed = true; }
  bool stack_op(int code, int priority, bool prefix);
  void operand(const std::string &cts);
  void operator_position(const std::string &cts, bool &done);
  bool call(int code, int result, int nargs, int sub, const char *bracket_msg, const char *count_msg);
  void unknown_word(const std::string &cts);
};

// Writes out the waiting operators that bind at least as tightly, then stacks the new one. In
// 2+3*4 the "+" (2) stays below "*" (3), giving 2 3 4 * +; in 2^3^2 the equal priority releases
// the first "^", so the result is (2^3)^2 = 64.
bool Compiler::stack_op(int code, int priority, bool prefix) {
  if (trace()) general_msg("Stack oper %d priority %d \n", code, priority);
  // A prefix operator does not pop one of equal priority, so --3 is 3 and
  // -ABS X negates the absolute value instead of acting on an empty stack.
  while (!ops.empty() && (prefix ? ops.back().second > priority : ops.back().second >= priority)) {
    if (trace()) general_msg("ADDING oper stack = %d  oper=%d \n", static_cast<int>(ops.size()), ops.back().first);
    p.push_back(ops.back().first);
    ops.pop_back();
  }
  if (static_cast<int>(ops.size()) >= op_stack_max) {
    general_msg("Too many operators waiting in expression (at most %d) \n", op_stack_max);
    fail();
    return false;
  }
  ops.emplace_back(code, priority);
  return true;
}

// The arguments of a built-in (sub = 0) or of user subroutine sub, then its code.
bool Compiler::call(int code, int result, int nargs, int sub, const char *bracket_msg, const char *count_msg) {
  const FnEntry *fn = sub ? nullptr : fn_by_code(code);
  ps.ct++;
  if (tok(ps.ct) != "(") {
    general_msg("%s", bracket_msg);
    fail();
    return false;
  }
  int nparam = 0;
  if (tok(ps.ct + 1) == ")") {
    ps.ct++;
  } else {
    // A bracket never closed leaves the slots past the last token, which read
    // as a blank: each round then takes one more (empty) argument until there
    // are too many, so the loop ends and the call is refused.
    while (tok(ps.ct) != ")") {
      nparam++;
      int vtype = 0;
      if (sub) vtype = sub_param_type(sub, nparam);
      else if (fn && nparam <= static_cast<int>(std::size(fn->ptype))) vtype = fn->ptype[nparam - 1];
      std::vector<int32_t> fcode;
      int flen = 0;
      ps.ct++;
      ps.start_token = true;
      polish(" ", fcode, flen, vtype);
      ps.start_token = false;
      if (nparam > nargs) {
        general_msg(count_msg, nparam, nargs);
        fail();
        return false;
      }
      if (vtype == 0) {
        fail();
        return false;
      }
      p.insert(p.end(), fcode.begin(), fcode.begin() + flen);
    }
  }
  if (int fewest = fn ? fn_fewest_args(fn->op) : -1; fewest >= 0 && nparam < nargs) {
    if (nparam < fewest) {
      general_msg("Too few paramters got=%d want=%d \n", nparam, fewest);
      fail();
      return false;
    }
    for (; nparam < nargs; nparam++) add_f(p, 0);
  }
  if (sub) {
    if (result == 1 || result == 2) last_typ = result;
  } else {
    if ((result == 1 && last_typ == 2) || (result == 2 && last_typ == 1)) {
      general_msg("Function of wrong type Expecting {%s} \n", type_name(last_typ));
      fail();
      return false;
    }
    last_typ = result;
  }
  if (trace()) general_msg(" add Function %d \n", code);
  p.push_back(code);
  unary = 2;
  return true;
}

void Compiler::unknown_word(const std::string &cts) {
  const ExprVariant &v = general_variant();
  if (not_string) {
    if (v.undefined_fails) {
      general_msg("Found undefined variable {%s} \n", cts.c_str());
      fail();
      return;
    }
    if (trace()) general_msg("Found un-initialized variable {%s} /n", cts.c_str());
    // Passed in as number and read back, since var_add may settle on string for the new variable.
    int type = 1;
    int index = var_add(cts.c_str(), &type);
    // A new string variable is read as a string, whatever the context.
    p.push_back(type == 2 ? item_string_variable : item_variable);
    p.push_back(index);
    last_typ = type;
  } else {
    if (trace()) general_msg("Unquoted string (%s) \n", cts.c_str());
    add_string(p, cts);
    isa_string = true;
    last_typ = 2;
  }
  unary = 2;
}

void Compiler::operand(const std::string &cts_in) {
  const ExprVariant &v = general_variant();
  std::string cts = cts_in;
  if (cts != "E" && cts != "-" && token_isnumber(cts)) {
    // The tokenizer cut an exponent at its sign: 1.5E-3 arrives as 1.5E, -, 3.
    while (lastchar(cts, 'E')) {
      std::string buff = cts;
      ps.ct++;
      buff += tok(ps.ct);
      if (tok(ps.ct)[0] == '-') {
        ps.ct++;
        buff += tok(ps.ct);
      }
      if (ps.ct <= ps.ntk) ps.tk[ps.ct] = buff;
      cts = buff;
    }
    if (trace()) general_msg("Found number {%s}\n", cts.c_str());
    double value = std::strtod(cts.c_str(), nullptr);
    // Read as ever (the longest number in front), but no longer in silence.
    // The joined exponent of "1E" at the line's end brings a blank along;
    // "2E+3" is joined only up to its "+" (the 3 is left over): the message
    // shows the word as written.
    std::string word = cts.substr(0, cts.find_last_not_of(' ') + 1);
    if (token_lookalike(word)) {
      if (lastchar(word, '+') && ps.ct < ps.ntk) word += tok(ps.ct + 1);
      general_msg("Not a number {%s}, read as %g \n", word.c_str(), value);
    }
    add_f(p, value);
    if (last_typ == 2) general_msg("Expecting string {%s} \n", cts.c_str());
    last_typ = 1;
    unary = 2;
    return;
  }
  // 4Q or 0X: digits going on in letters make a name, which reads as 0.
  if (token_lookalike(cts)) general_msg("Not a number {%s} \n", cts.c_str());
  const FnEntry &fn = find_un(cts.c_str());
  if (fn.code >= 61 && fn.code <= 63) {
    stack_op(fn.code, curpri + prefix_priority, true);
    return;
  }
  if (fn.code > 0) {
    if (trace()) general_msg("Found built in function \n");
    call(fn.code, fn.result, fn.nargs, 0, "Expecting left bracket after functsion name",
         "Too many paramters got=%d want=%d \n");
    return;
  }
  int typ = 0, np = 0;
  int sub = v.subroutines ? sub_find(cts.c_str(), &typ, &np) : 0;
  if (sub > 0) {
    if (trace()) general_msg("Found user function \n");
    call(code_user_sub + sub, typ, np, sub, "Expecting left bracket after function name",
         "Too many U paramters got=%d want=%d \n");
    return;
  }
  int vtype = 0;
  int index = var_find(cts.c_str(), &vtype);
  if (index >= 0) {
    if (trace()) general_msg("Found variable %d \n", index);
    if (v.strict_types && last_typ != 0 && vtype != last_typ) {
      general_msg("Expecting {%s} \n", type_name(last_typ));
      fail();
      return;
    }
    p.push_back(vtype == 2 ? item_string_variable : item_variable);
    p.push_back(index);
    last_typ = vtype;
    unary = 2;
    return;
  }
  if (cts[0] == '"') {
    if (trace()) general_msg("Found string \n");
    if (v.strict_types && last_typ == 1) {
      general_msg("Expecting number {%s} \n", cts.c_str());
      fail();
      return;
    }
    add_string(p, un_quote(cts));
    last_typ = 2;
    unary = 2;
    return;
  }
  if (cts == "(") {
    curpri += bracket_priority;
    return;
  }
  if (cts == ")") {
    if (curpri > 0) {
      curpri -= bracket_priority;
      unary = 2;
      return;
    }
    general_msg("Too many right brackets found in exp \n");
    if (v.count_errors) ps.errors++;
  }
  unknown_word(cts);
}

void Compiler::operator_position(const std::string &cts, bool &done) {
  const ExprVariant &v = general_variant();
  // The ending token is left unconsumed, so that call can see whether a "," or a ")" stopped the
  // argument. A ")" ends the expression only when no bracket opened inside it is still open.
  if (ps.ct > ps.ntk || cts[0] == ' ' || cts[0] == ',' || (cts[0] == ')' && curpri == 0)) {
    if (trace()) general_msg("Found END OF EXPRESSION \n");
    done = true;
    return;
  }
  if (isa_string) {
    general_msg("Expression contained unquoted string\n");
    fail();
    return;
  }
  not_string = true;
  int op = 0;
  switch (cts[0]) {
  case '+': op = 1; break;
  case '-': op = 2; break;
  case '*': op = 3; break;
  case '/': op = 4; break;
  case '^': op = 5; break;
  case '=': op = 6; break;
  case '<':
    op = 7;
    // Two-character comparisons arrive as two tokens. In A<=B the extra step moves to the "=", and
    // the step in run then reaches B.
    if (tok(ps.ct + 1) == "=") op = 8, ps.ct++;
    else if (tok(ps.ct + 1) == ">") op = 11, ps.ct++; // "<>" is written as not-equal
    break;
  case '>':
    op = 9;
    if (tok(ps.ct + 1) == "=") op = 10, ps.ct++;
    break;
  case '.':
    if (cts == ".AND.") op = 12;
    else if (cts == ".OR.") op = 13;
    break;
  default: break;
  }
  if (op) {
    if (trace()) general_msg("Found binary operator \n");
    if (last_typ == 0) last_typ = 1;
    // The type of the left operand picks the code range, 11 to 23 for numbers and 31 to 43 for
    // strings: a numeric "+" is 20 + 1 - 10 = 11, a string "=" is 40 + 6 - 10 = 36.
    stack_op(20 * last_typ + op - 10, operators[op].priority + curpri, false);
    unary = 1;
  } else if (cts[0] == ')' && curpri > 0) {
    curpri -= bracket_priority;
  } else if (v.operator_fails) {
    // Without operator_fails the unknown token is skipped and an operator is still awaited.
    general_msg("Illegal binary operator {%s} \n", cts.c_str());
    fail();
  }
}

void Compiler::run(const char *expr) {
  const ExprVariant &v = general_variant();
  bool argument = ps.start_token;
  if (!v.append) plen_ = 0;
  if (plen_ < 0) plen_ = 0;
  p.resize(static_cast<size_t>(plen_));
  int entry = plen_;
  last_typ = rtype_;
  not_string = rtype_ == 1;
  if (trace()) general_msg("====Start of expression {%s} \n", expr);
  p.push_back(pcode_expression);
  size_t length_at = p.size();
  p.push_back(0);
  if (!argument && !*expr) {
    general_msg("Zero length expression\n");
    plen_ = static_cast<int>(p.size());
    return;
  }
  if (!argument) tokenize(expr);

  while (ps.ct <= ps.ntk && !failed) {
    std::string cts = tok(ps.ct);
    if (trace())
      general_msg("First word token=%d via (1=unary %d) cts {%s} %d \n ", ps.ct, unary, cts.c_str(),
                  static_cast<int>(cts.size()));
    if (unary == 1) {
      operand(cts);
    } else {
      bool done = false;
      operator_position(cts, done);
      if (done) break;
    }
    if (failed) break;
    ps.ct++;
  }

  if (!failed) {
    if (tok(ps.ct) == " " && ps.ct <= ps.ntk) ps.ct++;
    if (trace()) general_msg("Got expression , curtok=%d {%s} \n", ps.ct, tok(ps.ct).c_str());
    if (!argument && curpri != 0) general_msg("Missing right brackets");
    for (int i = static_cast<int>(ops.size()) - 1; i >= 0; i--) {
      if (trace()) general_msg("Adding left over operators  I = %d  op=%d \n", i, ops[i].first);
      p.push_back(ops[i].first);
    }
    ops.clear();
    size_t body = p.size() - length_at - 1;
    if (body > static_cast<size_t>(pcode_body_max)) {
      // The length word keeps the body length in its lowest byte.
      general_msg("Expression too long, %d words (at most %d) \n", static_cast<int>(body), pcode_body_max);
      fail();
    } else {
      p[length_at] = static_cast<int32_t>(body);
    }
  }
  if (failed) {
    if (!ps.too_deep || ps.depth == 1) general_msg("Aborting expression parsing. \n");
    if (v.count_errors) ps.errors++;
    p.resize(static_cast<size_t>(entry));
    plen_ = entry;
    rtype_ = 0;
    return;
  }
  rtype_ = last_typ;
  plen_ = static_cast<int>(p.size());
}

} // namespace

void polish(const char *expr, std::vector<int32_t> &pcode, int &plen, int &rtype) {
  // Each function argument is compiled by a nested call; a body of 255 words
  // holds fewer than 90 levels, so deeper nesting can never compile and is
  // stopped before it exhausts the machine's stack.
  if (ps.depth >= polish_depth_max) {
    general_msg("Expression nested too deeply (at most %d levels) \n", polish_depth_max);
    ps.too_deep = true;
    rtype = 0;
    return;
  }
  if (ps.depth == 0) ps.too_deep = false;
  struct Level { // one level deeper while this compilation runs, however it ends
    Level() { ps.depth++; }
    ~Level() { ps.depth--; }
  } level;
  Compiler c(pcode, plen, rtype);
  c.run(expr ? expr : "");
}

// The count runs on across calls of polish until polish_reset_errors clears it.
int polish_errors() { return ps.errors; }
void polish_reset_errors() { ps.errors = 0; }

// The halves are taken in memory order; on a little-endian machine 1.0 gives lo 0 and hi
// 0x3FF00000.
void polish_split(double value, int32_t &lo, int32_t &hi) {
  int32_t w[2];
  std::memcpy(w, &value, sizeof w);
  lo = w[0];
  hi = w[1];
}


// Must follow the same rule as add_string. The item_string word in front is not included.
int polish_string_words(const char *text) { return static_cast<int>((std::strlen(text) + 4) / 4); }

namespace {

// The items of the body words [from, end) into out; nested headers open "ARG n:".
void list_items(const int32_t *p, int from, int end, std::string &out) {
  char num[40];
  for (int i = from; i < end; i++) {
    int c = p[i];
    if (!out.empty() && out.back() != ' ') out += ' ';
    // The nested body is not listed by recursion: skipping its length word lets the same loop
    // carry on through it. The bounds tests here and below keep a cut-off item from being read
    // past end.
    if (c == pcode_expression && i + 1 < end) {
      out += "ARG " + std::to_string(p[i + 1]) + ":";
      i++;
    } else if (c == item_number && i + 2 < end) {
      // Seventeen digits are enough to tell any two doubles apart.
      std::snprintf(num, sizeof num, "NUM %.17g", polish_join(p[i + 1], p[i + 2]));
      out += num;
      i += 2;
    } else if ((c == item_variable || c == item_string_variable) && i + 1 < end) {
      out += (c == item_variable ? "VAR " : "SVAR ") + std::to_string(p[i + 1]);
      i++;
    } else if (c == item_string) {
      int w = i + 1;
      out += "STR \"" + polish_unpack(p, end, w) + "\"";
      // w has come back as the last word of the text, so the loop's own step reaches the next
      // item.
      i = w;
    } else if (c >= 11 && c <= 23) {
      out += std::string("OP ") + operators[c - 10].text;
    } else if (c >= 31 && c <= 43) {
      out += std::string("SOP ") + operators[c - 30].text;
    } else if (c > code_user_sub) {
      // Subroutine numbers start at 1, hence the strict comparison above.
      out += "SUB " + std::to_string(c - code_user_sub);
    } else if (const FnEntry *fn = c >= 61 ? fn_by_code(c) : nullptr) {
      out += std::string("FN ") + fn->name;
    } else {
      out += "WORD " + std::to_string(c);
    }
  }
}

} // namespace

// For 2+3 compiled at word 0 the result is "EXPR 7: NUM 2 NUM 3 OP +". Function names come from
// the table selected at the time of the call.
std::string polish_listing(const int32_t *pcode, int plen, int cp) {
  if (cp < 0 || cp >= plen) return "END";
  if (pcode[cp] == pcode_constant) return cp + 1 < plen ? "CONST " + std::to_string(pcode[cp + 1]) : "CONST";
  if (pcode[cp] != pcode_expression || cp + 1 >= plen) return "WORD " + std::to_string(pcode[cp]);
  int n = pcode_body_length(pcode[cp + 1]);
  std::string out = "EXPR " + std::to_string(n) + ":";
  // The stored length is capped at plen, so a header that claims more words than are present does
  // not lead past the end.
  list_items(pcode, cp + 2, std::min(cp + 2 + n, plen), out);
  return out;
}

std::string polish_unpack(const int32_t *pcode, int end, int &cp) {
  std::string s;
  int w = cp;
  for (; w < end; w++) {
    char chars[4];
    std::memcpy(chars, &pcode[w], 4);
    int k = 0;
    while (k < 4 && chars[k]) s.push_back(chars[k++]);
    // A zero byte inside the word ends the text; a word with four characters means that at least
    // one more follows.
    if (k < 4) break;
  }
  // Leaves cp on the last word used, not behind it. Without a zero byte w has reached end and is
  // pulled back by one, while the outer max keeps cp from moving before its start.
  cp = std::max(std::min(w, end - 1), cp);
  return s;
}
