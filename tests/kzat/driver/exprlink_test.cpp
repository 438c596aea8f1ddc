/*
 * Checks what exprlink_install connects to the expression library: messages raised by polish reach
 * kzat's error count and console, and XPOS and YPOS give the graphics core's current point. Both
 * tests install the link first and finish with general_install(general_kzat()), because the
 * installed variant is shared state that would otherwise carry over into later tests.
 */
#include <gtest/gtest.h>

#include "kzat/device/record.h"
#include "kzat/driver/exprlink.h"
#include "kzat/base/msg.h"
#include "kzat/graphics/graphics.h"
#include "lib/expr/eval.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"

namespace {

// kzat's library messages are kzat messages: they count for the abort question.
TEST(ExprLink, LibraryMessagesGoThroughTheMessageRoutine) {
  exprlink_install();
  msg_reset();
  testing::internal::CaptureStdout();
  std::vector<int32_t> p;
  int plen = 0, type = 0;
  polish("ABC + 1", p, plen, type);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(msg_error_count(), 2);
  EXPECT_NE(out.find(": Expression contained unquoted string"), std::string::npos);
  EXPECT_EQ(general_variant().program, ExprProgram::kzat);
  EXPECT_NE(general_variant().hooks.run_line, nullptr);
  general_install(general_kzat());
}

// XPOS and YPOS read the current point of the graphics core.
TEST(ExprLink, PositionFunctionsReadTheCurrentPoint) {
  exprlink_install();
  g_reset();
  const zat_device *old = d_use(record_device());
  g_open(20, 20);
  g_move(3, 7);
  std::vector<int32_t> p;
  int plen = 0, type = 1;
  polish("XPOS()*10+YPOS()", p, plen, type);
  int cp = 0, otyp = 0;
  double value = 0;
  std::string text;
  eval(p, cp, value, text, otyp);
  // After the move XPOS is 3 and YPOS is 7, so 3*10+7 gives 37; swapped coordinates would give 73.
  EXPECT_EQ(value, 37);
  d_use(old);
  g_reset();
  general_install(general_kzat());
}

} // namespace
