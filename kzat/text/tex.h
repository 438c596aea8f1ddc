// The text compiler: ZAT-TEX markup to text pcode.
//
// Every text a script draws goes through here. The markup is expanded first
// (macros with up to eight parameters and character definitions replaced by
// their texts), then compiled into text pcode: characters with their advance
// widths, interword glue, moves, rules, height changes and forced breaks. The
// layout (layout.h) breaks the pcode into lines and the drawing pass (text.h)
// puts it on the page. Definitions live for the whole run; \presave writes
// them to exe/inittex.ini, which the first text of every later run reads.
//
// Text pcode, 32-bit words; an operation word holds a small integer, lengths
// are 32-bit floats in cm:
//
//   1  char    font*256+code (int)  advance (float, times the height)
//   2  glue    natural  stretch  shrink
//   3  setglue width    old stretch  old shrink    (glue after line breaking)
//   4  move    dx  dy
//   5  newline 0.0 0.0
//   6  rule    width  height
//   7  colour  colortyp
//   8  height  text height
//   9  font    font number
//  10  para    0.0 0.0
//  11  mrule   width  height (a rule of math: a fraction's or a radical's;
//               where the device cannot fill, a line along its middle)
//  20  nothing
//   A word 0 where an operation is expected is stepped over.
//
// inittex.ini, little-endian: int16 family fonts[64]; double family sizes[64]
// (16 families by 4 styles, family-major); the first 256 bytes of the
// \mathcode table; macro records {int16 chain, int16 params, name, body}
// ended by int16 4095; math-character records {int16 chain, int16 code,
// name} ended by 4095; 256 character definitions. Texts are counted: one
// length byte and that many characters.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

enum TexOp : int32_t {
  tex_char = 1,
  tex_glue = 2,
  tex_setglue = 3,
  tex_move = 4,
  tex_newline = 5,
  tex_rule = 6,
  tex_colour = 7,
  tex_height = 8,
  tex_font = 9,
  tex_para = 10,
  tex_mathrule = 11,
  tex_nothing = 20,
};

// Words an item occupies, 0 for a word that is no operation.
constexpr int tex_op_size(int32_t op) {
  switch (op) {
  case tex_char: case tex_move: case tex_newline: case tex_rule: case tex_para: case tex_mathrule: return 3;
  case tex_glue: case tex_setglue: return 4;
  case tex_colour: case tex_height: case tex_font: return 2;
  case tex_nothing: return 1;
  default: return 0;
  }
}

// One pass over text pcode, item by item. Every pass (layout, glue setting,
// drawing, the dump) walks the words with this, so that they agree on what
// an item is; each decides for itself what to do with a word that is no
// whole item.
enum class TexWord {
  item, // a whole item
  zero, // a word 0, stepped over
  dud,  // a word that is no operation
  cut,  // an item that the end of the pcode cuts short
};

struct TexItem {
  size_t at;    // index of the operation word
  int32_t op;   // the operation word
  int size;     // words of the item (0 for zero and dud words)
  TexWord kind; // what the word is
};

// next(it): the word at the walk's position, false at the end; the walk
//   moves on by the item, or by one word when it is no whole item.
// seek(i): the next word looked at is word i (the layout walks a line again).
class TexWalk {
public:
  explicit TexWalk(const std::vector<int32_t> &pc, size_t from = 0, size_t to = SIZE_MAX)
      : pc_(pc), at_(from), end_(to) {}
  bool next(TexItem &it) {
    if (at_ >= std::min(end_, pc_.size())) return false;
    int32_t op = pc_[at_];
    int size = tex_op_size(op);
    TexWord kind = op == 0 ? TexWord::zero : size == 0 ? TexWord::dud
                 : at_ + static_cast<size_t>(size) > pc_.size() ? TexWord::cut : TexWord::item;
    it = {at_, op, size, kind};
    at_ += kind == TexWord::item ? static_cast<size_t>(size) : 1;
    return true;
  }
  void seek(size_t i) { at_ = i; }

private:
  const std::vector<int32_t> &pc_; // the pcode walked
  size_t at_;                      // next word looked at
  size_t end_;                     // words from here on are not walked
};

