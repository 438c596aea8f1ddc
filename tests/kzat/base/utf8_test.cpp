// UTF-8 decoding, encoding and the whole-file check.
#include <gtest/gtest.h>

#include <string>

#include "kzat/base/utf8.h"

namespace {

TEST(Utf8, DecodesValidSequencesAndRefusesTheRest) {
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
    EXPECT_EQ(utf8_decode(s, 0, u), c.len) << c.bytes;
    if (c.len) {
      EXPECT_EQ(u, c.u) << c.bytes;
      EXPECT_EQ(utf8_encode(u), s.substr(0, c.len));
    }
    EXPECT_EQ(utf8_valid(s), c.len == s.size()) << c.bytes;
  }
  EXPECT_TRUE(utf8_valid("plain ASCII"));
  EXPECT_TRUE(utf8_valid(""));
}

} // namespace
