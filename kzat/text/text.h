// The text operations the rest of kzat uses: typeset a text and draw it
// justified at the current point, measure its box (TWIDTH, THEIGHT, TDEPTH,
// axis labels), redraw the text last measured, the end point of the last
// text (XEND, YEND), and font names to numbers (CVTFONT, SET FONT).
//
// A text is compiled (tex.h), laid out (layout.h) and drawn in two passes:
// the first only measures, so that the justification can place the second.
// The current point is the same after a text as before it; the graphics
// font and height are those in effect at the end of the text.
//
// text_draw(text, width, just): draws text at the current point; width 0
//   means none (line feeds then force new lines).
// text_block(text, width, just): compiles, lays out and draws (or, while
//   measuring, only measures) text from the current point.
// text_measure(text, x1, x2, y2, y1): the box of text set at the origin
//   without a width (0s for an empty text); text_draw_last(just) draws it.
// text_end(text, x, y): the end point of text set at the origin.
// text_get_end(x, y): the end point of the last text drawn or measured.
// text_font_number(name): the number of the font called name; 1 after a
//   list of the valid names when there is none.
// text_font_constant(name, pcode): SET FONT at compile time: appends the
//   font's number as a constant item, or CVTFONT(name) for an expression.
// text_font_known(f): f is the number of a font of the list.
#pragma once
#include <cstdint>
#include <vector>

#include "kzat/text/tex.h"

void text_draw(const char *text, double width, int just);
void text_block(const char *text, double width, int just);
void text_measure(const char *text, double &x1, double &x2, double &y2, double &y1);
void text_draw_last(int just);
void text_end(const char *text, double &x, double &y);
void text_get_end(double &x, double &y);
int text_font_number(const char *name);
void text_font_constant(const char *name, std::vector<int32_t> &pcode);
bool text_font_known(int f);

// The pcode of the last text (for the tests and the benchmark).
const std::vector<int32_t> &text_last_pcode();
