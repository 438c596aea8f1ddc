// The stack of saved graphics states.
#include "kzat/graphics/gstack.h"

#include <cstring>
#include <vector>

#include "kzat/base/msg.h"
#include "kzat/graphics/graphics.h"

namespace {

constexpr size_t depth_max = 98; // saves that may be nested

struct Gstack {
  std::vector<g_record> saved; // the copies, innermost last
};
Gstack gk;

} // namespace

void g_gsave() {
  if (gk.saved.size() >= depth_max) {
    msg_printf("Over 99 GSAVE's, probably a loop in you're code\n");
    return;
  }
  gk.saved.push_back(g_record_get());
}

void g_grestore() {
  g_flush();
  if (gk.saved.empty()) {
    msg_printf("Attempt to GRESTORE at top of stack\n");
    return;
  }
  g_record r = gk.saved.back();
  gk.saved.pop_back();
  // The matrix goes through g_set_matrix so that the device hears of it and
  // the bounds are carried into the restored coordinates.
  double saved_matrix[9];
  std::memcpy(saved_matrix, r.matrix, sizeof saved_matrix);
  g_get_matrix(r.matrix);
  double alpha_now = g_get_alpha();
  g_record_put(r);
  g_set_matrix(saved_matrix);
  d_set_color(r.color);
  d_set_fill(r.fill);
  d_set_line_width(r.lwidth);
  d_set_line_style(r.lstyle);
  d_set_dash_len(r.dash_len);
  if (r.alpha != alpha_now) d_set_alpha(r.alpha); // heard of only when it changes, as g_set_alpha does
}

int g_gstack_depth() { return static_cast<int>(gk.saved.size()); }
void g_gstack_reset() { gk.saved.clear(); }
