// Drawing font markers and subroutine markers.
#include "kzat/graphics/markdraw.h"

#include "kzat/base/msg.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/links.h"
#include "kzat/graphics/markers.h"

namespace {

void sub_marker(int n, double size, double value) {
  SubMarker *m = marker_sub(-n - 1);
  if (!m) {
    // Numbers below -1 come only from defined markers; anything else is as
    // unknown as a font marker number out of range.
    msg_printf("Invalid marker number %d \n", n);
    return;
  }
  if (m->index == -1 || m->index == 0) {
    m->index = link_sub_find(m->subroutine.c_str());
    if (m->index == 0) {
      msg_printf("You MUST define the sub before defineing the marker\n");
      return;
    }
  }
  double cx, cy;
  g_get_xy(&cx, &cy);
  link_sub_call(m->index, size, value);
  g_move(cx, cy);
}

void font_marker(FontMarker &e, double size) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  double old_hei = g_get_hei();
  double a = size * e.scale;
  g_set_hei(a);
  if (e.font_number == 0) {
    e.font_number = link_font_number(e.font.c_str());
  } else if (e.font_number == -1) {
    // Centred once and for all on the glyph's box.
    e.font_number = link_font_number(e.font.c_str());
    double x1, y1, x2, y2;
    link_font_char_box(e.font_number, e.code, &x1, &y1, &x2, &y2);
    e.dy = e.dy - y1 - (y2 - y1) / 2;
    e.dx = e.dx - x1 - (x2 - x1) / 2;
  }
  g_move(cx + e.dx * a, cy + e.dy * a);
  g_char(e.font_number, e.code);
  g_move(cx, cy);
  g_set_hei(old_hei);
}

} // namespace

void g_marker(int n, double size, double value) {
  if (n <= -1) {
    sub_marker(n, size, value);
    return;
  }
  FontMarker *e = n == 0 ? nullptr : marker_font(n);
  if (!e) msg_printf("Invalid marker number %d \n", n);
  else font_marker(*e, size);
}
