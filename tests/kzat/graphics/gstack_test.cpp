// The state stack, marker numbers and EPS inclusion.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kzat/graphics/eps.h"
#include "kzat/graphics/gstack.h"
#include "kzat/graphics/markdraw.h"
#include "tests/kzat/graphics/core_fixture.h"

namespace {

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
  EXPECT_EQ(g_get_in_line(), 0);
  double m[9];
  g_get_matrix(m);
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[1], 0);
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

TEST_F(Stack, NinetyEightSavesNest) {
  for (int i = 1; i <= 98; i++) {
    g_set_hei(i);
    g_gsave();
  }
  EXPECT_EQ(g_gstack_depth(), 98);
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
  EXPECT_EQ(record_log(), std::vector<std::string>{"flush"});
  EXPECT_EQ(g_get_hei(), 2);
  EXPECT_EQ(g_get_in_line(), 0);
}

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
  for (int n : {0, 999, -30}) {
    std::string out = captured([n] { g_marker(n, 1, 1); });
    EXPECT_NE(out.find("Invalid marker number " + std::to_string(n) + " \n"), std::string::npos) << out;
  }
  EXPECT_EQ(count("char"), 0);
  double x, y;
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 5);
}

class Eps : public Stack {
protected:
  std::filesystem::path file = std::filesystem::temp_directory_path() / "zat_eps_test.eps";
  void write(const std::string &text) { std::ofstream(file) << text; }
  void TearDown() override {
    std::filesystem::remove(file);
    Stack::TearDown();
  }
};

TEST_F(Eps, PlotterDrawsOnlyTheBox) {
  write("%!PS\n%%BoundingBox: 0 0 100 100\n");
  g_move(2, 3);
  record_clear();
  g_postscript(file.c_str(), 4, 3);
  EXPECT_EQ(ops("box_stroke"), std::vector<std::string>{"box_stroke 2 3 6 6"});
  EXPECT_EQ(count("raw_output"), 0);
}

TEST_F(Eps, PostScriptDeviceGetsTheFileScaledIntoTheBox) {
  record_set_type("RECORD, PS");
  write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\nnewpath\n%%BoundingBox:\t10 20:210 120\n");
  g_move(2, 3);
  record_clear();
  g_postscript(file.c_str(), 4, 99);
  std::vector<std::string> raw;
  for (const auto &e : ops("raw_output")) raw.push_back(e);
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
  EXPECT_EQ(count("raw_output"), 0);
  EXPECT_EQ(g_gstack_depth(), 0);
}

TEST_F(Eps, MissingFileIsReported) {
  record_set_type("RECORD, PS");
  testing::internal::CaptureStderr();
  std::string out = captured([] { g_postscript("/nonexistent/pic.eps", 4, 3); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Unable to open input file {/nonexistent/pic.eps} \n"), std::string::npos) << out;
  EXPECT_NE(err.find("Reason: "), std::string::npos) << err;
  EXPECT_EQ(count("raw_output"), 0);
}

} // namespace
