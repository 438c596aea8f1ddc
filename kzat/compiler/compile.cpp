#include "kzat/compiler/compile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "kzat/compiler/keyword.h"
#include "kzat/compiler/names.h"
#include "kzat/compiler/qualifier.h"
#include "kzat/compiler/record.h"
#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/graphics/markers.h"
#include "lib/expr/sub.h"
#include "lib/expr/token.h"
#include "lib/expr/var.h"
#include "lib/platform/check.h"

namespace {

constexpr size_t listing_width = 76; // debug listing lines stay within a message

// A construct left open until its closing line: IF, FOR, SUB, and every
// BEGIN whose END the executor pairs with it. They nest, so they are checked
// on one stack in the compiling pass itself; a raw-text block (its lines are
// never compiled) stands beside it in `block`.
struct OpenConstruct {
  int verb;         // cmd_if, cmd_for (or cmd_fopen), cmd_sub, cmd_begin
  int type;         // BEGIN's block type, else 0
  int line;         // stored line that opened it
  std::string word; // as written: the block type (ROT), the loop variable
};

struct Compiler {
  int block = blk_none; // open raw-text block type
  int block_start = 0;  // stored line of its BEGIN
  std::string block_word; // its type as written (GRAPH, XAXIS, ...)
  std::vector<OpenConstruct> open; // IF, FOR, SUB and BEGIN not closed yet, innermost last
  bool checks = true;   // pair them (off for a big file's lines, run one by one)
  bool in_sub = false;  // a SUB is being defined
  int sub = 0;          // the subroutine being defined
  int sub_start = 0;    // stored line of its SUB line
  std::string listing;  // the last compiled record, listed (when asked for)
  bool keep_listing = false; // list every record, not only with debug bit 8
};
Compiler cs;

bool is(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// --- argument shapes ----------------------------------------------------------

int num(CompileLine &ln) { return expr_item(ln, 1); }
// The second argument of expr_item is the type wanted: 1 for a number, 2 for a string. write_line
// passes 0 and stores the type that comes back.
int str(CompileLine &ln) { return expr_item(ln, 2); }

// A missing expression is reported, but num is still called for it, so both coordinates go through
// expr_item in either case.
void xy(CompileLine &ln) {
  if (ln.at_end()) msg_printf("Expecting x expression on end of line\n");
  num(ln);
  if (ln.at_end()) msg_printf("Expecting y expression on end of line\n");
  num(ln);
}

// Only reports: the leftover tokens are not consumed and the words already in the record stay.
void end_check(const CompileLine &ln) {
  if (!ln.at_end()) msg_printf("Unexpected text on end of command {%s}\n", ln.cur());
}

// The current token must be word; it is consumed either way.
void expect(CompileLine &ln, const char *word) {
  if (!is(ln.cur(), word)) msg_printf("Expecting {%s} found {%s} %d \n", word, ln.cur(), ln.ct);
  ln.ct++;
}

// NAME(arg,arg,...) from the tokens after the current one, as one expression.
void call_expr(CompileLine &ln, const std::string &name) {
  // With ct on the name, CALL BOX3 2 4 becomes BOX3(2,4); without arguments the text is BOX3().
  // The tokens are joined as they stand, each one a whole argument, and ct ends past the last
  // token because all of them are used.
  std::string text = name + "(";
  for (int i = ln.ct + 1; i <= ln.ntok; i++) {
    if (i > ln.ct + 1) text += ",";
    text += ln.word(i);
  }
  text += ")";
  ln.put_expr(text, 0);
  ln.ct = ln.ntok + 1;
}

// The text of source after the first occurrence of verb and one separator.
void verb_text(CompileLine &ln, const char *source, const char *verb) {
  // The search runs on an upper-cased copy of equal length, so the position found also holds in
  // source, whose own case is kept. For "TEXT Hello" the verb is at 0 and the text starts at 0 + 4
  // + 1 = 5.
  std::string upper(source);
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t at = upper.find(verb);
  if (at == std::string::npos) {
    msg_printf("what the shit \n");
    return;
  }
  size_t from = at + std::strlen(verb) + 1;
  // When the verb ends the line, from lies beyond the terminator of source: a bare "TEXT" has size
  // 4 and from is 5. The test stores an empty text instead of reading there.
  ln.put_text(from < upper.size() ? std::string(source + from) : std::string());
  ln.ct = ln.ntok + 1;
}

// --- constructs that open and close ------------------------------------------------

void open_construct(int verb, int type, int stored, const std::string &word) {
  if (cs.checks) cs.open.push_back({verb, type, stored, word});
}

// The message names the line that opened the construct, and is about it.
void report_unclosed(const OpenConstruct &c) {
  int here = msg_line;
  msg_break();
  msg_line = c.line;
  switch (c.verb) {
  case cmd_if: msg_printf("IF at line %d has no END IF\n", c.line); break;
  case cmd_for: msg_printf("FOR at line %d has no NEXT\n", c.line); break;
  case cmd_fopen: msg_printf("FOPEN at line %d has no NEXT\n", c.line); break;
  case cmd_sub: msg_printf("SUB at line %d has no END SUB\n", c.line); break;
  default:
    msg_printf("BEGIN %s at line %d has no END %s\n", c.word.c_str(), c.line, c.word.c_str());
    break;
  }
  msg_line = here;
}

bool is_loop(const OpenConstruct &c) { return c.verb == cmd_for || c.verb == cmd_fopen; }

bool closes(const OpenConstruct &c, int verb, int type) {
  if (verb == cmd_next) return is_loop(c);
  return c.verb == verb && c.type == type;
}

// Closes the innermost construct of that kind: what was opened inside it and
// is still open has no end of its own. Returns it, or nothing (a stray end)
// when none is open; then nothing is closed.
std::optional<OpenConstruct> close_construct(int verb, int type) {
  auto it = std::find_if(cs.open.rbegin(), cs.open.rend(),
                         [&](const OpenConstruct &c) { return closes(c, verb, type); });
  if (it == cs.open.rend()) return std::nullopt;
  size_t at = cs.open.size() - 1 - static_cast<size_t>(it - cs.open.rbegin());
  for (size_t k = at + 1; k < cs.open.size(); k++) report_unclosed(cs.open[k]);
  OpenConstruct c = cs.open[at];
  cs.open.resize(at);
  return c;
}

// BEGIN types the executor pairs with an END of the same type (IF, SUB and
// CURVE are no blocks there: BEGIN reports them and opens nothing).
bool begin_pairs(int type) {
  return type != blk_none && type != blk_if && type != blk_sub && type != blk_curve;
}

// The raw-text blocks, whose lines are stored as text up to their END.
bool block_type(int type) {
  switch (type) {
  case blk_text:
  case blk_graph:
  case blk_xaxis:
  case blk_yaxis:
  case blk_x2axis:
  case blk_y2axis:
  case blk_key:
  case blk_table:
  case blk_surface: return true;
  default: return false;
  }
}

void open_block(int type, int stored, const std::string &word) {
  cs.block = type;
  cs.block_start = stored;
  cs.block_word = word;
}

void end_checked(CompileLine &ln, int type) {
  if (!cs.checks || type == blk_none) return;
  if (type == blk_if) {
    if (!close_construct(cmd_if, 0)) msg_printf("END IF without IF\n");
  } else if (type == blk_sub) {
    if (!close_construct(cmd_sub, 0)) msg_printf("END SUB without SUB\n");
  } else if (begin_pairs(type) && !close_construct(cmd_begin, type)) {
    msg_printf("END %s without BEGIN %s\n", ln.word(2), ln.word(2));
  }
}

void next_checked(CompileLine &ln) {
  if (!cs.checks) return;
  // A NEXT inside an IF of the loop goes on with the next turn at once (the
  // loop's own NEXT comes later): it closes nothing.
  auto inner = std::find_if(cs.open.rbegin(), cs.open.rend(),
                            [](const OpenConstruct &c) { return c.verb != cmd_if; });
  std::optional<OpenConstruct> c;
  if (inner != cs.open.rbegin() && inner != cs.open.rend() && is_loop(*inner))
    c = *inner;
  else
    c = close_construct(cmd_next, 0);
  if (!c) {
    msg_printf("NEXT without FOR\n");
  } else if (ln.ntok >= 2 && c->word != ln.word(2)) {
    // The executor continues the innermost loop whatever NEXT names.
    msg_printf("NEXT %s does not close FOR %s at line %d\n", ln.word(2), c->word.c_str(), c->line);
  }
}

void else_checked() {
  if (cs.checks && (cs.open.empty() || cs.open.back().verb != cmd_if)) msg_printf("ELSE without IF\n");
}

// A word read by plain conversion rather than as an expression: a lookalike
// (1.2.3, 4Q) is still read as before, but said.
void plain_number_check(const char *word) {
  if (token_lookalike(word)) msg_printf("Not a number {%s}, read as %g \n", word, std::atof(word));
}

// --- verbs with more to do ------------------------------------------------------

// The variable is created on first assignment; its name fixes the value's type.
void assignment(CompileLine &ln, const std::string &name, const std::string &value) {
  int type = 1;
  int index = var_findadd(name.c_str(), &type);
  ln.put_head(cmd_assign);
  ln.put_word(index);
  ln.put_expr(value, type == 2 ? 2 : 1);
}

void for_line(CompileLine &ln, int stored) {
  std::string var = ln.word(2), start;
  size_t eq = var.find('=');
  ln.ct = 3;
  if (eq != std::string::npos) {
    start = var.substr(eq + 1);
    var.resize(eq);
  } else {
    expect(ln, "=");
    start = ln.cur();
    ln.ct++;
  }
  int type = 1;
  ln.put_word(var_findadd(var.c_str(), &type));
  open_construct(is(ln.word(1), "FOPEN") ? cmd_fopen : cmd_for, 0, stored, var);
  ln.put_expr(start, 1);
  expect(ln, "TO");
  num(ln);
  qualifier_area(names_step, ln);
}

void begin_line(CompileLine &ln, int stored) {
  std::string word = ln.cur();
  int type = keyword_choice(names_blocks, ln);
  ln.put_word(type);
  if (begin_pairs(type) && !block_type(type)) open_construct(cmd_begin, type, stored, word);
  switch (type) {
  case blk_path: qualifier_area(names_begin_path, ln); break;
  case blk_box: qualifier_area(names_begin_box, ln); break;
  case blk_scale:
  case blk_translate:
    xy(ln);
    end_check(ln);
    break;
  case blk_rotate:
    num(ln);
    end_check(ln);
    break;
  case blk_sub: msg_printf("Not a valid begin option\n"); break;
  case blk_name: str(ln); break;
  case blk_panels:
    xy(ln);
    qualifier_area(names_begin_panels, ln);
    break;
  case blk_text:
    qualifier_area(names_begin_text, ln);
    ln.put_word(0);
    open_block(type, stored, word);
    break;
  case blk_graph:
  case blk_xaxis:
  case blk_yaxis:
  case blk_x2axis:
  case blk_y2axis:
  case blk_key:
  case blk_table:
  case blk_surface:
    ln.put_word(0);
    open_block(type, stored, word);
    break;
  default: break; // IF, CURVE, ORIGIN, CLIP and an unknown type: nothing more
  }
}

void end_line(CompileLine &ln, int stored) {
  int area = ln.size();
  ZAT_CHECK(area == rec_end_area, "the executor reads END's area from word 1");
  qualifier_area(names_blocks, ln);
  int type = ln.rec[static_cast<size_t>(area + slot_end_type - 1)];
  end_checked(ln, type);
  if (type == blk_sub) {
    // Without a SUB being defined there is no extent to record.
    if (cs.in_sub) sub_set_startend(cs.sub, cs.sub_start, stored);
    var_clear_local();
    cs.in_sub = false;
  }
  if (ln.ntok < 2) msg_printf("Type of END missing, e.g. end if, end sub\n");
}

void sub_line(CompileLine &ln, int stored) {
  if (cs.in_sub) {
    msg_printf("Cannot define a subroutine within a sub ");
    return;
  }
  cs.in_sub = true;
  open_construct(cmd_sub, 0, stored, ln.word(2));
  const char *name = ln.word(2);
  cs.sub = sub_def(name);
  var_set_local();
  if (!valid_var(name)) msg_printf("Invalid subroutine name ");
  for (int i = 3; i <= ln.ntok; i++) {
    sub_param(cs.sub, ln.word(i));
    if (!valid_var(ln.word(i))) msg_printf("Invalid subroutine parameter");
  }
  ln.put_word(cs.sub);
  cs.sub_start = stored;
  var_set_global();
  ln.ct = ln.ntok + 1;
}

void set_line(CompileLine &ln) {
  while (!ln.at_end()) {
    if (zat_debug & debug_compiler) msg_printf(" set ntok= %d  curtok= %d \n", ln.ntok, ln.ct);
    int type = keyword_choice(names_set, ln);
    ln.put_word(set_item + type);
    switch (type) {
    case set_hei:
    case set_dashlen:
    case set_lstyle:
    case set_lwidth:
    case set_fontlwidth:
    case set_seed:
    case set_alpha: num(ln); break;
    case set_font: font_item(ln); break;
    case set_just: just_item(ln); break;
    case set_color: color_item(ln); break;
    case set_join: ln.put_word(keyword_choice(names_set_join, ln)); break;
    case set_cap: ln.put_word(keyword_choice(names_set_cap, ln)); break;
    case set_minus: ln.put_word(keyword_choice(names_set_bool, ln)); break;
    default: break; // unknown: the next token is taken as the next option name
    }
  }
}

// PRINT a, b$, ...: the rest of the line is a list of expressions of any
// type, parted by commas outside quotes and brackets.
void print_line(CompileLine &ln) {
  std::string text;
  for (int i = 2; i <= ln.ntok; i++) text += std::string(i > 2 ? " " : "") + ln.word(i);
  std::vector<std::string> items(1);
  int depth = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') depth++;
    if (!quoted && c == ')') depth--;
    if (!quoted && depth == 0 && c == ',') items.emplace_back();
    else items.back() += c;
  }
  if (items.size() == 1 && items[0].find_first_not_of(' ') == std::string::npos) items.clear();
  ln.put_word(static_cast<int32_t>(items.size()));
  for (const std::string &item : items) ln.put_expr(item, 0);
  ln.ct = ln.ntok + 1;
}

// DEFINE leaves nothing but its head in the record: the marker is entered at compile time. A wrong
// word in place of MARKER is reported by expect, and the definition is still made from tokens 3
// and 4.
void define_line(CompileLine &ln) {
  expect(ln, "MARKER");
  if (ln.ntok < 4) {
    // A marker needs both its name and the subroutine that draws it.
    msg_printf("Expecting {%s} found {%s} %d \n", "subroutine name", ln.word(4), 4);
    ln.ct = ln.ntok + 1;
    return;
  }
  g_defmarker_sub(ln.word(3), ln.word(4));
  // Tokens 1 to 4 are used up, so a fifth is the first one end_check reports.
  ln.ct = 5;
  end_check(ln);
}

void (*include_reader)(const char *name) = nullptr; // the driver's, from compile_set_include

// The length test matters for a name that is a single quote mark: it is both first and last
// character, and size() - 2 would wrap around.
void include_line(CompileLine &ln) {
  std::string name = ln.word(2);
  // A quoted name keeps its case and may hold blanks; the quotes are no part of it.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (include_reader) include_reader(name.c_str());
  ln.ct = 3;
  end_check(ln);
}

// Each expression becomes its own group of cmd_write, type and code, so WRITE with three arguments
// gives three groups after the head.
void write_line(CompileLine &ln) {
  while (!ln.at_end()) {
    ln.put_word(cmd_write);
    // The type is known only after expr_item has compiled the expression, but stands before it, so
    // a word is reserved and filled in later. An index is kept rather than a pointer because the
    // growing vector may move its storage.
    int at = ln.size();
    ln.put_word(0);
    ln.rec[static_cast<size_t>(at)] = expr_item(ln, 0);
  }
}

// The compiler's handlers of the verb list (verbs.h): each writes the rest of
// its verb's record after the code word.
struct VerbSource {
  const char *source; // the line as written (TEXT and TEXTDEF keep it)
  int stored;         // the stored line number the record gets
};
using VerbCompiler = void (*)(CompileLine &ln, const VerbSource &v);

void put_ignored(CompileLine &, const VerbSource &) {}
void put_bare(CompileLine &ln, const VerbSource &) { end_check(ln); }
void put_num(CompileLine &ln, const VerbSource &) { num(ln); }
void put_xy(CompileLine &ln, const VerbSource &) { xy(ln); }

void put_num_end(CompileLine &ln, const VerbSource &) {
  num(ln);
  end_check(ln);
}

void put_str_end(CompileLine &ln, const VerbSource &) {
  str(ln);
  end_check(ln);
}

void put_xy_end(CompileLine &ln, const VerbSource &) {
  xy(ln);
  end_check(ln);
}

void put_line(CompileLine &ln, const VerbSource &) {
  xy(ln);
  qualifier_area(names_arrow, ln);
}

void put_arc(CompileLine &ln, const VerbSource &) {
  num(ln);
  xy(ln);
  end_check(ln);
}

void put_arcto(CompileLine &ln, const VerbSource &) {
  xy(ln);
  xy(ln);
  num(ln);
  end_check(ln);
}

void put_begin(CompileLine &ln, const VerbSource &v) { begin_line(ln, v.stored); }

void put_print(CompileLine &ln, const VerbSource &) { print_line(ln); }
void put_bezier(CompileLine &ln, const VerbSource &) {
  xy(ln);
  xy(ln);
  xy(ln);
  end_check(ln);
}

void put_box(CompileLine &ln, const VerbSource &) {
  xy(ln);
  qualifier_area(names_box, ln);
}

void put_circle(CompileLine &ln, const VerbSource &) {
  num(ln);
  qualifier_area(names_circle, ln);
}

void put_closepath(CompileLine &ln, const VerbSource &) {
  if (ln.ntok >= 2) num(ln);
}

void put_curve(CompileLine &ln, const VerbSource &) {
  while (ln.ntok - ln.ct + 1 >= 2) {
    ln.put_word(curve_point);
    xy(ln);
  }
  ln.put_word(curve_end);
}

void put_define(CompileLine &ln, const VerbSource &) { define_line(ln); }

void put_dfont(CompileLine &ln, const VerbSource &) {
  // The rest of the line is one string expression: the device font's name.
  std::string text;
  for (int i = 2; i <= ln.ntok; i++) text += std::string(i > 2 ? " " : "") + ln.word(i);
  ln.put_expr(text, 2);
}

void put_end(CompileLine &ln, const VerbSource &v) { end_line(ln, v.stored); }
void put_for(CompileLine &ln, const VerbSource &v) { for_line(ln, v.stored); }

void put_else(CompileLine &ln, const VerbSource &) {
  else_checked();
  end_check(ln);
}

void put_next(CompileLine &ln, const VerbSource &) {
  next_checked(ln);
  num(ln);
  end_check(ln);
}
void put_goto(CompileLine &, const VerbSource &) { msg_printf("Goto IS NOT implemented \n"); }

void put_if(CompileLine &ln, const VerbSource &v) {
  open_construct(cmd_if, 0, v.stored, "");
  num(ln);
  expect(ln, "THEN");
  end_check(ln);
}

void put_include(CompileLine &ln, const VerbSource &) { include_line(ln); }

void put_inset(CompileLine &ln, const VerbSource &) {
  xy(ln);
  xy(ln);
  qualifier_area(names_inset, ln);
}

void put_panel(CompileLine &ln, const VerbSource &) {
  xy(ln);
  if (is(ln.cur(), "SPAN")) {
    ln.put_word(1);
    ln.ct++;
    xy(ln);
  } else {
    ln.put_word(0);
  }
  end_check(ln);
}

void put_join(CompileLine &ln, const VerbSource &) {
  str(ln);
  ln.put_word(keyword_choice(names_join_types, ln));
  str(ln);
  qualifier_area(names_join, ln);
}

void put_marker(CompileLine &ln, const VerbSource &) {
  marker_item(ln);
  if (!ln.at_end())
    num(ln);
  else
    ln.put_word(0);
}

void put_pie(CompileLine &ln, const VerbSource &) {
  num(ln);
  xy(ln);
  qualifier_area(names_pie, ln);
}

void put_region(CompileLine &, const VerbSource &) {
  msg_printf("Region IS NOT implemented, complain to your local MP   \n");
}

void put_set(CompileLine &ln, const VerbSource &) { set_line(ln); }

void put_size(CompileLine &ln, const VerbSource &) {
  xy(ln);
  qualifier_area(names_size, ln);
}

void put_sub(CompileLine &ln, const VerbSource &v) { sub_line(ln, v.stored); }
void put_text(CompileLine &ln, const VerbSource &v) { verb_text(ln, v.source, "TEXT"); }
void put_until(CompileLine &, const VerbSource &) { msg_printf("Until IS NOT implemented, complain to your local MP  \n"); }
void put_while(CompileLine &, const VerbSource &) { msg_printf("While IS NOT implemented, complain to your local MP   \n"); }
void put_write(CompileLine &ln, const VerbSource &) { write_line(ln); }
void put_call(CompileLine &ln, const VerbSource &) { call_expr(ln, ln.word(2)); }

void put_postscript(CompileLine &ln, const VerbSource &) {
  str(ln);
  xy(ln);
  end_check(ln);
}

void put_plotter(CompileLine &ln, const VerbSource &) {
  expect(ln, "FONTS");
  end_check(ln);
}

void put_textdef(CompileLine &ln, const VerbSource &v) { verb_text(ln, v.source, "TEXTDEF"); }

void put_defmarker(CompileLine &ln, const VerbSource &) {
  // defmarker name font code scale dx dy, read as plain numbers.
  for (int k = 4; k <= 7; k++) plain_number_check(ln.word(k));
  g_defmarker(ln.word(2), ln.word(3), std::atoi(ln.word(4)), std::atof(ln.word(6)),
              std::atof(ln.word(7)), std::atof(ln.word(5)), 1);
}

// Indexed by code; code 0 is no verb.
constexpr VerbCompiler verb_compilers[] = {
    put_ignored,
#define ZAT_VERB_COMPILER(id, code, name, compile, run) put_##compile,
    ZAT_VERBS(ZAT_VERB_COMPILER)
#undef ZAT_VERB_COMPILER
};
static_assert(std::size(verb_compilers) == cmd_count + 1, "a compiler entry for every verb");

void verb_line(CompileLine &ln, int code, const char *source, int stored) {
  ln.put_head(code);
  ln.ct = 2;
  if (code > 0 && code <= cmd_count) verb_compilers[code](ln, {source, stored});
}

// A line inside a raw-text block: stored as text, unless it ends the block.
void block_line(CompileLine &ln, const char *source) {
  ln.put_word(rec_block_line);
  int i = ln.ntok >= 2 && is(ln.word(1), "END") ? names_find(names_blocks, ln.word(2)) : -1;
  if (i >= 0 && names_blocks[static_cast<size_t>(i)].value == cs.block) {
    ln.put_word(0);
    cs.block = blk_none;
    cs.block_start = 0;
    return;
  }
  ln.put_word(cs.block);
  ln.put_text(source);
}

// Breaks the listing only after a " | " separator, which stays with the piece before it. With 70
// characters gathered, a piece of 10 would make 80, over the limit of 76, so the 70 are printed
// first. A single piece longer than the limit is cut to it.
void debug_listing(const std::string &listing) {
  std::string line;
  size_t from = 0;
  while (from < listing.size()) {
    size_t bar = listing.find(" | ", from);
    std::string piece = listing.substr(from, bar == std::string::npos ? std::string::npos : bar + 3 - from);
    if (!line.empty() && line.size() + piece.size() > listing_width) {
      msg_printf("%s\n", line.c_str());
      line.clear();
    }
    line += piece.substr(0, listing_width);
    from = bar == std::string::npos ? listing.size() : bar + 3;
  }
  if (!line.empty()) msg_printf("%s\n", line.c_str());
}

} // namespace

