// Characters as scripts type them. A script, or an include or big file, is
// UTF-8 when it is valid UTF-8 as a whole, and Latin-1 (one byte a
// character, as always) otherwise; the file's lines keep their bytes either
// way, so the string functions count bytes. When a text is drawn, each
// character goes where this module's table says:
//   U+00A0..U+00FF               the fonts' Latin-1 code (the same number)
//   typographic signs            the codes the text fonts hold them at
//   Greek letters, math symbols  the start-up definition that draws them
// A Latin-1 character whose font lacks it falls back on the definition the
// table gives (µ on \mu, ± on \pm), so that it is drawn all the same.
//
// The decoding itself is the basement's (kzat/base/utf8.h).
//
// charset_find(u): the table entry of character u, nullptr when none (the
//   Latin-1 range included).
// charset_unicode(code): the character a font code stands for.
// charset_set_utf8(on) / charset_utf8_texts(): whether the texts being run
//   come from a UTF-8 file; the driver sets it for every line it compiles or
//   runs.
#pragma once
#include <cstdint>

struct CharsetEntry {
  uint32_t unicode;   // the character
  int16_t code;       // the font code that draws it, -1 for none
  const char *markup; // what draws it when the font has no such code, or nullptr
  const char *name;   // how the README names it
};

const CharsetEntry *charset_find(uint32_t u);
uint32_t charset_unicode(int code);
void charset_set_utf8(bool on);
bool charset_utf8_texts();
