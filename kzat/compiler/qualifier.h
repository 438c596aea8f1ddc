// Compiling the values of a statement into its record (record.h): argument
// expressions, option values written by name or computed (colours, markers,
// justification, fonts), keyword choices and qualifier areas. Every item
// consumes the tokens it reads; a token past the end of the line reads as "".
//
// The builder notes what each element of the record is, so that a compiled
// record can be listed readably (debug output and tests).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzat/compiler/names.h"

enum class ElementKind : uint8_t {
  head,  // the command code
  word,  // a code word
  item,  // an expression or a constant item
  text,  // a zero-terminated text
  area,  // a qualifier area
};

struct Element {
  ElementKind kind; // what it is
  int pos;          // its first word
  int words;        // its size
};

// The line being compiled: its tokens, the current one, the record.
struct CompileLine {
  const std::vector<std::string> &tok; // tok[1 .. ntok] (token_words)
  int ntok;                      // tokens on the line
  int ct;                        // current token, from 1
  std::vector<int32_t> &rec;     // the record under construction
  std::vector<Element> elements; // what the record holds, in order

  // Token i, "" outside 1 .. ntok; the current token; whether the line is used up.
  const char *word(int i) const { return i >= 1 && i <= ntok ? tok[static_cast<size_t>(i)].c_str() : ""; }
  const char *cur() const { return word(ct); }
  bool at_end() const { return ct > ntok; }
  int size() const { return static_cast<int>(rec.size()); }

  void put_head(int32_t code);
  void put_word(int32_t w);
  void put_constant(int32_t value);
  void put_text(const std::string &text);
  // Reserves an area of n zero words; returns its first word.
  int put_area(int n);
  // Appends text compiled as an expression of type (0 any, 1 number, 2 string);
  // a failed compilation leaves the empty expression 1 0, so the record keeps
  // its layout. Returns the compiled type (0 after a failure).
  int put_expr(const std::string &text, int type);
  // Readable listing of the record: "BOX | EXPR 3: NUM 2 | ... | AREA 0 0 5 0 0 0 0 | CONST 7".
  std::string listing() const;
};

// Compiles the current token as an expression of type and consumes it.
int expr_item(CompileLine &ln, int type);
// Value of the table entry named by the current token, which is consumed.
// Unknown: "Found {%s} expecting one of: \n" and the names, three a line; 0.
int32_t keyword_choice(NameTable table, CompileLine &ln);
// Colour or fill: a name or "#RRGGBB" gives a constant item, "(" or a digit
// CVTGREY(token), a "$" CVTCOLOR(token), a call such as RGB(1,0,0) itself
// (with the tokens up to its closing bracket).
void color_item(CompileLine &ln);
// Marker: a name gives a constant item, "(" or a digit CVTINT(token), a "$" CVTMARKER(token).
void marker_item(CompileLine &ln);
// Justification: the plain code word (no item marker).
void just_item(CompileLine &ln);
// Font of SET FONT: the font list's compile-time form when one is installed,
// otherwise CVTFONT(token), which looks the name up when the line runs.
void font_item(CompileLine &ln);
using FontConstantFn = void (*)(const char *name, std::vector<int32_t> &pcode);
void qualifier_set_font_constant(FontConstantFn fn);
// Reserves the area over table and reads options from the current token on,
// until a word that is no option of the table (reported with the list).
void qualifier_area(NameTable table, CompileLine &ln);
