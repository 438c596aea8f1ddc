// Paragraph layout of text pcode (tex.h): one walk over the words breaks
// the text into lines that fit a width, sets the glue of every line so that
// it fills the width when its stretch allows, and rewrites each break in
// place as a move back to the left margin and down to the next baseline.
// Lines are pushed further apart when the descenders of one and the
// ascenders of the next would come closer than a tenth of the spacing plus
// the line gap.
//
// text_layout(pcode, width): lays out the whole pcode for width cm.
// text_set_glue(pcode, a, b, natural, width, stretch, shrink): turns the glue
//   of words a..b into set glue filling width; returns the set width.
// text_pcode_dump(pcode): the readable listing the debug output prints.
// text_pcode_box(pcode, box): the extent of pcode set from the origin at
//   height 1 (until its first height change), its glue at natural width.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void text_layout(std::vector<int32_t> &pcode, double width);
double text_set_glue(std::vector<int32_t> &pcode, size_t a, size_t b, double natural, double width,
                     double stretch, double shrink);
std::string text_pcode_dump(const std::vector<int32_t> &pcode);

struct TexBox {
  double w = 0, h = 0, d = 0; // where the pen ends, height above and depth below the baseline
  double y = 0;               // where the pen ends vertically
  int last_font = 0;          // font of the last character, 0 for none
};
TexBox text_pcode_box(const std::vector<int32_t> &pcode);
