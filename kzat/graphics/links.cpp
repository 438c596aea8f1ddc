// The core's links to the modules above it. The font store, the glyph
// renderer and the typesetter are wired in; until the marker tables and the
// subroutine store are merged in, their links do nothing and answer "nothing
// known": no marker and no subroutine exists.
#include "kzat/graphics/links.h"

#include <cmath>
#include <numbers>

#include "kzat/driver/msg.h"
#include "kzat/text/font.h"
#include "kzat/text/myfont.h"
#include "kzat/text/text.h"

void link_font_load(int font) { font_load(font); }
void link_font_plotter() { font_plotter(); }
void link_font_char_box(int font, int code, double *x1, double *y1, double *x2, double *y2) {
  font_char_box(font, code, *x1, *y1, *x2, *y2);
}
void link_draw_glyph(int font, int code) { myfont_draw_char(font, code); }
int link_font_number(const char *name) { return text_font_number(name); }
void link_reset_chardefs() { text_reset_chardefs(); }
void link_text_draw(const char *text, double width, int just) { text_draw(text, width, just); }

int link_font_marker_count() { return 0; }
link_font_marker_rec link_font_marker(int) { return {}; }
void link_font_marker_resolve(int, int, double, double) {}

int link_sub_marker_count() { return 0; }
link_sub_marker_rec link_sub_marker(int) { return {"", 0}; }
void link_sub_marker_set_index(int, int) {}
int link_sub_find(const char *) { return 0; }
void link_sub_call(int, double, double) {}

// The polar conversions, computed as the general helpers define them (their
// pi of eight decimals in polar_xy, the full one in xy_polar), until those
// helpers are merged in.
void link_polar_xy(double r, double angle, double *dx, double *dy) {
  *dx = r * std::cos(angle * 3.14159265 / 180);
  *dy = r * std::sin(angle * 3.14159265 / 180);
}
void link_xy_polar(double dx, double dy, double *r, double *angle) {
  if (dx == 0 && dy == 0) {
    msg_printf("Cannot work out angle of zero length vector\n");
    return;
  }
  if (dx == 0) *angle = dy < 0 ? -90 : 90;
  else *angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
  *r = std::sqrt(std::pow(dx, 2) + std::pow(dy, 2));
}
