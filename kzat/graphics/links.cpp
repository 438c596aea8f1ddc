// The core's links to the modules above it. The font store, the glyph
// renderer and the subroutine store are wired in; until the typesetter and
// the marker tables are merged in, their links do nothing and answer "nothing
// known" (no text is set, no marker exists), except the font-name lookup below.
#include "kzat/graphics/links.h"

#include <cctype>
#include <string>

#include "kzat/text/font.h"
#include "kzat/text/myfont.h"
#include "lib/expr/sub.h"

void link_font_load(int font) { font_load(font); }
void link_font_plotter() { font_plotter(); }
void link_font_char_box(int font, int code, double *x1, double *y1, double *x2, double *y2) {
  font_char_box(font, code, *x1, *y1, *x2, *y2);
}
void link_draw_glyph(int font, int code) { myfont_draw_char(font, code); }
// Until the typesetter's font-name lookup (with its list of valid names) is
// merged in, names are looked up in the font list directly.
int link_font_number(const char *name) {
  std::string want = name;
  for (char &c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (font_highest() == 0) font_read_list();
  for (int f = 1; f <= font_highest(); f++)
    if (font_name(f) == want) return f;
  return 1;
}
void link_reset_chardefs() {}
void link_text_draw(const char *, double, int) {}

int link_font_marker_count() { return 0; }
link_font_marker_rec link_font_marker(int) { return {}; }
void link_font_marker_resolve(int, int, double, double) {}

int link_sub_marker_count() { return 0; }
link_sub_marker_rec link_sub_marker(int) { return {"", 0}; }
void link_sub_marker_set_index(int, int) {}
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

