// The state stack, marker numbers and EPS inclusion.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kzat/graphics/eps.h"
#include "kzat/graphics/gstack.h"
#include "kzat/graphics/markdraw.h"
#include "kzat/graphics/markers.h"
#include "kzat/graphics/links.h"
#include "lib/expr/sub.h"
#include "tests/kzat/graphics/core_fixture.h"

namespace {

// Checks the graphics state stack, marker drawing and the inclusion of EPS pictures through what
// the recording device logs, what is printed and what the getters return. Core's set-up opens the
// page before the state stack is emptied, and the stack is emptied again before Core puts the old
// device back. Tests that read the log clear it just before the call they check, so earlier
// operations do not mix in. Markers and subroutines outlive a test, so the tests that depend on
// them reset them themselves.
class Stack : public Core {
protected:
  void SetUp() override {
    Core::SetUp();
    g_gstack_reset();
  }
  void TearDown() override {
    g_gstack_reset();
    Core::TearDown();
  }
};

// Returns everything f writes to standard output. Googletest allows one such capture at a time, so
// f must not start another or call captured itself.
template <class F> std::string captured(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST_F(Stack, RestoreBringsBackStateAndCurrentPointAndTellsTheDevice) {
  g_move(1, 2);
  g_set_line_style("3");
  g_gsave();
  g_set_color(0x01ff0000);
  g_set_fill(0x0100ff00);
  g_set_line_width(0.1);
  g_set_line_style("5");
  g_set_hei(3);
  g_set_just(0x22);
  g_rotate(30);
  g_move(5, 5);
  g_line(6, 6);
  record_clear();
  g_grestore();
  double x, y;
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(g_get_color(), g_black);
  EXPECT_EQ(g_get_hei(), 1);
  EXPECT_EQ(g_get_just(), 0x100);
  EXPECT_EQ(g_get_line_style(), "3");
  // The line to (6, 6) left a line open; the restore has to end it, or the next line would
  // continue from a point that is no longer current.
  EXPECT_EQ(g_get_in_line(), 0);
  double m[9];
  g_get_matrix(m);
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[1], 0);
  // The whole log is compared, order included: flush comes before any restored setting. The dash
  // length is sent although the test never changed it. Colours are logged in hex without the
  // leading zero, so 0x01000000 reads 1000000.
  std::vector<std::string> want = {"flush",
                                   "set_matrix 1 0 0 0 1 0",
                                   "set_color 1000000",
                                   "set_fill 1000000",
                                   "set_line_width 0",
                                   "set_line_style {3}",
                                   "set_dash_len 0.04"};
  EXPECT_EQ(record_log(), want);
  EXPECT_EQ(g_gstack_depth(), 0);
}

TEST_F(Stack, AlphaReturnsWithTheStateAndTheDeviceHearsOfChangesOnly) {
  g_set_alpha(0.5);
  g_gsave();
  g_set_alpha(0.5); // no change: nothing sent
  g_set_alpha(0.2);
  record_clear();
  g_grestore();
  EXPECT_EQ(g_get_alpha(), 0.5);
  // Alpha is sent after the rest of the state, which makes it the last entry.
  EXPECT_EQ(record_log().back(), "set_alpha 0.5");
  g_gsave();
  record_clear();
  g_grestore(); // the same alpha: the device is not told again
  for (const std::string &e : record_log()) EXPECT_EQ(e.rfind("set_alpha", 0), std::string::npos) << e;
  record_clear();
  g_clear();
  EXPECT_EQ(g_get_alpha(), 1);
  EXPECT_NE(std::find(record_log().begin(), record_log().end(), "set_alpha 1"), record_log().end());
}

TEST_F(Stack, NinetyEightSavesNest) {
  for (int i = 1; i <= 98; i++) {
    g_set_hei(i);
    g_gsave();
  }
  EXPECT_EQ(g_gstack_depth(), 98);
  // Differs from all the saved heights 1 to 98, so the 98 read back after one restore shows that
  // the refused save neither stored 500 nor replaced the top entry.
  g_set_hei(500);
  std::string out = captured([] { g_gsave(); });
  EXPECT_NE(out.find("Over 99 GSAVE's, probably a loop in you're code\n"), std::string::npos) << out;
  EXPECT_EQ(g_gstack_depth(), 98);
  g_grestore();
  EXPECT_EQ(g_get_hei(), 98);
}

TEST_F(Stack, RestoreWithNothingSavedIsReported) {
  g_move(1, 1);
  g_line(2, 2);
  g_set_hei(2);
  record_clear();
  std::string out = captured([] { g_grestore(); });
  EXPECT_NE(out.find("Attempt to GRESTORE at top of stack\n"), std::string::npos) << out;
  // Even a refused restore flushes and ends the open line, but it sends no settings and leaves the
  // height at 2.
  EXPECT_EQ(record_log(), std::vector<std::string>{"flush"});
  EXPECT_EQ(g_get_hei(), 2);
  EXPECT_EQ(g_get_in_line(), 0);
}

// Bounds are kept in page coordinates and are not part of what a restore brings back. Under the 90
// degree rotation the line to (1, 0) reaches (0, 1) on the page, so y2 must still be 1 once the
// matrix is the identity again.
TEST_F(Stack, RestoreAfterRotationKeepsTheBounds) {
  g_init_bounds();
  g_move(0, 0);
  g_gsave();
  g_rotate(90);
  g_line(1, 0); // on the page: to (0, 1)
  g_grestore();
  double x1, y1, x2, y2;
  g_get_bounds(&x1, &y1, &x2, &y2);
  EXPECT_NEAR(x1, 0, 1e-8);
  EXPECT_NEAR(x2, 0, 1e-8);
  EXPECT_NEAR(y1, 0, 1e-8);
  EXPECT_NEAR(y2, 1, 1e-8);
}

TEST_F(Stack, UnknownMarkerNumbersAreReported) {
  g_move(5, 5);
  record_clear();
  // Covers zero, a number above the known ones and a negative one that no defined marker has.
  for (int n : {0, 999, -30}) {
    std::string out = captured([n] { g_marker(n, 1, 1); });
    EXPECT_NE(out.find("Invalid marker number " + std::to_string(n) + " \n"), std::string::npos) << out;
  }
  EXPECT_EQ(count("char"), 0);
  double x, y;
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 5);
}

