// The plotter: the exact file of a small picture, scaling, pens, dashes,
// strings from the environment, the output name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzat/device/hpgl.h"
#include "kzat/base/textbuf.h"
#include "kzat/graphics/graphics.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a folder of its own with no HPGL variables and no script
// name, so the plotter writes "out.hp" there.
class Plotter : public ::testing::Test {
protected:
  fs::path dir, home;
  void SetUp() override {
    home = fs::current_path();
    dir = fs::temp_directory_path() / ("zat_hpgl_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    for (const char *v : {"HPGL_OPEN", "HPGL_CLOSE", "HPGL_WIDTH", "HPGL_HEIGHT"}) ::unsetenv(v);
    textbuf_set_name("");
    g_reset();
    hpgl_reset();
    d_use(hpgl_device());
  }
  void TearDown() override {
    g_reset();
    hpgl_reset();
    fs::current_path(home);
    fs::remove_all(dir);
  }
  static std::string file() {
    std::ifstream in("out.hp", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::stringstream ss(file());
    for (std::string l; std::getline(ss, l);) out.push_back(l);
    return out;
  }
  // The HPGL with the pieces the buffer writes joined up again.
  static std::string joined() {
    std::string s = file();
    for (size_t k; (k = s.find(";\n PA ")) != std::string::npos;) s.erase(k, 6);
    return s;
  }
  static std::string open_quiet(double w, double h) {
    testing::internal::CaptureStdout();
    g_open(w, h);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Plotter, SmallPictureGivesExactlySixLines) {
  open_quiet(10, 10);
  g_move(1, 1);
  g_line(2, 1);
  g_close();
  const std::string esc = "\x1b";
  std::string want = esc + ".(" + esc + ".I;;17:" + esc + ".N;19:IN;IP ;PU;VS10;SP1;PA;PU;\n" + ";\n" +
                     " PA ; SP1 ; PA ; PU ; PA 400 400 ; PD ; PA 800 400 ;\n" + " PA ;\n" + " PA ;\n" +
                     " SP0;IN;AF;" + esc + ".) \n";
  EXPECT_EQ(file(), want);
}

TEST_F(Plotter, LargePageIsShrunkSmallNeverEnlarged) {
  std::string out = open_quiet(50, 30);
  EXPECT_NE(out.find("Shrinking picture to fit by factor 0.76 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n Writing output to file (out.hp) \n"), std::string::npos) << out;
  g_move(1, 1);
  g_line(2, 1);
  g_move(-1, 100); // off the plotter: clamped to its edges
  g_line(1000, -3);
  g_close();
  std::string s = joined();
  EXPECT_NE(s.find("; PU ; PA 304 304 ; PD ; PA 608 304 "), std::string::npos) << s;
  EXPECT_NE(s.find("; PU ; PA 0 10000 ; PD ; PA 15200 0 "), std::string::npos) << s;
}

TEST_F(Plotter, PlotterSizeFromTheEnvironment) {
  ::setenv("HPGL_WIDTH", "19", 1);
  ::setenv("HPGL_HEIGHT", "12.5", 1);
  open_quiet(10, 10); // fits: 800 units per cm on both axes
  g_move(1, 1);
  g_line(2, 2);
  g_close();
  EXPECT_NE(joined().find("; PU ; PA 800 800 ; PD ; PA 1600 1600 "), std::string::npos) << joined();
}

TEST_F(Plotter, LineFromTheLastPenPositionContinuesWithoutPenUp) {
  open_quiet(10, 10);
  g_move(1, 1);
  g_line(2, 1);
  g_move(2, 1); // ends the polyline where the pen stands
  g_line(2, 2);
  g_close();
  EXPECT_NE(joined().find("; PD ; PA 800 400 ; PD ; PA 800 800 "), std::string::npos) << joined();
}

TEST_F(Plotter, LongPolylineIsWrittenInPiecesOfAboutSeventy) {
  open_quiet(10, 10);
  g_move(0, 0);
  for (int i = 1; i <= 60; i++) g_line(i * 0.1, (i % 2) * 0.1);
  g_close();
  auto ls = lines();
  ASSERT_GT(ls.size(), 10u);
  for (size_t i = 2; i + 4 < ls.size(); i++) { // all but the last piece of the polyline
    EXPECT_GT(ls[i].size(), 70u) << ls[i];
    EXPECT_LT(ls[i].size(), 100u) << ls[i];
  }
}

TEST_F(Plotter, CharactersOfTheTextFontsAreDrawnInThePlotterFont) {
  // The file of one "A" of font f.
  auto picture = [](int f) {
    hpgl_reset();
    open_quiet(10, 10);
    g_move(1, 1);
    g_char(f, 'A');
    g_close();
    return joined();
  };
  std::string plsr = picture(60), duplex = picture(61);
  EXPECT_NE(plsr.find("; PD ; PA "), std::string::npos) << plsr;
  EXPECT_NE(plsr, duplex); // the two stroke fonts differ
  for (int f : {0, 1, 2, 8}) EXPECT_EQ(picture(f), plsr) << f; // below 2 by number, 2..8 by their files
}

TEST_F(Plotter, PenSelectionByColour) {
  struct Case {
    colortyp c;
    int pen;
  } cases[] = {
      {0x01000000, 1}, {0x01ff0000, 2}, {0x0100ff00, 3}, {0x010000ff, 4}, {0x01ff00ff, 4},
      {0x0100ffff, 4}, {0x01ffff00, 5}, {0x01808080, 5}, {0x01ffffff, 6}, {0x01fbfbfb, 6},
      {0x01fafafa, 5}, {0x01640000, 1}, {0x01650000, 2},
  };
  for (const auto &c : cases) EXPECT_EQ(hpgl_pen(c.c), c.pen) << std::hex << c.c;
}

TEST_F(Plotter, EveryColourChangeSelectsAPenAndTheBufferNeverOverflows) {
  open_quiet(10, 10);
  g_set_color(0x01ff0000);
  g_set_color(0x010000ff);
  g_close();
  EXPECT_NE(joined().find("; SP1 ; PA ; SP2 ; PA ; SP4 ; PA ;"), std::string::npos) << joined();

  open_quiet(10, 10);
  for (int i = 0; i < 200; i++) g_set_color(0x01ff0000);
  g_close();
  int pens = 0;
  for (const auto &l : lines()) {
    EXPECT_LE(l.size(), 400u + 6);
    for (size_t k = 0; (k = l.find("SP2", k)) != std::string::npos; k++) pens++;
  }
  EXPECT_EQ(pens, 200);
}

TEST_F(Plotter, DashPatternRunsOnAcrossLines) {
  open_quiet(10, 10);
  g_set_dash_len(0.25);
  g_set_line_style("2"); // draw 0.25, skip 0.5
  g_move(1, 1);
  g_line(2.25, 1); // ends a quarter into the gap
  g_line(3.5, 1);  // finishes the gap, then draws on
  g_close();
  EXPECT_NE(joined().find("; PU ; PA 400 400 ; PD ; PA 500 400 ; PU ; PA 700 400 ; PD ; PA 800 400 "
                          "; PU ; PA 1000 400 ; PD ; PA 1100 400 ; PU ; PA 1300 400 ; PD ; PA 1400 400 ;"),
            std::string::npos)
      << joined();
}

TEST_F(Plotter, DashPositionSurvivesASolidStyle) {
  open_quiet(10, 10);
  g_set_dash_len(0.25);
  g_set_line_style("2"); // draw 0.25, skip 0.5
  g_move(1, 1);
  g_line(1.5, 1); // ends half-way into the gap
  g_set_line_style("1");
  g_move(1, 2);
  g_line(2, 2);
  g_set_line_style("2"); // the gap goes on where it stopped
  g_move(1, 3);
  g_line(2, 3);
  g_close();
  std::string s = joined();
  EXPECT_NE(s.find("; PU ; PA 400 800 ; PD ; PA 800 800 ; PU ; PA 500 1200 ; PD ; PA 600 1200 ;"),
            std::string::npos)
      << s;
}

TEST_F(Plotter, DashedCurveStartsWithAPenUpAtItsStart) {
  open_quiet(10, 10);
  g_set_line_style("3");
  g_move(5, 5);
  g_line(6, 5); // the pen stands elsewhere afterwards
  g_move(1, 1);
  g_bezier(1.5, 1, 2, 1, 2, 1.5); // its first line has no length
  g_close();
  std::string s = joined();
  size_t at = s.find("; PU ; PA 400 400 ; PD ; PA 400 400 ");
  EXPECT_NE(at, std::string::npos) << s;
}

TEST_F(Plotter, LineStylePatterns) {
  struct Case {
    const char *style;
    const char *pattern;
  } cases[] = {
      {"0", ""}, {"1", ""}, {"2", "12"}, {"6", "1282"}, {":", "73"}, {"=", "2514"},
      {">", ""}, {"A", ""}, {"/", ""}, {"321", "321"}, {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(hpgl_pattern(c.style), c.pattern) << c.style;
}

TEST_F(Plotter, OddStylesDrawSolidOrWithTheFirstTenSegments) {
  open_quiet(10, 10);
  g_set_line_style("A"); // no such style: solid
  g_move(1, 1);
  g_line(2, 1);
  g_set_line_style("00"); // no length at all: solid
  g_move(1, 2);
  g_line(2, 2);
  g_set_dash_len(0.25);
  g_set_line_style("111111111111"); // twelve segments: the first ten count
  g_move(0, 3);
  g_line(5, 3);
  g_set_line_style("2");
  g_move(1, 4);
  g_line(1e300, 4); // millions of dashes: drawn solid, clamped
  g_close();
  std::string s = joined();
  EXPECT_NE(s.find("; PU ; PA 400 1600 ; PD ; PA 15200 1600 ;"), std::string::npos) << s;
  EXPECT_NE(s.find("; PU ; PA 400 400 ; PD ; PA 800 400 ;"), std::string::npos) << s;
  EXPECT_NE(s.find("; PU ; PA 400 800 ; PD ; PA 800 800 ;"), std::string::npos) << s;
  // Ten segments of 0.25: five dashes per 2.5 cm, the sixth starts the pattern again.
  EXPECT_NE(s.find("; PU ; PA 0 1200 ; PD ; PA 100 1200 ; PU ; PA 200 1200 ; PD ; PA 300 1200 "
                   "; PU ; PA 400 1200 ; PD ; PA 500 1200 ; PU ; PA 600 1200 ; PD ; PA 700 1200 "
                   "; PU ; PA 800 1200 ; PD ; PA 900 1200 ; PU ; PA 1000 1200 ; PD ; PA 1100 1200 "),
            std::string::npos)
      << s;
}

TEST_F(Plotter, OpenAndCloseStringsFromTheEnvironment) {
  ::setenv("HPGL_OPEN", "IN;^[.Y;", 1);
  ::setenv("HPGL_CLOSE", "^^X^", 1);
  open_quiet(10, 10);
  g_close();
  auto ls = lines();
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls[0], "IN;\x1b.Y;");
  EXPECT_EQ(ls.back(), " \x1eX ");
}

TEST_F(Plotter, CaretConversion) {
  struct Case {
    const char *in;
    std::string out;
  } cases[] = {
      {"^[.(", "\x1b.("}, {"plain", "plain"}, {"a^", "a"}, {"^@x", std::string("\0x", 2)}, {"^^", "\x1e"},
      {"^\x9e[", "\x1b"}, // the caret a conversion makes is converted in turn
  };
  for (const auto &c : cases) EXPECT_EQ(hpgl_caret(c.in), c.out) << c.in;
}

TEST_F(Plotter, OutputName) {
  struct Case {
    const char *script, *out, *want;
  } cases[] = {
      {"PLOT.ZAT", "", "PLOT.hp"},
      {"dir/plot.zat", "", "dir/plot.hp"},
      {"a.b/plot", "", "out.hp"},
      {"plot", "", "out.hp"},
      {"x.y.zat", "", "x.y.hp"},
      {"PLOT.ZAT", "mine.plt", "mine.plt"},
  };
  for (const auto &c : cases) EXPECT_EQ(hpgl_output_name(c.script, c.out), c.want) << c.script;
}

TEST_F(Plotter, ExitCloseWritesTheCloseStringOnceAndOnlyWhenOpen) {
  d_exit_close(); // nothing open: nothing happens
  open_quiet(10, 10);
  g_move(1, 1);
  g_line(2, 1);
  d_exit_close();
  d_exit_close();
  std::string s = file();
  EXPECT_EQ(s.find("800 400"), std::string::npos) << s; // the pending polyline is dropped
  const std::string tail = ";\n SP0;IN;AF;\x1b.) \n";
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
  EXPECT_EQ(s.find("SP0;IN"), s.rfind("SP0;IN"));
}

} // namespace
