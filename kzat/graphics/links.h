// The graphics core's calls into modules that sit above it: the font store,
// the glyph renderer, the text typesetter, the marker tables and the
// subroutine store. Each link is one thin function here so that the core
// depends on those modules in exactly one place (links.cpp).
//
// link_font_load(f): makes sure font f's metrics are loaded.
// link_font_plotter(): switches the plotter fonts to the plotter's own font.
// link_font_char_box(f, c, ...): character c's box in font f (0s when unknown).
// link_draw_glyph(f, c): draws glyph c of font f at the current point and height.
// link_font_number(name): the number of the font called name (1 when unknown).
// link_reset_chardefs(): the typesetter's character definitions back to "^", "_".
// link_text_draw(text, width, just): typesets text at the current point.
// link_font_marker_count() / link_font_marker(n): the font-marker table,
//   entries from 1; link_font_marker_resolve stores the first-use font and offsets.
// link_sub_marker_count() / link_sub_marker(i): the subroutine-marker table,
//   positions from 0; link_sub_marker_set_index stores the looked-up number.
// link_sub_find(name): the subroutine's number, 0 when there is none.
// link_sub_call(sub, a, b): calls subroutine sub with the numbers a and b.
#pragma once
#include <string>

void link_font_load(int font);
void link_font_plotter();
void link_font_char_box(int font, int code, double *x1, double *y1, double *x2, double *y2);
void link_draw_glyph(int font, int code);
int link_font_number(const char *name);
void link_reset_chardefs();
void link_text_draw(const char *text, double width, int just);

struct link_font_marker_rec {
  std::string font_name; // a font of the font list
  int font;              // 0 not looked up yet, -1 look up and centre on first use
  int code;              // character code
  double dx, dy;         // offset of the glyph origin, in marker heights
  double scale;          // multiplier of the requested size
};
int link_font_marker_count();
link_font_marker_rec link_font_marker(int n);
void link_font_marker_resolve(int n, int font, double dx, double dy);

struct link_sub_marker_rec {
  std::string sub_name; // the subroutine that draws the marker
  int index;            // -1 not looked up yet, 0 not found, else its number
};
int link_sub_marker_count();
link_sub_marker_rec link_sub_marker(int i);
void link_sub_marker_set_index(int i, int index);
int link_sub_find(const char *name);
void link_sub_call(int sub, double a, double b);
