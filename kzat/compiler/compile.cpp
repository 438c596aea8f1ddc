#include "kzat/compiler/compile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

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

struct Compiler {
  int block = blk_none; // open raw-text block type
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
int str(CompileLine &ln) { return expr_item(ln, 2); }

void xy(CompileLine &ln) {
  if (ln.at_end()) msg_printf("Expecting x expression on end of line\n");
  num(ln);
  if (ln.at_end()) msg_printf("Expecting y expression on end of line\n");
  num(ln);
}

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
  std::string upper(source);
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t at = upper.find(verb);
  if (at == std::string::npos) {
    msg_printf("what the shit \n");
    return;
  }
  size_t from = at + std::strlen(verb) + 1;
  ln.put_text(from < upper.size() ? std::string(source + from) : std::string());
  ln.ct = ln.ntok + 1;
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

void for_line(CompileLine &ln) {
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
  ln.put_expr(start, 1);
  expect(ln, "TO");
  num(ln);
  qualifier_area(names_step, ln);
}

void begin_line(CompileLine &ln) {
  int type = keyword_choice(names_blocks, ln);
  ln.put_word(type);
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
  case blk_text:
    qualifier_area(names_begin_text, ln);
    ln.put_word(0);
    cs.block = type;
    break;
  case blk_graph:
  case blk_xaxis:
  case blk_yaxis:
  case blk_x2axis:
  case blk_y2axis:
  case blk_key:
  case blk_table:
    ln.put_word(0);
    cs.block = type;
    break;
  default: break; // IF, CURVE, ORIGIN, CLIP and an unknown type: nothing more
  }
}

void end_line(CompileLine &ln, int stored) {
  int area = ln.size();
  ZAT_CHECK(area == rec_end_area, "the executor reads END's area from word 1");
  qualifier_area(names_blocks, ln);
  if (ln.rec[static_cast<size_t>(area + slot_end_type - 1)] == blk_sub) {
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
    case set_fontlwidth: num(ln); break;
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

void define_line(CompileLine &ln) {
  expect(ln, "MARKER");
  if (ln.ntok < 4) {
    // A marker needs both its name and the subroutine that draws it.
    msg_printf("Expecting {%s} found {%s} %d \n", "subroutine name", ln.word(4), 4);
    ln.ct = ln.ntok + 1;
    return;
  }
  g_defmarker_sub(ln.word(3), ln.word(4));
  ln.ct = 5;
  end_check(ln);
}

void (*include_reader)(const char *name) = nullptr; // the driver's, from compile_set_include

void include_line(CompileLine &ln) {
  std::string name = ln.word(2);
  // A quoted name keeps its case and may hold blanks; the quotes are no part of it.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (include_reader) include_reader(name.c_str());
  ln.ct = 3;
  end_check(ln);
}

void write_line(CompileLine &ln) {
  while (!ln.at_end()) {
    ln.put_word(cmd_write);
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

void put_begin(CompileLine &ln, const VerbSource &) { begin_line(ln); }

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
void put_for(CompileLine &ln, const VerbSource &) { for_line(ln); }
void put_goto(CompileLine &, const VerbSource &) { msg_printf("Goto IS NOT implemented \n"); }

void put_if(CompileLine &ln, const VerbSource &) {
  num(ln);
  expect(ln, "THEN");
  end_check(ln);
}

void put_include(CompileLine &ln, const VerbSource &) { include_line(ln); }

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
    return;
  }
  ln.put_word(cs.block);
  ln.put_text(source);
}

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
      ln.ct = 1;
      call_expr(ln, verb + 1);
    } else if (is(ln.word(2), "=")) {
      assignment(ln, verb, ln.word(3));
    } else if (const char *eq = std::strchr(verb, '='); eq && eq != verb) {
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
  if (cs.block != blk_none) msg_printf("END OF FILE while in block type %d \n", cs.block);
  cs.block = blk_none;
  // An unterminated SUB is not reported, but the next script starts outside it.
  cs.in_sub = false;
}

void markers_reset() { g_markers_reset(); }

const std::string &compile_listing() { return cs.listing; }

void compile_keep_listing(bool on) { cs.keep_listing = on; }

void compile_set_include(void (*fn)(const char *name)) { include_reader = fn; }
