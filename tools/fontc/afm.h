// Adobe font metric files: the character metrics, ligatures and kerning pairs
// that come with a Type 1 font. Only what the metric files need is read.
//
// afm_read(path, afm): reads the file; "" on success, else the reason.
#pragma once
#include <map>
#include <string>
#include <vector>

struct AfmChar {
  int code = -1;            // the font's own code, -1 when unencoded
  double wx = 0;            // advance width, in 1000ths of the em
  double box[4] = {};       // llx lly urx ury
  std::map<std::string, std::string> ligs; // follower name -> ligature name
};

struct AfmKern {
  std::string first, second; // glyph names
  double amount;             // in 1000ths of the em
};

struct AfmFont {
  std::string font_name;               // FontName
  std::map<std::string, AfmChar> chars; // by glyph name
  std::vector<AfmKern> kerns;          // KPX pairs in file order
  double italic_angle = 0;             // degrees, negative leaning right
  double bbox[4] = {};                 // FontBBox
  double cap_height = 0;               // CapHeight, 0 when absent
  bool fixed_pitch = false;            // IsFixedPitch
};

std::string afm_read(const std::string &path, AfmFont &afm);
