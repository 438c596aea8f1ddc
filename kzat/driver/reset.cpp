/*
 * Returns the process to its starting state by calling the modules' own resets in turn, then
 * zeroing the shared trace, debug and message-line variables directly. A watched run calls it
 * before loading its script.
 */
#include "kzat/driver/reset.h"

#include "kzat/base/config.h"
#include "kzat/base/msg.h"
#include "kzat/base/program.h"
#include "kzat/base/textbuf.h"
#include "kzat/compiler/compile.h"
#include "kzat/device/hpgl.h"
#include "kzat/exec/exec.h"
#include "kzat/exec/objects.h"
#include "kzat/graph/dataset.h"
#include "kzat/graph/graph.h"
#include "kzat/graph/gstate.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "kzat/graphics/links.h"
#include "kzat/graphics/markers.h"
#include "kzat/text/font.h"
#include "kzat/text/myfont.h"
#include "kzat/text/tex.h"
#include "lib/expr/polish.h"
#include "lib/expr/sub.h"
#include "lib/expr/var.h"

void zat_reset_run() {
  var_reset();
  sub_clear();
  polish_reset_errors();
  compile_reset();
  markers_reset();
  g_markers_reset();
  objects_clear();
  exec_reset();
  exec_page_reset();
  bigfile_close();
  graph_free_data();
  graph_hold(false); // a run the fatal path ended inside a graph
  text_reset_all();
  font_reset();
  myfont_reset();
  link_reset_chardefs();
  hpgl_reset();
  g_gstack_reset();
  g_reset();
  // From here program_lines() is 0, and pointers obtained earlier from gpcode are no longer valid.
  program_clear(); // the records a run left behind (the abort question, the fatal path)
  textbuf_clear();
  msg_reset();
  abort_clear();
  exit_status_reset();
  // This also drops a trace asked for on the command line, so watched_run sets zat_trace again
  // after the reset.
  zat_trace = 0;
  zat_debug = 0;
  msg_line = 0;
  msg_mark_line = 0;
}
