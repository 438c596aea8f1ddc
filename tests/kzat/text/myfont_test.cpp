// The glyph renderer: decoding glyph programs, measuring them, the glyph
// cache and its vector-file loads, and drawing through the graphics core.
#include <cstdio>

#include "kzat/device/record.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "tests/kzat/text/font_fixture.h"

namespace {

// A pen that writes what it is asked to do.
std::vector<std::string> pen_log;
void note(const char *name, std::initializer_list<double> v) {
  std::string e = name;
  char t[32];
  for (double d : v) {
    std::snprintf(t, sizeof t, " %g", d);
    e += t;
  }
  pen_log.push_back(e);
}
const MyfontPen recorder = {
    [](double x, double y) { note("move", {x, y}); },
    [](double x, double y) { note("line", {x, y}); },
    [](double a, double b, double c, double d, double e, double f) { note("bezier", {a, b, c, d, e, f}); },
    [] { note("close", {}); },
    [] { note("fill", {}); },
    [] { note("stroke", {}); },
    [] { note("white", {}); },
    [](double w) { note("width", {w}); },
};

std::vector<std::string> run(const Bytes &p, double h, double ox = 0, double oy = 0) {
  pen_log.clear();
  myfont_run(p.data(), p.size(), h, ox, oy, recorder);
  return pen_log;
}

using Log = std::vector<std::string>;

TEST(Glyph, ProgramsDecodeToPenOperations) {
  struct Case {
    const char *what;
    Bytes program;
    double h, ox, oy;
    Log want;
  };
  const Case cases[] = {
      {"one-byte coordinates", {1, 0x05, 0xFB, 15}, 1000, 0, 0, {"move 5 -5"}},
      {"escaped coordinate", {1, 0x7F, 0x10, 0x27, 0, 15}, 1, 0, 0, {"move 10 0"}},
      {"height and origin", {1, 0x7F, 0xF4, 0x01, 0, 2, 0, 100, 15}, 2, 3, 4,
       {"move 4 4", "line 4 4.2"}},
      {"lines are relative, moves are not",
       {1, 10, 10, 2, 10, 0, 2, 0, 10, 1, 10, 10, 15},
       1000, 0, 0, {"move 10 10", "line 20 10", "line 20 20", "move 10 10"}},
      {"curve points follow each other",
       {1, 0, 0, 3, 10, 0, 10, 10, 0xF6, 10, 4, 5, 15},
       1000, 0, 0, {"move 0 0", "bezier 10 0 20 10 10 20", "close", "fill"}},
      {"width 15 is not an end", {8, 15, 6, 7, 15}, 1000, 0, 0, {"width 15", "stroke", "white"}},
      {"command 0 ends too", {1, 1, 1, 0, 2, 1, 1}, 1000, 0, 0, {"move 1 1"}},
      {"a program cut short stops", {1, 1, 1, 2, 0x7F, 0x10}, 1000, 0, 0, {"move 1 1"}},
  };
  for (const Case &c : cases) EXPECT_EQ(run(c.program, c.h, c.ox, c.oy), c.want) << c.what;
}

TEST(Glyph, AnUnknownCommandIsReportedAndEndsTheGlyph) {
  testing::internal::CaptureStdout();
  Log got = run({1, 1, 1, 9, 2, 1, 1, 15}, 1000);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(got, Log{"move 1 1"});
  EXPECT_NE(out.find("Error in mychar pcode 9 "), std::string::npos) << out;
}

TEST(Glyph, MeasuringSkipsCoordinatesUpToTheEnd) {
  struct Case {
    Bytes program;
    size_t length;
  };
  const Case cases[] = {
      {{15, 99}, 1},
      {{1, 15, 15, 2, 0x7F, 15, 0, 0, 15, 99}, 9}, // coordinate bytes 15 are no end
      {{8, 15, 4, 5, 6, 7, 0, 99}, 7},
      {{3, 1, 2, 3, 4, 5, 6, 15}, 8},
      {{9, 1, 1}, 1},   // an unknown command ends the copy
      {{1, 2, 2, 2}, 4}, // no end before the block ends
      {{1, 2, 0x7F, 5}, 4}, // nor within a coordinate
  };
  for (const Case &c : cases) {
    bool ended;
    size_t got = myfont_measure(c.program.data(), c.program.size(), &ended);
    EXPECT_EQ(got, c.length) << int(c.program[0]);
    EXPECT_EQ(ended, got < c.program.size() || c.program[got - 1] == 15) << int(c.program[0]);
  }
}

class Vectors : public FontDir {
protected:
  void SetUp() override {
    FontDir::SetUp();
    write("font.dat", "AA 1 AA.FMT AA.FVE\nBB 2 AA.FMT BB.FVE\nCC 3 AA.FMT CC.FVE\n");
    write("AA.FMT", Metric().bytes());
    std::vector<std::pair<int, Bytes>> a, b;
    for (int c = 1; c < 256; c++) {
      a.push_back({c, {1, 1, static_cast<uint8_t>(c & 0x7f), 15}});
      b.push_back({c, {1, 2, static_cast<uint8_t>(c & 0x7f), 15}});
    }
    write("AA.FVE", vector_file(a));
    write("BB.FVE", vector_file(b));
  }
  static int first_x(int font, int c) { return myfont_glyph(font, c)[1]; }
};

TEST_F(Vectors, CacheHitsNeedNoFileAndMissesLoadTheFont) {
  EXPECT_EQ(first_x(1, 'a'), 1);
  EXPECT_EQ(myfont_loaded_font(), 1);
  EXPECT_EQ(first_x(2, 'a'), 2);
  EXPECT_EQ(myfont_loaded_font(), 2);
  EXPECT_EQ(first_x(1, 'a'), 1); // a hit: font 2's data stays
  EXPECT_EQ(myfont_loaded_font(), 2);
  EXPECT_EQ(first_x(1, 'b'), 1); // a miss
  EXPECT_EQ(myfont_loaded_font(), 1);
  EXPECT_TRUE(myfont_glyph(1, 0).empty()); // code 0 has no index word
}

TEST_F(Vectors, OftenUsedGlyphsStayCached) {
  for (int i = 0; i < 5; i++) myfont_glyph(1, 'x');
  for (int c = 1; c <= 2 * myfont_cache_slots; c++) myfont_glyph(2, c);
  EXPECT_EQ(myfont_loaded_font(), 2);
  EXPECT_EQ(first_x(1, 'x'), 1);
  EXPECT_EQ(myfont_loaded_font(), 2);
  EXPECT_EQ(first_x(1, 'y'), 1);
  EXPECT_EQ(myfont_loaded_font(), 1);
}

TEST_F(Vectors, AMissingVectorFileIsReplacedByFontOnes) {
  std::string out = captured([] { EXPECT_EQ(first_x(3, 'a'), 1); });
  EXPECT_NE(out.find("(Warning) can't find vector file {" + (dir / "font" / "CC.FVE").string() +
                     "} replacing it."),
            std::string::npos)
      << out;
  EXPECT_EQ(font_vector_file(3), "AA.FVE");
  std::filesystem::remove(dir / "font" / "AA.FVE");
  std::filesystem::remove(dir / "font" / "BB.FVE");
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        myfont_glyph(2, 'b');
      },
      testing::ExitedWithCode(1), "Font vector texcmr.fve not found");
}

