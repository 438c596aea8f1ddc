// The core's links to the modules above it. The font store, the glyph
// renderer, the typesetter and the subroutine store are wired in.
#include "kzat/graphics/links.h"

#include <string>

#include "kzat/text/font.h"
#include "kzat/text/myfont.h"
#include "kzat/text/text.h"
#include "lib/expr/sub.h"

void link_font_load(int font) { font_load(font); }
void link_font_make_room() { font_make_room(); }
void link_font_plotter() { font_plotter(); }
void link_font_char_box(int font, int code, double *x1, double *y1, double *x2, double *y2) {
  font_char_box(font, code, *x1, *y1, *x2, *y2);
}
void link_draw_glyph(int font, int code) { myfont_draw_char(font, code); }
int link_font_number(const char *name) { return text_font_number(name); }
void link_reset_chardefs() { text_reset_chardefs(); }
void link_text_draw(const char *text, double width, int just) { text_draw(text, width, just); }

int link_sub_find(const char *name) {
  int typ = 0, np = 0;
  return sub_find(name, &typ, &np);
}

void link_sub_call(int sub, double a, double b) {
  // A stack of its own: the two arguments, and room for the result the call leaves.
  double num[4] = {0, a, b, 0};
  std::string str[4];
  int count = 2;
  sub_call(sub, SubStack{num, str, &count, 3});
}

