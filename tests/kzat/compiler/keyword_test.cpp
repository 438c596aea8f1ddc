// The verb and text-primitive tables: lookups at both ends, shared codes and
// the reverse lookup the executor names commands with.
#include <gtest/gtest.h>

#include <string>

#include "kzat/compiler/keyword.h"

namespace {

// Matching is exact and case-sensitive: ALIN and ALINEX both miss ALINE, and Assignment is found
// only in mixed case. A miss, the empty word included, gives 0.
TEST(Keyword, VerbLookup) {
  struct Case {
    const char *word;
    int code;
  } cases[] = {
      {"!", 53},       {"WRITE", 49},  {"ALINE", 1},      {"ROT", 38},     {"ROTATE", 38},
      {"TRAN", 46},    {"TRANSLATE", 46}, {"DEFMARKER", 60}, {"TEXTDEF", 59}, {"Assignment", 51},
      {"aline", 0},    {"Aline", 0},   {"ASSIGNMENT", 0}, {"", 0},         {"ZZZ", 0},
      {"ALIN", 0},     {"ALINEX", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(verb_lookup(c.word), c.code) << c.word;
}

// Names are not trimmed or case-folded, so "frac " with its trailing blank and "Sub" give 0, while
// "^" and "sup" share 23.
TEST(Keyword, TextPrimitiveLookup) {
  struct Case {
    const char *name;
    int code;
  } cases[] = {
      {"^", 23},   {"sup", 23}, {"_", 22},        {"sub", 22},  {"underline", 26},
      {"parskip", 1}, {"rule", 33}, {"mathchardef", 11}, {"Sub", 0}, {"frac ", 0}, {"", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(text_primitive_lookup(c.name), c.code) << c.name;
}

TEST(Keyword, VerbNameIsTheFirstEntryWithTheCode) {
  struct Case {
    int code;
    // Held as std::string so that EXPECT_EQ compares the text, not pointers.
    std::string name;
  } cases[] = {
      {38, "ROT"}, {46, "TRAN"}, {53, "!"}, {51, "Assignment"}, {49, "WRITE"},
      {0, "Keyword not found"}, {61, "INSET"}, {62, "PANEL"}, {63, "Keyword not found"}, {-1, "Keyword not found"},
  };
  for (const Case &c : cases) EXPECT_EQ(verb_name(c.code), c.name) << c.code;
}

TEST(Keyword, SearchOfAnEmptyRangeFindsNothing) {
  KeywordEntry one[] = {{"A", 1}};
  // The count bounds the search, not the array: "A" is there, yet a count of 0 gives -1.
  EXPECT_EQ(keyword_search("A", one, 0), -1);
  // The result is the entry's position, 0, not its code, 1.
  EXPECT_EQ(keyword_search("A", one, 1), 0);
}

} // namespace
