/*
 * Converts between UTF-8 bytes and code points, with the prefix and validity tests both resting on
 * the one strict decoder.
 */
#include "kzat/base/utf8.h"

size_t utf8_decode(const std::string &s, size_t i, uint32_t &u) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    u = c;
    return 1;
  }
  // Lead bytes F5 to FF get 3 here; the next test rejects them, and also a sequence cut off by the
  // end of s.
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
  // Leaves the lead byte's payload bits: the mask is 0x1F for n = 2, 0x0F for 3 and 0x07 for 4.
  uint32_t v = c & (0x7F >> n);
  for (size_t k = 1; k < n; k++) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    v = v << 6 | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are no characters.
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  u = v;
  return n;
}

size_t utf8_prefix(const std::string &bytes) {
  uint32_t u;
  size_t i = 0;
  // Length 0 has to end the loop, since i would not advance past a bad byte.
  for (size_t n; i < bytes.size() && (n = utf8_decode(bytes, i, u)) > 0;) i += n;
  return i;
}

bool utf8_valid(const std::string &bytes) { return utf8_prefix(bytes) == bytes.size(); }

std::string utf8_encode(uint32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | u >> 6);
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits, then 6 and 6.
    s += static_cast<char>(0xE0 | u >> 12);
    s += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | u >> 18);
    s += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}
