// Drawing font markers and subroutine markers.
#include "kzat/graphics/markdraw.h"

#include "kzat/driver/msg.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/links.h"

namespace {

void sub_marker(int n, double size, double value) {
  int i = -n - 1;
  if (i >= link_sub_marker_count()) {
    // Numbers below -1 come only from defined markers; anything else is as
    // unknown as a font marker number out of range.
    msg_printf("Invalid marker number %d \n", n);
    return;
  }
  link_sub_marker_rec m = link_sub_marker(i);
  if (m.index == -1 || m.index == 0) {
    m.index = link_sub_find(m.sub_name.c_str());
    link_sub_marker_set_index(i, m.index);
    if (m.index == 0) {
      msg_printf("You MUST define the sub before defineing the marker\n");
      return;
    }
  }
  double cx, cy;
  g_get_xy(&cx, &cy);
  link_sub_call(m.index, size, value);
  g_move(cx, cy);
}

void font_marker(int n, double size) {
  link_font_marker_rec e = link_font_marker(n);
  double cx, cy;
  g_get_xy(&cx, &cy);
  double old_hei = g_get_hei();
  double a = size * e.scale;
  g_set_hei(a);
  if (e.font == 0) {
    e.font = link_font_number(e.font_name.c_str());
    link_font_marker_resolve(n, e.font, e.dx, e.dy);
  } else if (e.font == -1) {
    // Centred once and for all on the glyph's box.
    e.font = link_font_number(e.font_name.c_str());
    double x1, y1, x2, y2;
    link_font_char_box(e.font, e.code, &x1, &y1, &x2, &y2);
    e.dy = e.dy - y1 - (y2 - y1) / 2;
    e.dx = e.dx - x1 - (x2 - x1) / 2;
    link_font_marker_resolve(n, e.font, e.dx, e.dy);
  }
  g_move(cx + e.dx * a, cy + e.dy * a);
  g_char(e.font, e.code);
  g_move(cx, cy);
  g_set_hei(old_hei);
}

} // namespace

void g_marker(int n, double size, double value) {
  if (n <= -1) sub_marker(n, size, value);
  else if (n == 0 || n > link_font_marker_count()) msg_printf("Invalid marker number %d \n", n);
  else font_marker(n, size);
}
