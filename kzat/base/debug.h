// The bits of zat_debug (msg.h), one a subsystem, all in one place so that no
// two readers take the same bit by accident. Each reader prints its extra
// lines through msg_printf while its bit is set; the driver prints
// "Call do_pcode[%d] \n" before each line when any bit is set. The
// expression library's bits come from lib/expr/general.h, which reads the
// same word.
#pragma once
#include "lib/expr/general.h"

constexpr int debug_compiler = 8; // statement compiler and qualifier areas
constexpr int debug_exec = 16;    // executor
constexpr int debug_fonts = 32;   // font metrics, text and table blocks
constexpr int debug_graph = 64;   // graph module
constexpr int debug_text = 1024;  // text compiler and layout

namespace debug_detail {
constexpr int all[] = {debug_eval, debug_expr_compiler, debug_compiler, debug_exec, debug_fonts,
                       debug_graph, debug_sub, debug_text};
constexpr bool apart() {
  int seen = 0;
  for (int b : all) {
    if (b <= 0 || (b & (b - 1)) != 0 || (seen & b) != 0) return false;
    seen |= b;
  }
  return true;
}
} // namespace debug_detail
static_assert(debug_detail::apart(), "every reader has a bit of its own");