// Damaged files are read no further than their data: a glyph that runs off
// the block is kept as far as it goes, an offset beyond the block gives no
// glyph, a file shorter than its index says reads as zeros; each is reported.
TEST_F(Vectors, DamagedVectorFilesAreReadWithinTheirData) {
  Bytes good = vector_file({{'a', {1, 3, 4, 15}}, {'b', {1, 5, 6, 2, 7, 8}}});
  good[2 * 'c'] = 0xF0; // 'c' at offset 240, beyond the block
  write("AA.FVE", good);
  Bytes cut = vector_file({{'a', {1, 3, 4, 2, 1, 1, 15}}});
  cut.resize(cut.size() - 3);
  write("BB.FVE", cut);
  struct Case {
    int font, c;
    Bytes want;
    const char *message;
  };
  const Case cases[] = {
      {1, 'a', {1, 3, 4, 15}, ""},
      {1, 'b', {1, 5, 6, 2, 7, 8}, "(Warning) Character 98 of font 1 runs off its vector data \n"},
      {1, 'c', {}, "(Warning) Character 99 of font 1 lies outside its vector data \n"},
      {2, 'a', {1, 3, 4, 2, 0, 0, 0}, "(Warning) Vector file {BB.FVE} is shorter than its index says \n"},
  };
  for (const Case &k : cases) {
    std::basic_string_view<uint8_t> got;
    std::string out = captured([&] { got = myfont_glyph(k.font, k.c); });
    EXPECT_EQ(Bytes(got.begin(), got.end()), k.want) << k.c;
    if (*k.message) EXPECT_NE(out.find(k.message), std::string::npos) << out;
    else EXPECT_EQ(out, "") << k.c;
  }
}

TEST_F(Vectors, ThePlotterSwitchForgetsGlyphsOfTheOldFiles) {
  EXPECT_EQ(first_x(1, 'a'), 1);
  write("PLSR.FVE", vector_file({{'a', {1, 9, 9, 15}}}));
  font_plotter();
  EXPECT_EQ(first_x(1, 'a'), 9);
}

