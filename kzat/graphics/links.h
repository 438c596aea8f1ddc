// The graphics core's calls into modules that sit above it: the font store,
// the glyph renderer, the text typesetter and the subroutine store. Each link
// is one thin function here so that the core depends on those modules in
// exactly one place (links.cpp).
//
// link_font_load(f): makes sure font f's metrics are loaded.
// link_font_make_room(): gives loaded font data back to the system.
// link_font_plotter(): switches the plotter fonts to the plotter's own font.
// link_font_char_box(f, c, ...): character c's box in font f (0s when unknown).
// link_draw_glyph(f, c): draws glyph c of font f at the current point and height.
// link_font_number(name): the number of the font called name (1 when unknown).
// link_reset_chardefs(): the typesetter's character definitions back to "^", "_".
// link_text_draw(text, width, just): typesets text at the current point.
// link_sub_find(name): the subroutine's number, 0 when there is none.
// link_sub_call(sub, a, b): calls subroutine sub with the numbers a and b.
#pragma once

void link_font_load(int font);
void link_font_make_room();
void link_font_plotter();
void link_font_char_box(int font, int code, double *x1, double *y1, double *x2, double *y2);
void link_draw_glyph(int font, int code);
int link_font_number(const char *name);
void link_reset_chardefs();
void link_text_draw(const char *text, double width, int just);

int link_sub_find(const char *name);
void link_sub_call(int sub, double a, double b);
