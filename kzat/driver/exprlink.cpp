#include "kzat/driver/exprlink.h"

#include "kzat/driver/driver.h"
#include "kzat/driver/msg.h"
#include "kzat/exec/exec.h"
#include "kzat/graphics/graphics.h"
#include "lib/expr/general.h"

namespace {

void message(const char *text) { msg_printf("%s", text); }

// A subroutine body line runs like any stored line; a line number outside the
// stored records (a definition cut short) runs nothing.
void run_line(int &line) {
  if (line < 1 || line > stored_lines()) return;
  int pos = 0;
  do_pcode(line, gpcode[line], gplen[line], pos);
}

} // namespace

void exprlink_install() {
  ExprVariant v = general_kzat();
  v.message = message;
  v.debug = &zat_debug;
  v.hooks.device_type = g_get_type;
  v.hooks.run_line = run_line;
  // Awaiting their modules (until then CVTCOLOR, CVTMARKER and CVTFONT give 0,
  // TWIDTH, THEIGHT, TDEPTH, XEND, YEND, XPOS and YPOS give 0, XG and YG return
  // their argument):
  //   v.hooks.color_by_name = color_by_name;   // name tables (compiler)
  //   v.hooks.marker_by_name = marker_by_name; // name tables (compiler)
  //   v.hooks.font_number = text_font_number;  // text layout
  //   v.hooks.text_measure = ...;              // text layout: text_measure
  //   v.hooks.text_end = text_get_end;         // text layout
  //   v.hooks.current_point = g_get_xy;        // graphics core
  //   v.hooks.map_x = map_x; v.hooks.map_y = map_y; // graph drawing
  general_install(v);
}
