// Stroke fonts from Hershey glyph files (.jhf): one glyph a record of a
// 5-column number, a 3-column count of coordinate pairs, the left and right
// margins and the strokes, each coordinate a letter whose distance from "R"
// is the value, y growing downwards, " R" lifting the pen. The glyphs of a
// file take the codes 32, 33, ... in their order. They become strokes (moves
// and lines, then a stroke) scaled so that the capitals are cap_height high
// (ems); a symbol set, which has no capitals, takes the scale and baseline of
// the simplex roman.
//
// hershey_build(path, cap_height, has_capitals, font): compiles the font;
//   "" on success, else the reason.
#pragma once
#include <string>

#include "tools/fontc/fontfile.h"

std::string hershey_build(const std::string &path, double cap_height, bool has_capitals,
                          FontData &font);
