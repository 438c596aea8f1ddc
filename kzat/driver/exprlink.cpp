#include "kzat/driver/exprlink.h"

#include "kzat/compiler/names.h"
#include "kzat/device/colour.h"
#include "kzat/driver/driver.h"
#include "kzat/base/msg.h"
#include "kzat/base/program.h"
#include "kzat/exec/exec.h"
#include "kzat/graph/gdraw.h"
#include "kzat/graph/gstate.h"
#include "kzat/graphics/graphics.h"
#include "kzat/text/charset.h"
#include "kzat/text/text.h"
#include "lib/expr/general.h"

namespace {

void message(const char *text) { msg_printf("%s", text); }

int32_t font_number(const char *name) { return text_font_number(name); }

void current_point(double &x, double &y) { g_get_xy(&x, &y); }

// A subroutine body line runs like any stored line; a line number outside the
// stored records (a definition cut short) runs nothing. Messages raised by the
// body line are about that line; once it is done, messages are again about the
// line that made the call (the rest of its expression, its later arguments,
// the graph line or marker that called), so the caller's line comes back.
void run_line(int &line) {
  if (line < 1 || line > program_lines()) return;
  // A second Ctrl-C or a termination request stops a long subroutine too.
  if (abort_urgent()) return;
#ifdef ZAT_FUZZ
  // The fuzz targets end a long run with the abort flag; inside a
  // subroutine its lines must stop with it too.
  if (abort_requested()) return;
#endif
  int caller = msg_line;
  int pos = 0;
  // The body line's texts are in its own file's encoding; the caller's line
  // goes on in its own.
  bool caller_utf8 = charset_utf8_texts();
  ProgramLine pl = program_line(line);
  charset_set_utf8(pl.utf8);
  do_pcode(line, pl.rec, pl.len, pos);
  charset_set_utf8(caller_utf8);
  msg_line = caller;
}

void page_size(double &w, double &h) { g_get_usersize(&w, &h); }

// The graph being run, or the one run last: its axes box is set from SIZE on.
void graph_box(double &w, double &h) {
  const graph_state &g = graph_get();
  w = g.xlength;
  h = g.ylength;
}

void graph_range(double &xmin, double &xmax, double &ymin, double &ymax) {
  const graph_window_rec &w = graph_window();
  xmin = w.gxmin;
  xmax = w.gxmax;
  ymin = w.gymin;
  ymax = w.gymax;
}

} // namespace

void exprlink_install() {
  ExprVariant v = general_kzat();
  v.message = message;
  v.debug = &zat_debug;
  v.hooks.device_type = g_get_type;
  v.hooks.run_line = run_line;
  v.hooks.font_number = font_number;
  v.hooks.text_measure = text_measure;
  v.hooks.text_end = text_get_end;
  v.hooks.color_by_name = color_by_name;
  v.hooks.marker_by_name = marker_by_name;
  v.hooks.make_color = [](const double c[4]) {
    return static_cast<int32_t>(colour_from_rgba({c[0], c[1], c[2], c[3]}));
  };
  v.hooks.current_point = current_point;
  v.hooks.map_x = graph_xg;
  v.hooks.map_y = graph_yg;
  v.hooks.page_size = page_size;
  v.hooks.graph_box = graph_box;
  v.hooks.graph_range = graph_range;
  general_install(v);
}
