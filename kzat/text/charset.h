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
// charset_valid_utf8(bytes): whether bytes are valid UTF-8 (ASCII is).
// charset_utf8_prefix(bytes): how many bytes from the start are whole UTF-8
//   characters (all of them when bytes is valid UTF-8).
// charset_decode(s, i, u): the UTF-8 character at byte i into u; returns its
//   length in bytes, 0 when no valid sequence starts there.
// charset_find(u): the table entry of character u, nullptr when none (the
//   Latin-1 range included).
// charset_unicode(code): the character a font code stands for.
// charset_utf8(u): character u written in UTF-8 (for the messages).
// charset_set_utf8(on) / charset_utf8_texts(): whether the texts being run
//   come from a UTF-8 file; the driver sets it for every line it compiles or
//   runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct CharsetEntry {
  uint32_t unicode;   // the character
  int16_t code;       // the font code that draws it, -1 for none
  const char *markup; // what draws it when the font has no such code, or nullptr
  const char *name;   // how the README names it
};

bool charset_valid_utf8(const std::string &bytes);
size_t charset_utf8_prefix(const std::string &bytes);
size_t charset_decode(const std::string &s, size_t i, uint32_t &u);
const CharsetEntry *charset_find(uint32_t u);
uint32_t charset_unicode(int code);
std::string charset_utf8(uint32_t u);
void charset_set_utf8(bool on);
bool charset_utf8_texts();