// Drawing through the graphics core on the recording device.
class Drawing : public Vectors {
protected:
  const zat_device *old = nullptr;
  void SetUp() override {
    Vectors::SetUp();
    // Font 1's "T" is a filled triangle with a width command; "L" strokes.
    write("AA.FVE", vector_file({{'T', {8, 20, 1, 0, 0, 2, 100, 0, 2, 0xCE, 100, 4, 5, 15}},
                                 {'L', {1, 0, 100, 2, 0, 0x9C, 6, 15}},
                                 {'W', {1, 0, 0, 2, 100, 0, 4, 7, 6, 15}}}));
    g_reset();
    old = d_use(record_device());
    record_set_flatten(true);
    g_open(20, 20);
    record_clear();
  }
  void TearDown() override {
    d_use(old);
    g_reset();
    Vectors::TearDown();
  }
  static Log log_of(const std::string &prefix) {
    Log out;
    for (const auto &e : record_log())
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

TEST_F(Drawing, AGlyphIsDrawnAtTheCurrentPointAndHeightAndTheStateComesBack) {
  g_set_hei(2);
  g_set_line_width(0.05);
  g_set_color(0x01FF0000);
  g_move(1, 1);
  record_clear();
  myfont_draw_char(1, 'T');
  EXPECT_EQ(log_of("set_path"), (Log{"set_path 1", "set_path 0"}));
  EXPECT_EQ(log_of("line"), (Log{"line 1.2 1", "line 1.1 1.2", "line 1 1"}));
  EXPECT_EQ(log_of("set_fill"), Log{"set_fill 1ff0000"});
  EXPECT_EQ(log_of("set_line_width"), (Log{"set_line_width 0.04", "set_line_width 0.05"}));
  EXPECT_EQ(log_of("set_line_join"), (Log{"set_line_join 1", "set_line_join 0"}));
  EXPECT_EQ(log_of("fill"), Log{"fill"});
  EXPECT_EQ(g_get_line_width(), 0.05);
  EXPECT_EQ(g_get_color(), 0x01FF0000u);
  double x, y;
  g_get_xy(&x, &y);
  EXPECT_NEAR(x, 1, 1e-12); // the last line ends at the start
  EXPECT_NEAR(y, 1, 1e-12);
}

TEST_F(Drawing, InsideAPathThePathModeStaysOnAndFontWidthIsUsed) {
  g_set_path(1);
  g_set_font_width(0.01);
  record_clear();
  myfont_draw_char(1, 'L');
  EXPECT_TRUE(log_of("set_path").empty());
  EXPECT_EQ(g_get_path(), 1);
  EXPECT_EQ(log_of("set_line_width").front(), "set_line_width 0.01");
  EXPECT_EQ(log_of("stroke"), Log{"stroke"});
}

// The core refuses a height of 0, but a restored state record can hold one.
TEST_F(Drawing, AtHeightZeroTheHeightBecomesOne) {
  g_record r = g_record_get();
  r.hei = 0;
  g_record_put(r);
  g_move(1, 1);
  record_clear();
  std::string out = captured([] { myfont_draw_char(1, 'L'); });
  EXPECT_NE(out.find("Font size is zero ***\n"), std::string::npos) << out;
  EXPECT_EQ(g_get_hei(), 1);
  EXPECT_EQ(log_of("line"), Log{"line 1 1"}); // from (1, 1.1) down by 0.1
  EXPECT_EQ(log_of("move").front(), "move 1 1.1");
}

// Only a coordinate needs the height: a glyph without one (a blank) is
// drawn at height 0 without a word.
TEST_F(Drawing, AtHeightZeroABlankGlyphSaysNothing) {
  g_record r = g_record_get();
  r.hei = 0;
  g_record_put(r);
  std::string out = captured([] { myfont_draw_char(1, 'Z'); }); // offset 0: the end command alone
  EXPECT_EQ(out, "");
  EXPECT_EQ(g_get_hei(), 0);
}

TEST_F(Drawing, AWhiteFillLeavesTheFillColourOfTheGlyph) {
  g_set_color(0x0100FF00);
  record_clear();
  myfont_draw_char(1, 'W');
  EXPECT_EQ(log_of("set_fill").front(), "set_fill 100ff00");
  EXPECT_NE(std::find(record_log().begin(), record_log().end(), "set_fill 1ffffff"), record_log().end());
  EXPECT_EQ(log_of("fill"), Log{"fill"});
  EXPECT_EQ(log_of("stroke"), Log{"stroke"});
  EXPECT_EQ(g_get_fill(), 0x0100FF00u);
}

} // namespace

namespace {

// A white fill saves and restores around itself; when the stack is full its
// refused save must not cost the caller its own innermost save.
TEST_F(Drawing, AWhiteFillOnAFullStackLeavesTheCallersSaves) {
  g_gstack_reset();
  for (int i = 1; i <= 98; i++) {
    g_set_hei(i);
    g_gsave();
  }
  g_set_hei(2);
  std::string out = captured([] { myfont_draw_char(1, 'W'); });
  EXPECT_NE(out.find("Over 99 GSAVE's, probably a loop in you're code\n"), std::string::npos) << out;
  EXPECT_EQ(g_gstack_depth(), 98);
  EXPECT_EQ(g_get_hei(), 2);
  g_grestore();
  EXPECT_EQ(g_get_hei(), 98);
  g_gstack_reset();
}

} // namespace
