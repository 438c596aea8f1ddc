// Text fonts from a Type 1 outline and its metric file. A Latin-1 font puts
// the ISO Latin-1 characters at codes 32..255 and each ligature glyph at a
// free code from 128 on; a symbol font keeps the codes of its own encoding.
// Widths, boxes and kerning pairs come from the metric file; the ligatures
// are those it lists, plus the f-ligatures of the glyphs it has when it lists
// none (a fixed-pitch font gets no f-ligatures, as a typewriter has none).
//
// An OpenType font gives the same from its own tables (opentype.h), always
// in the Latin-1 layout.
//
// textfont_build(t1, afm, latin1, font): compiles the font; "" on success,
//   else the reason.
// textfont_build_otf(otf, font): the same from an OpenType font.
#pragma once
#include <string>

#include "tools/fontc/fontfile.h"

std::string textfont_build(const std::string &t1, const std::string &afm, bool latin1,
                           FontData &font);
std::string textfont_build_otf(const std::string &otf, FontData &font);
