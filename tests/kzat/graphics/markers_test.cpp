// The marker tables: the built-in font markers, the limit of 61, subroutine
// markers redefined in place, and the reset between scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kzat/base/msg.h"
#include "kzat/graphics/markers.h"

namespace {

// Takes a plain function pointer, so a lambda passed here must capture nothing.
std::string capture(void (*body)()) {
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The marker tables outlive a test, so they are reset on both sides of each one; markers left
// behind would shift the counts and use up the limits.
class Markers : public ::testing::Test {
protected:
  void SetUp() override {
    g_markers_reset();
    zat_trace = 1; // no source echo
    // The expected messages open with this number, as in "1: Too many markers defined".
    msg_line = 1;
  }
  void TearDown() override {
    g_markers_reset();
    zat_trace = 0;
  }
};

TEST_F(Markers, BuiltinsAfterReset) {
  ASSERT_EQ(marker_font_count(), 41);
  const FontMarker *dot = marker_font(1);
  EXPECT_EQ(dot->name, "DOT");
  EXPECT_EQ(dot->font, "RM");
  EXPECT_EQ(dot->code, 46);
  EXPECT_DOUBLE_EQ(dot->dy, -0.0435);
  EXPECT_DOUBLE_EQ(dot->scale, 3.0);
  EXPECT_EQ(dot->font_number, 0); // placed by its offsets, not centred
  const FontMarker *flower = marker_font(41);
  EXPECT_EQ(flower->name, "FLOWER");
  EXPECT_EQ(flower->code, 96);
  EXPECT_EQ(flower->font_number, -1); // dx 0: centred on first use
  EXPECT_EQ(marker_font(32)->name, "PLANE");
  EXPECT_EQ(marker_font(32)->font_number, -1);
  EXPECT_EQ(marker_font(31)->font_number, 0);
  EXPECT_EQ(marker_font(0), nullptr);
  // Font markers are numbered from 1, so 0 and 42 lie just outside the 41 built-ins.
  EXPECT_EQ(marker_font(42), nullptr);
  EXPECT_EQ(marker_sub_count(), 0);
}

TEST_F(Markers, TwentyMoreFontMarkersFit) {
  std::string out = capture([] {
    for (int i = 0; i < 20; i++) g_defmarker(("M" + std::to_string(i)).c_str(), "RM", 65 + i, 0.1, 0.2, 2, 0);
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(marker_font_count(), 61);
  EXPECT_EQ(marker_font(42)->name, "M0");
  // M0 has offsets and a final argument of 0 and gets 0; AGAIN below, with zero offsets and a
  // final argument of 1, gets -1.
  EXPECT_EQ(marker_font(42)->font_number, 0);
  EXPECT_EQ(capture([] { g_defmarker("EXTRA", "RM", 1, 0, 0, 1, 1); }), "1: Too many markers defined \n");
  EXPECT_EQ(marker_font_count(), 61);
  g_markers_reset();
  EXPECT_EQ(marker_font_count(), 41);
  // The reset gave the slots back, so a new marker lands right after the built-ins, at 42.
  g_defmarker("AGAIN", "RM", 1, 0, 0, 1, 1);
  EXPECT_EQ(marker_font(42)->font_number, -1);
}

TEST_F(Markers, SubroutineMarkersRedefineInPlace) {
  g_defmarker_sub("A", "DRAW_A");
  g_defmarker_sub("B", "DRAW_B");
  // Subroutine markers are counted from 0, unlike font markers. An index kept through the
  // redefinition would still belong to DRAW_A.
  marker_sub(0)->index = 3; // as the drawing leaves it once looked up
  g_defmarker_sub("A", "OTHER");
  ASSERT_EQ(marker_sub_count(), 2);
  EXPECT_EQ(marker_sub(0)->subroutine, "OTHER");
  EXPECT_EQ(marker_sub(0)->index, -1); // looked up again
  EXPECT_EQ(marker_sub(1)->name, "B");
  EXPECT_EQ(marker_sub(2), nullptr);
}

TEST_F(Markers, ThirtyFirstSubroutineMarkerIsRefused) {
  for (int i = 0; i < 30; i++) g_defmarker_sub(("S" + std::to_string(i)).c_str(), "SUB");
  EXPECT_EQ(capture([] { g_defmarker_sub("ONEMORE", "SUB"); }),
            "1: Too many subroutine markers defined {ONEMORE} \n");
  EXPECT_EQ(marker_sub_count(), 30);
  // A known name takes over its own slot, so the limit of 30 does not apply.
  g_defmarker_sub("S0", "NEWSUB"); // redefining still works when full
  EXPECT_EQ(marker_sub(0)->subroutine, "NEWSUB");
}

} // namespace
