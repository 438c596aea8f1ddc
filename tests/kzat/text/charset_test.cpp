// The character table.
#include <gtest/gtest.h>

#include <cstring>

#include "kzat/text/charset.h"

namespace {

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
