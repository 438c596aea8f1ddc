#include <gtest/gtest.h>

#include "kzat/driver/exprlink.h"
#include "kzat/driver/msg.h"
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

} // namespace