// Each entry "move x y" of the log as a point.
std::vector<std::pair<double, double>> moves() {
  std::vector<std::pair<double, double>> out;
  for (const auto &e : record_log()) {
    double x, y;
    if (std::sscanf(e.c_str(), "move %lf %lf", &x, &y) == 2) out.push_back({x, y});
  }
  return out;
}

TEST_F(Stack, FontMarkerAtItsScaleAndOffset) {
  g_markers_reset();
  g_set_hei(1);
  g_move(5, 5);
  record_clear();
  g_marker(7, 1, 1); // CIRCLE: ZATMARK 12, scale 0.7, offset -0.5, -0.5
  std::string want = "char " + std::to_string(link_font_number("ZATMARK")) + " 12";
  EXPECT_EQ(ops("char"), std::vector<std::string>{want});
  auto mv = moves();
  ASSERT_EQ(mv.size(), 2u);
  // Size 1 times scale 0.7 times offset -0.5 moves the glyph by -0.35 each way; the second move
  // returns to the point the marker was asked for.
  EXPECT_NEAR(mv[0].first, 5 - 0.35, 1e-12);
  EXPECT_NEAR(mv[0].second, 5 - 0.35, 1e-12);
  EXPECT_EQ(mv[1], std::make_pair(5.0, 5.0));
  EXPECT_EQ(g_get_hei(), 1);
}

TEST_F(Stack, FontMarkerWithoutOffsetIsCentredOnItsGlyph) {
  g_markers_reset();
  int pszd = link_font_number("PSZD");
  double x1, y1, x2, y2;
  link_font_char_box(pszd, 40, &x1, &y1, &x2, &y2);
  ASSERT_LT(x1, x2); // the font is there
  for (int use = 0; use < 2; use++) { // centred once, the same every time
    g_move(3, 4);
    record_clear();
    g_marker(32, 2, 1); // PLANE: PSZD 40, scale 1
    auto mv = moves();
    ASSERT_EQ(mv.size(), 2u);
    // The glyph box is given for height 1, so at size 2 its centre lies twice as far from the
    // glyph's origin. Adding that to the logged origin must give back the marker's point (3, 4).
    EXPECT_NEAR(mv[0].first + 2 * (x1 + x2) / 2, 3, 1e-9);
    EXPECT_NEAR(mv[0].second + 2 * (y1 + y2) / 2, 4, 1e-9);
    EXPECT_EQ(ops("char"), std::vector<std::string>{"char " + std::to_string(pszd) + " 40"});
  }
}

TEST_F(Stack, SubroutineMarkerNeedsItsSubroutine) {
  g_markers_reset();
  sub_clear();
  g_defmarker_sub("MYMARK", "NOSUCH");
  // The second use must complain as well, so a failed lookup may not be remembered as a success.
  for (int use = 0; use < 2; use++) {
    std::string out = captured([] { g_marker(-1, 1, 1); });
    EXPECT_NE(out.find("You MUST define the sub before defineing the marker\n"), std::string::npos) << out;
  }
  int n = sub_def("DRAWIT");
  sub_set_startend(n, 1, 2);
  // Markers defined at run time are numbered downwards from -1. MYMARK still holds -1 here, so
  // MINE becomes -2.
  g_defmarker_sub("MINE", "DRAWIT");
  g_move(2, 2);
  std::string out = captured([] { g_marker(-2, 1, 1); });
  EXPECT_EQ(out, "");
  double x, y;
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
  g_markers_reset();
  sub_clear();
}

class Eps : public Stack {
protected:
  // One file per process: ctest runs these tests side by side.
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zat_eps_test" + std::to_string(::getpid()) + ".eps");
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // g_postscript opens the file.
  void write(const std::string &text) { std::ofstream(file) << text; }
  void TearDown() override {
    // Removing a file that does not exist is no error, which the test that never writes one relies
    // on.
    std::filesystem::remove(file);
    Stack::TearDown();
  }
};

