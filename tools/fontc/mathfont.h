// The two math fonts, laid out like TeX's math symbol and math italic fonts
// and drawn from an OpenType math font. Code 0 cannot be held by a vector
// file (its index word is the block length), so the minus of the symbol
// layout and the Gamma of the italic one are not there. The italic layout
// has a plus sign at 43, where TeX has a harpoon piece, for the PLUS marker.
// The symbol font then holds, from code 128, the minus, the math accents and
// the size variants of the delimiters, the radical and the big operators,
// and the MATH table's parameters; the records of both hold the italic
// corrections.
//
// mathfont_build(otf, symbols, font): compiles the symbol (true) or italic
//   layout; "" on success, else the reason (also when a glyph the markers
//   need is missing).
#pragma once
#include <string>

#include "tools/fontc/fontfile.h"

std::string mathfont_build(const std::string &otf, bool symbols, FontData &font);
