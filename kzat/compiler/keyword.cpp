#include "kzat/compiler/keyword.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "kzat/compiler/record.h"

namespace {

// Byte order, as strcmp compares.
constexpr bool name_less(const KeywordEntry &a, const KeywordEntry &b) {
  return std::string_view(a.name) < std::string_view(b.name);
}

// "Assignment" can never match an upper-cased script word: it only names the
// assignment statement in messages. The tokenizer ends a line at "!", so the
// entry "!" never matches an ordinary line either.
constexpr std::array<KeywordEntry, 62> verbs{{
    {"!",          cmd_comment},
    {"ALINE",      cmd_aline},
    {"AMOVE",      cmd_amove},
    {"ARC",        cmd_arc},
    {"ARCTO",      cmd_arcto},
    {"Assignment", cmd_assign},
    {"BEGIN",      cmd_begin},
    {"BEZIER",     cmd_bezier},
    {"BIGFILE",    cmd_bigfile},
    {"BOX",        cmd_box},
    {"CALL",       cmd_call},
    {"CIRCLE",     cmd_circle},
    {"CLOSEPATH",  cmd_closepath},
    {"CURVE",      cmd_curve},
    {"DEFINE",     cmd_define},
    {"DEFMARKER",  cmd_defmarker},
    {"DFONT",      cmd_dfont},
    {"DRAW",       cmd_draw},
    {"ELSE",       cmd_else},
    {"END",        cmd_end},
    {"FCLOSE",     cmd_fclose},
    {"FILL",       cmd_fill},
    {"FOPEN",      cmd_fopen},
    {"FOR",        cmd_for},
    {"GOTO",       cmd_goto},
    {"GRESTORE",   cmd_grestore},
    {"GSAVE",      cmd_gsave},
    {"ICON",       cmd_icon},
    {"IF",         cmd_if},
    {"INCLUDE",    cmd_include},
    {"INPUT",      cmd_input},
    {"JOIN",       cmd_join},
    {"MARKER",     cmd_marker},
    {"MOVE",       cmd_move},
    {"NARC",       cmd_narc},
    {"NEWPATH",    cmd_newpath},
    {"NEXT",       cmd_next},
    {"PIE",        cmd_pie},
    {"PLOTTER",    cmd_plotter},
    {"POSTSCRIPT", cmd_postscript},
    {"PRINT",      cmd_print},
    {"RBEZIER",    cmd_rbezier},
    {"REGION",     cmd_region},
    {"RETURN",     cmd_return},
    {"REVERSE",    cmd_reverse},
    {"RLINE",      cmd_rline},
    {"RMOVE",      cmd_rmove},
    {"ROT",        cmd_rotate},
    {"ROTATE",     cmd_rotate},
    {"SAVE",       cmd_save},
    {"SCALE",      cmd_scale},
    {"SET",        cmd_set},
    {"SIZE",       cmd_size},
    {"STROKE",     cmd_stroke},
    {"SUB",        cmd_sub},
    {"TEXT",       cmd_text},
    {"TEXTDEF",    cmd_textdef},
    {"TRAN",       cmd_translate},
    {"TRANSLATE",  cmd_translate},
    {"UNTIL",      cmd_until},
    {"WHILE",      cmd_while},
    {"WRITE",      cmd_write},
}};
static_assert(std::is_sorted(verbs.begin(), verbs.end(), name_less));

// Sorted at compile time from the list in keyword.h; "_" and "sub" share a
// code, as do "^" and "sup".
constexpr auto primitives = [] {
  std::array<KeywordEntry, 36> t{{
#define TEX_PRIM_ENTRY(name, code) {#name, prim_##name},
      TEX_PRIMITIVES(TEX_PRIM_ENTRY)
#undef TEX_PRIM_ENTRY
      {"^", prim_sup},
      {"_", prim_sub},
  }};
  std::sort(t.begin(), t.end(), name_less);
  return t;
}();
static_assert(std::is_sorted(primitives.begin(), primitives.end(), name_less));
static_assert(prim_setshape == 34 && primitives.back().name != nullptr);

} // namespace

int keyword_search(const char *name, const KeywordEntry *table, int n) {
  int low = 0, high = n - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = std::strcmp(name, table[middle].name);
    if (c < 0)
      high = middle - 1;
    else if (c > 0)
      low = middle + 1;
    else
      return middle;
  }
  return -1;
}

int verb_lookup(const char *word) {
  int i = keyword_search(word, verbs.data(), static_cast<int>(verbs.size()));
  return i < 0 ? 0 : verbs[i].code;
}

TexPrim text_primitive_lookup(const char *name) {
  int i = keyword_search(name, primitives.data(), static_cast<int>(primitives.size()));
  return i < 0 ? prim_none : static_cast<TexPrim>(primitives[i].code);
}

const char *verb_name(int code) {
  for (const KeywordEntry &e : verbs)
    if (e.code == code) return e.name;
  return "Keyword not found";
}
