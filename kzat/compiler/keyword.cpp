/*
 * Builds two name-to-code tables during compilation and answers lookups in them at run time. Both
 * word lookups go through keyword_search, which relies on the byte order the tables are sorted
 * into, so name_less and strcmp have to agree. verb_name goes the other way, from code to name,
 * and scans the table because it is not ordered by code.
 */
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

// Sorted at compile time from the verb list and its synonyms (verbs.h).
constexpr auto verbs = [] {
#define ZAT_VERB_ONE(...) +1
  // Each list entry expands to +1, so three entries would give 0 +1 +1 +1 = 3 and the array fits
  // both lists without a hand-kept count.
  std::array<KeywordEntry, 0 ZAT_VERBS(ZAT_VERB_ONE) ZAT_VERB_SYNONYMS(ZAT_VERB_ONE)> t{{
#undef ZAT_VERB_ONE
#define ZAT_VERB_ENTRY(id, code, name, compile, run) {name, cmd_##id},
      ZAT_VERBS(ZAT_VERB_ENTRY)
#undef ZAT_VERB_ENTRY
#define ZAT_VERB_SYNONYM(id, name) {name, cmd_##id},
      ZAT_VERB_SYNONYMS(ZAT_VERB_SYNONYM)
#undef ZAT_VERB_SYNONYM
  }};
  std::sort(t.begin(), t.end(), name_less);
  return t;
}();
static_assert(std::is_sorted(verbs.begin(), verbs.end(), name_less));

// Sorted at compile time from the list in keyword.h; "_" and "sub" share a
// code, as do "^" and "sup".
constexpr auto primitives = [] {
  // 36 listed primitives plus the two symbol names make 38, so a primitive added to the list needs
  // a larger bound.
  std::array<KeywordEntry, 38> t{{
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
static_assert(prim_accent == 36 && primitives.back().name != nullptr);

} // namespace

int keyword_search(const char *name, const KeywordEntry *table, int n) {
  int low = 0, high = n - 1;
  // An empty table starts with high at -1, so the loop is skipped and -1 returned.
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
