// What fontc reads from an OpenType font's own tables, through FreeType's
// access to the raw tables: the metrics a Type 1 font's metric file would
// give (names, widths, boxes, the pair kerning of the "kern" feature and the
// ligatures of the "liga" feature), and the constants, italic corrections
// and size variants of a math font's MATH table. Lengths come in 1000ths of
// the em, as in a metric file.
//
// opentype_metrics(path, afm): fills afm as afm_read would; "" on success,
//   else the reason. A ligature of three glyphs becomes the ligature of the
//   first two followed by the third (f f i: ff then i), as metric files
//   write it.
// opentype_math(path, math): the MATH table; "" on success, else the reason.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/fontc/afm.h"

// The MATH table's constants in the table's order (scriptPercentScaleDown
// first, radicalDegreeBottomRaisePercent last): percentages as they stand,
// lengths in 1000ths of the em.
constexpr int opentype_math_constants = 56; // as kzat/text/font.h's FONT_MATH_PARAMS

struct OpentypeMath {
  double constants[opentype_math_constants] = {};
  std::map<unsigned, double> italic;                  // glyph index -> italic correction
  std::map<unsigned, std::vector<unsigned>> variants; // glyph index -> vertical variants, growing
};

std::string opentype_metrics(const std::string &path, AfmFont &afm);
std::string opentype_math(const std::string &path, OpentypeMath &math);
