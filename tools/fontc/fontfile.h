// One compiled font, and its writing as a metric file (.FMT) and a vector
// file (.FVE) in the layouts drawn in kzat/text/font.h and kzat/text/myfont.h.
// The writers refuse what the formats cannot hold: a code outside 1..255 (the
// index word of code 0 holds the block length, and the lists end at a zero
// byte), more than 255 ligatures or kerns for one character, and a glyph data
// block over 65535 bytes.
//
// A math font's parameters and size variants follow the metric file's
// terminating zero (kzat/text/font.h draws the block).
//
// fontfile_fmt(font, bytes) / fontfile_fve(font, bytes): the file's bytes;
//   "" on success, else the reason.
// fontfile_write(path, bytes): writes a file; "" on success, else the reason.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FontChar {
  float width = 0;                 // advance, per unit of text height
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // box, per unit of text height
  std::vector<uint8_t> program;    // glyph program with its end command
  float italic = 0;                // italic correction (math fonts), the record's second value
};

struct FontLig {
  int next;   // the character that follows
  int result; // the character that replaces the pair
};

struct FontKern {
  int next;     // the character that follows
  float amount; // added to the first character's width
};

// Glyphs of growing size that stand for one character (math delimiters and
// operators): count codes from first.
struct FontVariants {
  uint32_t unicode; // the character
  int first;        // code of the smallest
  int count;        // how many
};

struct FontData {
  std::string name;                     // font name, for messages
  int16_t encoding = 0;                 // header word, see fontc's recipes
  float header[15] = {};                // f0 .. f14 of the metric header
  std::map<int, FontChar> chars;        // by character code
  std::map<int, std::vector<FontLig>> ligs;   // by first character
  std::map<int, std::vector<FontKern>> kerns; // by first character
  std::vector<float> math;              // math font parameters, none in a text font
  std::vector<FontVariants> variants;   // size variants of a math font
};

std::string fontfile_fmt(const FontData &f, std::vector<uint8_t> &bytes);
std::string fontfile_fve(const FontData &f, std::vector<uint8_t> &bytes);
std::string fontfile_write(const std::string &path, const std::vector<uint8_t> &bytes);