// Words count from 1, so tok[0] is skipped and an empty vector counts as no words. Verbs are tried
// before assignments: SIZE = 3 in separate words is the verb SIZE, while SIZE=3 in one word is no
// verb and becomes an assignment.
void compile_line(int stored, const char *source, const std::vector<std::string> &tok, std::vector<int32_t> &rec) {
  msg_line = stored;
  int ntok = tok.empty() ? 0 : static_cast<int>(tok.size()) - 1;
  CompileLine ln{tok, ntok, 1, rec, {}};
  ln.elements.reserve(8); // most lines hold fewer: one allocation, not one per doubling
  if (cs.block != blk_none) {
    block_line(ln, source);
  } else {
    if (zat_debug & debug_compiler) {
      for (int i = 1; i <= ntok; i++) msg_printf("{%s}%d ", ln.word(i), static_cast<int>(std::strlen(ln.word(i))));
      msg_printf("\n");
    }
    const char *verb = ln.word(1);
    if (ntok == 0) {
      ln.put_head(cmd_empty);
    } else if (int code = verb_lookup(verb); code != 0) {
      verb_line(ln, code, source, stored);
    } else if (verb[0] == '@') {
      ln.put_head(cmd_call);
      // Here the name is token 1, so the arguments start at token 2, one earlier than for CALL.
      ln.ct = 1;
      call_expr(ln, verb + 1);
    } else if (is(ln.word(2), "=")) {
      assignment(ln, verb, ln.word(3));
    } else if (const char *eq = std::strchr(verb, '='); eq && eq != verb) {
      // Splits at the first sign, so a later one stays in the value. A word that begins with "="
      // has no name to assign to and falls through to the message below.
      assignment(ln, std::string(verb, static_cast<size_t>(eq - verb)), eq + 1);
    } else {
      ln.put_head(cmd_empty);
      msg_printf("Unrecognized command verb {%s}   %d \n", verb, 0);
    }
  }
  // Listing a record costs more than compiling it: only when someone reads it.
  if ((zat_debug & debug_compiler) || cs.keep_listing) {
    cs.listing = ln.listing();
    if (zat_debug & debug_compiler) debug_listing(cs.listing);
  } else {
    cs.listing.clear();
  }
}

void compile_eof_check() {
  // Each at the line that opened it, in the order of the script.
  std::vector<OpenConstruct> left = cs.open;
  if (cs.block != blk_none) left.push_back({cmd_begin, cs.block, cs.block_start, cs.block_word});
  std::stable_sort(left.begin(), left.end(),
                   [](const OpenConstruct &a, const OpenConstruct &b) { return a.line < b.line; });
  for (const OpenConstruct &c : left) report_unclosed(c);
  cs.open.clear();
  cs.block = blk_none;
  cs.block_start = 0;
  cs.in_sub = false; // the next script starts outside it
}

void compile_reset() {
  bool listing = cs.keep_listing; // the caller's setting, not the run's
  cs = Compiler{};
  cs.keep_listing = listing;
}

bool compile_set_checks(bool on) {
  bool was = cs.checks;
  cs.checks = on;
  return was;
}

void markers_reset() { g_markers_reset(); }

// The reference stays good, but the next compile_line replaces or clears the text behind it.
const std::string &compile_listing() { return cs.listing; }

void compile_keep_listing(bool on) { cs.keep_listing = on; }

void compile_set_include(void (*fn)(const char *name)) { include_reader = fn; }