TEST_F(Eps, PlotterDrawsOnlyTheBox) {
  write("%!PS\n%%BoundingBox: 0 0 100 100\n");
  g_move(2, 3);
  record_clear();
  g_postscript(file.c_str(), 4, 3);
  // The opposite corner is the current point plus the requested size: 2 + 4 and 3 + 3.
  EXPECT_EQ(ops("box_stroke"), std::vector<std::string>{"box_stroke 2 3 6 6"});
  EXPECT_EQ(count("raw_output"), 0);
}

TEST_F(Eps, PostScriptDeviceGetsTheFileScaledIntoTheBox) {
  record_set_type("RECORD, PS");
  // The first BoundingBox has no numbers, so the later one must be used, with a tab and a colon
  // accepted between its numbers.
  write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\nnewpath\n%%BoundingBox:\t10 20:210 120\n");
  g_move(2, 3);
  record_clear();
  // The height 99 has no effect: the width alone sets the scale, 4 / 200 = 0.02 both ways, making
  // the picture 2 high.
  g_postscript(file.c_str(), 4, 99);
  std::vector<std::string> raw;
  for (const auto &e : ops("raw_output")) raw.push_back(e);
  // Seven entries of preamble, the file's four lines at 7 to 10, and the closing restore.
  ASSERT_EQ(raw.size(), 12u);
  EXPECT_EQ(raw[0], "raw_output {/ZATSTATE save def \n}");
  EXPECT_EQ(raw[5], "raw_output {0 setgray 0 setlinecap 0 setlinewidth 0 setlinejoin\n}");
  EXPECT_EQ(raw[7], "raw_output {%!PS-Adobe-3.0 EPSF-3.0\n}");
  EXPECT_EQ(raw[9], "raw_output {newpath\n}");
  EXPECT_EQ(raw[11], "raw_output {grestore ZATSTATE restore \n}");
  // While the file was copied, its box corner (10, 20) sat on the current
  // point and its 200 points of width covered 4 cm.
  auto mats = ops("set_matrix");
  ASSERT_GE(mats.size(), 2u);
  double m[6];
  // The last matrix belongs to the restore, so the one before it was in force during the copy.
  // With scale 0.02 its shifts are 2 - 0.2 = 1.8 and 3 - 0.4 = 2.6.
  std::string last_inside = mats[mats.size() - 2];
  ASSERT_EQ(std::sscanf(last_inside.c_str(), "set_matrix %lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4],
                        &m[5]),
            6);
  EXPECT_NEAR(m[0] * 10 + m[1] * 20 + m[2], 2, 1e-9);
  EXPECT_NEAR(m[3] * 10 + m[4] * 20 + m[5], 3, 1e-9);
  EXPECT_NEAR(m[0] * 200, 4, 1e-9);
  EXPECT_NEAR(m[4], 0.02, 1e-9);
  EXPECT_EQ(mats.back(), "set_matrix 1 0 0 0 1 0");
  EXPECT_EQ(g_gstack_depth(), 0);
}

TEST_F(Eps, FileWithoutBoundingBoxIsInvalid) {
  record_set_type("RECORD, PS");
  write("%!PS\nnewpath\n");
  record_clear();
  std::string out = captured([&] { g_postscript(file.c_str(), 4, 3); });
  EXPECT_NE(out.find("Invalid EPS file\n"), std::string::npos) << out;
  // The box is looked for before anything is sent, so a rejected file leaves no half-written
  // output and no save behind.
  EXPECT_EQ(count("raw_output"), 0);
  EXPECT_EQ(g_gstack_depth(), 0);
}

// With the stack full the picture could not be put back into the page's
// coordinates: it is left out, and the caller's saves stay as they were.
TEST_F(Eps, OnAFullStackNothingIsIncluded) {
  record_set_type("RECORD, PS");
  write("%!PS\n%%BoundingBox: 0 0 100 100\n");
  for (int i = 1; i <= 98; i++) {
    g_set_hei(i);
    g_gsave();
  }
  // Set after the last save, so reading 98 at the end proves that the caller's top entry survived.
  g_set_hei(2);
  record_clear();
  std::string out = captured([&] { g_postscript(file.c_str(), 4, 3); });
  EXPECT_NE(out.find("Over 99 GSAVE's, probably a loop in you're code\n"), std::string::npos) << out;
  EXPECT_EQ(count("raw_output"), 0);
  EXPECT_EQ(g_gstack_depth(), 98);
  g_grestore();
  EXPECT_EQ(g_get_hei(), 98);
}

TEST_F(Eps, MissingFileIsReported) {
  record_set_type("RECORD, PS");
  // The message goes to standard output and the system's reason to standard error, so both are
  // captured.
  testing::internal::CaptureStderr();
  std::string out = captured([] { g_postscript("/nonexistent/pic.eps", 4, 3); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Unable to open input file {/nonexistent/pic.eps} \n"), std::string::npos) << out;
  EXPECT_NE(err.find("Reason: "), std::string::npos) << err;
  EXPECT_EQ(count("raw_output"), 0);
}

} // namespace
