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
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void text_layout(std::vector<int32_t> &pcode, double width);
double text_set_glue(std::vector<int32_t> &pcode, size_t a, size_t b, double natural, double width,
                     double stretch, double shrink);
std::string text_pcode_dump(const std::vector<int32_t> &pcode);