// A float parameter word and back.
inline int32_t tex_word(double v) {
  float f = static_cast<float>(v);
  int32_t w;
  static_assert(sizeof f == sizeof w);
  std::memcpy(&w, &f, sizeof w);
  return w;
}
inline double tex_float(int32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// Character categories.
enum TexCat : uint8_t {
  cat_invalid = 0,     // reported and skipped
  cat_letter = 1,      // forms control sequence names
  cat_space = 2,       // interword glue, one for a run of them
  cat_ignored = 3,     // skipped
  cat_ignored_too = 4, // skipped
  cat_eol = 5,         // forces a new line
  cat_escape = 6,      // starts a control sequence
  cat_begin = 7,       // opens a group
  cat_end = 8,         // closes a group
  cat_unspace = 9,     // skipped, but a space after it counts again
  cat_other = 10,      // drawn like a letter
  cat_para = 11,       // paragraph break
};

constexpr int text_minus_code = 157;      // the true minus of the text fonts
constexpr int text_math_minus_code = 128; // and of the math symbol font
// The accents of the math symbol font (after the minus), for math mode and
// \accent: hat, bar, vector arrow, dot, tilde, acute (the Greek tonos), dieresis.
constexpr int text_accent_hat = 129, text_accent_bar = 130, text_accent_vec = 131, text_accent_dot = 132,
              text_accent_tilde = 133, text_accent_acute = 134, text_accent_dieresis = 135;
constexpr int tex_expand_limit = 300;   // replacements in one text before "Loop in text macros"
constexpr size_t tex_text_max = 65536;  // characters of an expanded text; beyond, it is cut
// Characters all the expansions of one text give together (the text, its
// arguments, the markup of its characters): a table entry that expands to
// thousands of characters cannot make every character of a text that long.
constexpr size_t tex_text_total = 16 * tex_text_max;
constexpr int tex_chains = 101;         // hash chains of the macro and math-character tables
constexpr int tex_end_records = 4095;   // ends the record lists of inittex.ini

// Layout spacing the markup changes (\lineskip, \parskip, \linegap).
struct TexSpacing {
  double lineskip = 1.0; // line spacing factor, reset by every text command
  double parskip = 2.5;  // paragraph spacing factor, reset by every text command
  double linegap = 0.0;  // extra cm between lines, kept across texts
};

// text_init(): first call only: categories, inittex.ini, the built-in macros.
// text_macro_expand(src, out): out := src with macros and character
//   definitions expanded; fatal after 300 replacements.
// text_compile(text, pcode): appends the pcode of an expanded text.
// text_lines_at(lines): the texts compiled from now on are a block's lines,
//   the i-th (after i line feeds) written on script line lines[i]: messages
//   about it name that line. Empty: messages stay at msg_line.
void text_init();
// text_expand_start(): a new text: its expansions start a new tex_text_total
//   and may say once again that it was cut.
void text_expand_start();
void text_macro_expand(const std::string &src, std::string &out);
void text_compile(const std::string &text, std::vector<int32_t> &pcode);
void text_lines_at(const std::vector<int> &lines);

// text_reset_chardefs(): forgets every character definition, then "^" is
//   "\sup " and "_" is "\sub " again (each new page).
// text_define(text): TEXTDEF: runs the text only for its definitions.
// text_save_definitions(): writes exe/inittex.ini (\presave).
void text_reset_chardefs();
void text_define(const char *text);
void text_save_definitions();

// The compiler's current font and height (the layout and drawing read them,
// text commands set them from the graphics state), the base height of the
// current text command, and the category of one character (a text without
// a width makes the line feed force a new line).
int text_cur_font();
double text_cur_hei();
void text_set_cur(int font, double hei);
void text_set_base_hei(double hei);
void text_set_category(int c, int cat);
TexSpacing &text_spacing();

// Hash of a definition's name: h*31 + c over its signed bytes, 16 bits, mod 101.
int text_hash(const std::string &name);

// For the tests: forget every definition and table (as before the first text)
// and take inittex.ini from path instead of exe/ ("" for exe/).
void text_reset_all(const std::string &ini_path = "");
