// The recipes of the fonts fontc builds, and the font list (font.dat) made
// from them. A recipe line: number, name, kind, source, and a description
// that ends the line; "#" starts a comment. Kinds:
//   latin1      Type 1 outline and metric file, ISO Latin-1 codes
//   otf         OpenType text font, ISO Latin-1 codes
//   symbol      Type 1 outline and metric file, the font's own codes
//   texsy texmi the math symbol and math italic layouts of an OpenType font
//   marker      the marker shapes, made by fontc (source "-")
//   hershey     Hershey strokes scaled by their capitals
//   hersheysym  Hershey strokes of a set without capitals
//
// fontlist_read(path, recipes): "" on success, else the reason (with the line).
// fontlist_text(recipes): the font list naming NAME.FMT and NAME.FVE.
#pragma once
#include <string>
#include <vector>

struct Recipe {
  int number = 0;          // font number, 1..99
  std::string name;        // font name, upper case
  std::string kind;        // one of the kinds above
  std::string source;      // file base name (or file name) of the source
  std::string description; // what the font is, for the list's fifth field
};

std::string fontlist_read(const std::string &path, std::vector<Recipe> &recipes);
std::string fontlist_text(const std::vector<Recipe> &recipes);
