#include "kzat/compiler/compile.h"

#include <cassert>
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
#include "lib/expr/var.h"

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
  assert(area == rec_end_area && "the executor reads END's area from word 1");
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

void verb_line(CompileLine &ln, int code, const char *source, int stored) {
  ln.put_head(code);
  ln.ct = 2;
  switch (code) {
  case cmd_aline:
  case cmd_rline:
    xy(ln);
    qualifier_area(names_arrow, ln);
    break;
  case cmd_amove: xy(ln); break;
  case cmd_arc:
  case cmd_narc:
    num(ln);
    xy(ln);
    end_check(ln);
    break;
  case cmd_arcto:
    xy(ln);
    xy(ln);
    num(ln);
    end_check(ln);
    break;
  case cmd_begin: begin_line(ln); break;
  case cmd_bezier:
  case cmd_rbezier:
  case cmd_print:
    xy(ln);
    xy(ln);
    xy(ln);
    end_check(ln);
    break;
  case cmd_box:
    xy(ln);
    qualifier_area(names_box, ln);
    break;
  case cmd_circle:
    num(ln);
    qualifier_area(names_circle, ln);
    break;
  case cmd_closepath:
    if (ln.ntok >= 2) num(ln);
    break;
  case cmd_curve:
    while (ln.ntok - ln.ct + 1 >= 2) {
      ln.put_word(curve_point);
      xy(ln);
    }
    ln.put_word(curve_end);
    break;
  case cmd_define: define_line(ln); break;
  case cmd_dfont: {
    // The rest of the line is one string expression: the device font's name.
    std::string text;
    for (int i = 2; i <= ln.ntok; i++) text += std::string(i > 2 ? " " : "") + ln.word(i);
    ln.put_expr(text, 2);
    break;
  }
  case cmd_end: end_line(ln, stored); break;
  case cmd_else:
  case cmd_fclose:
  case cmd_fill:
  case cmd_gsave:
  case cmd_newpath:
  case cmd_reverse:
  case cmd_stroke:
  case cmd_grestore: end_check(ln); break;
  case cmd_fopen:
  case cmd_for: for_line(ln); break;
  case cmd_goto: msg_printf("Goto IS NOT implemented \n"); break;
  case cmd_icon:
  case cmd_rmove:
  case cmd_scale:
  case cmd_translate:
    xy(ln);
    end_check(ln);
    break;
  case cmd_if:
    num(ln);
    expect(ln, "THEN");
    end_check(ln);
    break;
  case cmd_include: include_line(ln); break;
  case cmd_input:
  case cmd_join:
    str(ln);
    ln.put_word(keyword_choice(names_join_types, ln));
    str(ln);
    qualifier_area(names_join, ln);
    break;
  case cmd_marker:
    marker_item(ln);
    if (!ln.at_end())
      num(ln);
    else
      ln.put_word(0);
    break;
  case cmd_move:
  case cmd_save:
  case cmd_draw:
  case cmd_bigfile:
    str(ln);
    end_check(ln);
    break;
  case cmd_next:
  case cmd_rotate:
    num(ln);
    end_check(ln);
    break;
  case cmd_pie:
    num(ln);
    xy(ln);
    qualifier_area(names_pie, ln);
    break;
  case cmd_region: msg_printf("Region IS NOT implemented, complain to your local MP   \n"); break;
  case cmd_set: set_line(ln); break;
  case cmd_size:
    xy(ln);
    qualifier_area(names_size, ln);
    break;
  case cmd_sub: sub_line(ln, stored); break;
  case cmd_text: verb_text(ln, source, "TEXT"); break;
  case cmd_until: msg_printf("Until IS NOT implemented, complain to your local MP  \n"); break;
  case cmd_while: msg_printf("While IS NOT implemented, complain to your local MP   \n"); break;
  case cmd_write: write_line(ln); break;
  case cmd_return: num(ln); break;
  case cmd_call: call_expr(ln, ln.word(2)); break;
  case cmd_postscript:
    str(ln);
    xy(ln);
    end_check(ln);
    break;
  case cmd_plotter:
    expect(ln, "FONTS");
    end_check(ln);
    break;
  case cmd_textdef: verb_text(ln, source, "TEXTDEF"); break;
  case cmd_defmarker:
    // defmarker name font code scale dx dy, read as plain numbers.
    g_defmarker(ln.word(2), ln.word(3), std::atoi(ln.word(4)), std::atof(ln.word(6)),
                std::atof(ln.word(7)), std::atof(ln.word(5)), 1);
    break;
  default: break; // "!": nothing
  }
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
