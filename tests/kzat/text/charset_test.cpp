// The character table and UTF-8 decoding.
#include <gtest/gtest.h>

#include <cstring>

#include "kzat/text/charset.h"

namespace {

TEST(Charset, DecodesValidSequencesAndRefusesTheRest) {
  struct Case {
    const char *bytes;
    uint32_t u;  // the character at byte 0
    size_t len;  // 0: no character starts there
  };
  const Case cases[] = {
      {"A", 'A', 1},
      {"\xc3\xa9", 0xE9, 2},          // e acute
      {"\xe2\x86\x92", 0x2192, 3},    // right arrow
      {"\xf0\x9d\x9b\xbc", 0x1D6FC, 4},
      {"\xe9t\xe9", 0, 0},            // Latin-1 e acute
      {"\xc3", 0, 0},                 // cut short
      {"\xc0\xa9", 0, 0},             // overlong
      {"\xe0\x80\xaf", 0, 0},         // overlong
      {"\xed\xa0\x80", 0, 0},         // surrogate
      {"\xf4\x90\x80\x80", 0, 0},     // beyond Unicode
      {"\xa9", 0, 0},                 // a continuation byte alone
  };
  for (const Case &c : cases) {
    uint32_t u = 0;
    std::string s = c.bytes;
    EXPECT_EQ(charset_decode(s, 0, u), c.len) << c.bytes;
    if (c.len) {
      EXPECT_EQ(u, c.u) << c.bytes;
      EXPECT_EQ(charset_utf8(u), s.substr(0, c.len));
    }
    EXPECT_EQ(charset_valid_utf8(s), c.len == s.size()) << c.bytes;
  }
  EXPECT_TRUE(charset_valid_utf8("plain ASCII"));
  EXPECT_TRUE(charset_valid_utf8(""));
}

TEST(Charset, TableSaysWhereEachCharacterGoes) {
  struct Case {
    uint32_t u;
    int code;
    const char *markup;
  };
  const Case cases[] = {
      {0x00B1, 0xB1, "\\pm"},   // Latin-1, with a stand-in where a font lacks it
      {0x03B1, -1, "\\alpha"},
      {0x0391, 'A', nullptr},   // a Greek capital that is the Latin letter
      {0x2264, -1, "\\le"},
      {0x2192, -1, "\\rightarrow"},
      {0x2013, 0x96, "-"},
      {0x2019, 39, nullptr},
      {0x221E, -1, "\\infty"},
  };
  for (const Case &c : cases) {
    const CharsetEntry *e = charset_find(c.u);
    ASSERT_NE(e, nullptr) << std::hex << c.u;
    EXPECT_EQ(e->code, c.code) << std::hex << c.u;
    EXPECT_STREQ(e->markup, c.markup) << std::hex << c.u;
  }
  EXPECT_EQ(charset_find(0x00E9), nullptr); // plain Latin-1: its own code
  EXPECT_EQ(charset_find(0x4E2D), nullptr);
  // Font codes back to characters, for the messages.
  EXPECT_EQ(charset_unicode(0xE9), 0xE9u);
  EXPECT_EQ(charset_unicode(0x96), 0x2013u);
  EXPECT_EQ(charset_unicode(0x81), 0x81u);
}

} // namespace
