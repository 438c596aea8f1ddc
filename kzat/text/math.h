// Math mode of the text compiler: the text between $ and $ ($$ and $$ for
// display style) set as TeX sets a formula, by the rules of Appendix G of
// the TeXbook. The formula is parsed into a list of atoms (ordinary,
// operator, binary, relation, open, close, punctuation, inner; fractions,
// radicals, accents, \left … \right), turned into boxes with TeX's
// spacing table and its script, fraction, radical, limit and delimiter
// rules, and written as the same text pcode (characters, moves, rules,
// height changes) the rest of the text is made of. Every length comes from
// the math symbol font's parameters (its OpenType MATH table, which fontc
// keeps in the metric file), scaled to the size of the style.
//
// math_typeset(src, display, env, pc): appends the pcode of formula src,
//   the pen back on the baseline after it; problems are reported naming
//   text (the whole text the formula is in) and what is missing, and the
//   rest is set.
// math_is_word(name): whether the math stage reads control word name itself
//   (the macro expander leaves such words alone inside a formula).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What math mode takes from the text compiler that calls it.
struct MathEnv {
  int symbols;      // the math symbol font (family 2), with the parameters
  int italic;       // math italic letters (family 1)
  int roman;        // upright digits, punctuation and operator names
  int bold, sans, text_italic; // \mathbf \mathsf \mathit
  double size;      // text height of text style, cm
  const std::string *text; // the whole text, for the messages
  // The mathchardef of name: family*256 + code, or -1 for none.
  long (*mathchar)(const std::string &name);
  // The font of math family f in text style.
  int (*family_font)(int f);
  // Compiles src as ordinary text at height hei (\text{}).
  void (*compile_text)(const std::string &src, double hei, std::vector<int32_t> &pc);
};

void math_typeset(const std::string &src, bool display, const MathEnv &env, std::vector<int32_t> &pc);
bool math_is_word(const std::string &name);
