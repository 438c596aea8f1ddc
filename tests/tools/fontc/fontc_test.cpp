// fontc: glyph encoding, the file writers and their limits, the source
// readers, and the files it wrote for the build read back through kzat's
// font store and glyph renderer.
#include <cmath>
#include <fstream>

#include "kzat/device/record.h"
#include "kzat/graphics/graphics.h"
#include "kzat/text/tex.h"
#include "tests/kzat/text/font_fixture.h"
#include "tools/fontc/afm.h"
#include "tools/fontc/fontfile.h"
#include "tools/fontc/fontlist.h"
#include "tools/fontc/glyph.h"
#include "tools/fontc/hershey.h"
#include "tools/fontc/marker.h"

namespace {

// Every point a program visits, in grid units.
std::vector<std::pair<double, double>> points;
// Records where each move, line and curve ends; control points are dropped and paint commands
// ignored. The lambdas capture nothing, so they can only hand their results over through points.
const MyfontPen collect = {
    [](double x, double y) { points.push_back({x, y}); },
    [](double x, double y) { points.push_back({x, y}); },
    [](double, double, double, double, double x, double y) { points.push_back({x, y}); },
    [] {}, [] {}, [] {}, [] {}, [](double) {},
};

// Runs a program at the scale of one grid with its origin at 0, so the points come out as stored.
// The result is a copy, because the next visit clears points.
std::vector<std::pair<double, double>> visit(const Bytes &p) {
  points.clear();
  myfont_run(p.data(), p.size(), myfont_grid, 0, 0, collect);
  return points;
}

TEST(Fontc, CoordinatesTakeOneByteOrTheEscape) {
  struct Case {
    double x;
    Bytes code; // after the move command, with y = 0
  };
  // One signed byte covers -128 to 126. The value 127 is taken as the escape, so 127 itself needs
  // the long form: 0x7F, then the low and the high byte. 10000 is 0x2710 and is stored as 0x10,
  // 0x27.
  const Case cases[] = {
      {126, {126, 0}},
      {-128, {0x80, 0}},
      {127, {0x7F, 0x7F, 0x00, 0}},
      {-129, {0x7F, 0x7F, 0xFF, 0}},
      {10000, {0x7F, 0x10, 0x27, 0}},
  };
  for (const Case &c : cases) {
    Glyph g;
    glyph_move(g, c.x, 0);
    Bytes want{myfont_move};
    want.insert(want.end(), c.code.begin(), c.code.end());
    EXPECT_EQ(g.code, want) << c.x;
    EXPECT_FALSE(g.overflow);
  }
  // 40000 does not fit in a signed 16-bit value, so the glyph is marked instead of storing a
  // wrapped coordinate.
  Glyph big;
  glyph_move(big, 40000, 0);
  EXPECT_TRUE(big.overflow);
}

// Each step is 0.4 across. Rounded by itself it would be 0 every time and the pen would never
// leave the left edge; the hundredth point must be at (40, 30), so the error may not add up.
TEST(Fontc, RoundedStepsDoNotDrift) {
  Glyph g;
  glyph_move(g, 0.4, 0);
  for (int i = 2; i <= 100; i++) glyph_line(g, 0.4 * i, 0.3 * i);
  glyph_bezier(g, 50.2, 40.6, 60.4, 50.5, 70.49, 60.51);
  auto pts = visit(glyph_program(g));
  ASSERT_EQ(pts.size(), 101u);
  EXPECT_EQ(pts[99], std::make_pair(40.0, 30.0));
  EXPECT_EQ(pts[100], std::make_pair(70.0, 61.0));
}

// A character holds its width, its box as x1, y1, x2, y2, and its program. The set covers the
// special cases: two characters with the same program, one with an empty program and a negative
// lower edge, and one holding only the end command. The refusal tests spoil copies of this font,
// so they rely on its A, B and f entries and on its name.
FontData small_font() {
  FontData f;
  f.name = "SMALL";
  f.encoding = 9;
  f.header[0] = 0.3f;
  Glyph g;
  glyph_move(g, 0, 0);
  glyph_line(g, 500, 700);
  glyph_op(g, myfont_stroke);
  f.chars['A'] = {0.5f, 0, 0, 0.5f, 0.7f, glyph_program(g)};
  f.chars['B'] = f.chars['A']; // shares the stored program
  f.chars['f'] = {0.3f, 0, -0.2f, 0.35f, 0.7f, {}};
  f.chars[130] = {0.55f, 0, 0, 0.5f, 0.7f, {myfont_end}};
  f.kerns['A'] = {{'B', -0.04f}, {'f', 0.02f}};
  f.ligs['f'] = {{'i', 130}};
  return f;
}

class Written : public FontDir {
protected:
  // Returns void because gtest's ASSERT macros require it. A failure therefore leaves put, not the
  // test that called it.
  void put(const FontData &f) {
    Bytes fmt, fve;
    ASSERT_EQ(fontfile_fmt(f, fmt), "");
    ASSERT_EQ(fontfile_fve(f, fve), "");
    ASSERT_EQ(fontfile_write((dir / "font" / (f.name + ".FMT")).string(), fmt), "");
    ASSERT_EQ(fontfile_write((dir / "font" / (f.name + ".FVE")).string(), fve), "");
  }
};

TEST_F(Written, WhatFontcWritesKzatReadsBack) {
  FontData f = small_font();
  put(f);
  // The list and the font files must both be in place before the first font_ call below, which
  // reads them.
  write("font.dat", fontlist_text({{1, "SMALL", "latin1", "-", "A small face"}}));
  EXPECT_EQ(font_name(1), "SMALL");
  EXPECT_EQ(font_metric_file(1), "SMALL.FMT");
  EXPECT_EQ(font_encoding(1), 9);
  EXPECT_NEAR(font_header(1, 0), 0.3, 1e-7);
  EXPECT_NEAR(font_char_width(1, 'A'), 0.5, 1e-7);
  double x1, y1, x2, y2;
  font_char_box(1, 'f', x1, y1, x2, y2);
  EXPECT_NEAR(y1, -0.2, 1e-7);
  EXPECT_NEAR(y2, 0.7, 1e-7);
  EXPECT_NEAR(font_kern(1, 'A', 'B'), -0.04, 1e-7);
  EXPECT_NEAR(font_kern(1, 'A', 'f'), 0.02, 1e-7);
  int c = 'f';
  EXPECT_EQ(font_ligature(1, c, 'i'), 130);
  // A and B have the same program, so both codes must lead back to the same bytes.
  for (int code : {int('A'), int('B'), 130}) {
    auto p = myfont_glyph(1, code);
    EXPECT_EQ(Bytes(p.begin(), p.end()), f.chars[code].program) << code;
  }
  EXPECT_EQ(myfont_glyph(1, 'C').size(), 1u); // the shared empty program
}

// The metric file is tried first and the glyph file only if that passes, so a case may be refused
// by either writer. The message must name the font as well as the fault.
TEST(Fontc, WhatTheFormatsCannotHoldIsRefused) {
  struct Case {
    const char *what;
    void (*spoil)(FontData &);
    const char *message;
  };
  const Case cases[] = {
      {"code above 255", [](FontData &f) { f.chars[256] = {}; }, "character code 256 outside 1..255"},
      {"code 0", [](FontData &f) { f.chars[0] = {}; }, "character code 0 outside 1..255"},
      {"follower 0", [](FontData &f) { f.kerns['A'].push_back({0, 0.1f}); }, "kern follower code 0"},
      {"ligature above 255", [](FontData &f) { f.ligs['f'].push_back({'l', 300}); }, "ligature code 300"},
      {"too many kerns",
       [](FontData &f) {
         // One more than the 255 followers the format can count for a character.
         for (int i = 0; i < 256; i++) f.kerns['B'].push_back({'A', 0});
       },
       "more than 255"},
  };
  for (const Case &c : cases) {
    FontData f = small_font();
    c.spoil(f);
    Bytes fmt, fve;
    std::string err = fontfile_fmt(f, fmt);
    if (err.empty()) err = fontfile_fve(f, fve);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find("SMALL"), std::string::npos) << c.what;
  }
  FontData big = small_font();
  // Equal programs are stored once, so each code gets a different starting point to prevent
  // sharing. With 100 moves of at least 3 bytes, 255 characters need 76500 bytes or more, above
  // the limit of 65535.
  for (int code = 1; code < 256; code++) {
    Glyph g;
    for (int i = 0; i < 100; i++) glyph_move(g, code * 7 + i, i); // 300 distinct bytes
    big.chars[code].program = glyph_program(g);
  }
  Bytes fve;
  EXPECT_NE(fontfile_fve(big, fve).find("over the 65535"), std::string::npos);
}

TEST(Fontc, MetricFilesGiveCharactersLigaturesAndKerns) {
  // The fi entry has code -1, meaning it has no place in the font's own encoding. It must still be
  // kept under its name, because the ligature of f and i refers to it that way.
  std::string path = testing::TempDir() + "fontc_test.afm";
  std::ofstream(path) << "StartFontMetrics 3.0\nFontName Test-Face\nItalicAngle -12.5\n"
                         "IsFixedPitch false\nFontBBox -10 -200 900 800\nCapHeight 700\n"
                         "StartCharMetrics 3\n"
                         "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\n"
                         "C 102 ; WX 300 ; N f ; B 10 0 400 700 ; L i fi ; L l fl ;\n"
                         "C -1 ; WX 550 ; N fi ; B 10 0 520 700 ;\n"
                         "EndCharMetrics\nStartKernPairs 1\nKPX f i -20\nEndKernPairs\n";
  AfmFont afm;
  ASSERT_EQ(afm_read(path, afm), "");
  EXPECT_EQ(afm.font_name, "Test-Face");
  EXPECT_EQ(afm.italic_angle, -12.5);
  EXPECT_EQ(afm.cap_height, 700);
  // Boxes run left, bottom, right, top, so index 1 is the lower edge and index 3 the upper.
  EXPECT_EQ(afm.bbox[1], -200);
  ASSERT_EQ(afm.chars.size(), 3u);
  EXPECT_EQ(afm.chars["f"].code, 102);
  EXPECT_EQ(afm.chars["fi"].code, -1);
  EXPECT_EQ(afm.chars["fi"].wx, 550);
  EXPECT_EQ(afm.chars["f"].box[3], 700);
  EXPECT_EQ(afm.chars["f"].ligs, (std::map<std::string, std::string>{{"i", "fi"}, {"l", "fl"}}));
  ASSERT_EQ(afm.kerns.size(), 1u);
  EXPECT_EQ(afm.kerns[0].amount, -20);
}

TEST(Fontc, HersheyGlyphsBecomeScaledStrokes) {
  std::string path = testing::TempDir() + "fontc_test.jhf";
  std::string space = "12345  1JZ\n";
  // Records carry no character code that counts; their position does, starting at the blank, code
  // 32. H is 72, so 40 records must stand before it: the blank and 39 fillers.
  std::string glyphs;
  for (int i = 1; i < 'H' - 32; i++) glyphs += "12345  1JZ\n";
  // H: two uprights from y -12 to 9 and a bar, margins -11 and 11; the
  // record runs over two lines.
  std::ofstream(path) << space << glyphs << "  722  9G]KFK[ RYFY[ RK\nPYP\n";
  FontData f;
  f.name = "TEST";
  ASSERT_EQ(hershey_build(path, 0.7, true, f), "");
  const FontChar &h = f.chars.at('H');
  // Coordinates are letters measured from R. F is -12 and [ is 9, so the capital is 21 units tall,
  // and 0.7/21 becomes the scale for all other measures.
  EXPECT_NEAR(h.y2 - h.y1, 0.7, 1e-6); // the capital is as tall as asked
  EXPECT_NEAR(h.y1, 0, 1e-6);          // and stands on the baseline
  // The margins G and ] are -11 and 11, which makes 22 units of width.
  EXPECT_NEAR(h.width, 22 * 0.7 / 21, 1e-6);
  // The left upright is at K, -7, which is 4 units in from the left margin at -11.
  EXPECT_NEAR(h.x1, 4 * 0.7 / 21, 1e-6);
  // The last byte is the end command, so the paint command is the one before it.
  EXPECT_EQ(h.program.end()[-2], myfont_stroke);
  auto pts = visit(h.program);
  // Three strokes of two points each. The pen-up pairs add no points.
  ASSERT_EQ(pts.size(), 6u);
  // Hershey files count y downwards, so -12 becomes the top at 700 and 9 the baseline. The
  // tolerance allows for rounding to whole grid units.
  EXPECT_NEAR(pts[0].second, 700, 0.6); // the first upright, drawn downwards
  EXPECT_NEAR(pts[1].second, 0, 0.6);
  EXPECT_TRUE(f.chars.at(' ').program.empty());
  // The blank's margins J and Z are -8 and 8, hence 16 units.
  EXPECT_NEAR(f.header[0], 16 * 0.7 / 21, 1e-6);
}

TEST(Fontc, MarkersHaveTheirShapesAndPaint) {
  FontData f;
  marker_build(f);
  struct Case {
    int code;
    double height;
    MyfontCommand last; // before the end
  };
  const Case cases[] = {
      {1, std::sqrt(3.0) / 2, myfont_stroke}, {2, 1, myfont_stroke},  {3, 1.4, myfont_stroke},
      {4, 1, myfont_fill},                    {7, 1.4, myfont_fill},   {8, 1, myfont_stroke},
      {12, 1, myfont_stroke},
  };
  for (const Case &c : cases) {
    const FontChar &ch = f.chars.at(c.code);
    EXPECT_NEAR(ch.y2, c.height, 1e-6) << c.code;
    EXPECT_EQ(ch.x2, 1) << c.code;
    EXPECT_EQ(ch.program.end()[-2], c.last) << c.code;
    double top = 0;
    // Measures the drawn outline itself, so the box in the metrics and the glyph cannot disagree.
    // Rounding moves a point by at most half a grid unit, within the 0.6 allowed.
    for (auto [x, y] : visit(ch.program)) top = std::max(top, y);
    EXPECT_NEAR(top, c.height * myfont_grid, 0.6) << c.code;
  }
  const Bytes &w = f.chars.at(9).program;
  EXPECT_EQ(w.end()[-3], myfont_fill_white); // white first, then the outline
  EXPECT_EQ(f.chars.size(), 12u);
}

TEST(Fontc, RecipeErrorsNameTheLine) {
  struct Case {
    const char *text, *message;
  };
  // Comment lines count in the line number, as the third case shows, and names that differ only in
  // case are the same name.
  const Case cases[] = {
      {"1 RM latin1 X\n1 RX latin1 Y\n", ":2: font number used twice"},
      {"1 RM latin1 X\n2 rm latin1 Y\n", ":2: font name used twice"},
      {"# c\n100 RM latin1 X\n", ":2: font number outside 1..99"},
      {"5 RM woodcut X\n", ":1: unknown kind woodcut"},
      {"5 RM\n", ":1: expected number name kind source"},
  };
  std::string path = testing::TempDir() + "fontc_recipes.txt";
  for (const Case &c : cases) {
    std::ofstream(path) << c.text;
    std::vector<Recipe> r;
    EXPECT_NE(fontlist_read(path, r).find(c.message), std::string::npos) << c.text;
  }
}

// The font files of this build, read where kzat reads them: font/ beside
// the executable.
class Built : public ::testing::Test {
protected:
  // Font numbers are reused between fixtures: 1 is SMALL in the tests above and RM here. Both the
  // metrics and the glyph programs are therefore dropped before and after each test.
  void SetUp() override {
    set_root_dir("");
    font_reset();
    myfont_reset();
  }
  void TearDown() override {
    font_reset();
    myfont_reset();
  }
};

TEST_F(Built, TheListHasTheStableNumbers) {
  struct Case {
    int font;
    const char *name;
  };
  const Case cases[] = {
      {1, "RM"},    {4, "RMBI"},   {8, "TT"},    {9, "TEXSY"}, {10, "TEXMI"}, {11, "ZATMARK"},
      {20, "PSTR"}, {37, "PSSYM"}, {38, "PSZD"}, {40, "LMR"},   {43, "LMRBI"},
      {47, "LMTT"}, {60, "PLSR"},  {61, "PLDR"},
  };
  for (const Case &c : cases) EXPECT_EQ(font_name(c.font), c.name) << c.font;
  for (int a = 82; a <= 85; a++) EXPECT_EQ(font_name(a), "") << a;
}

// font.dat lists every font of the recipes; each loads without a missing
// file, and a few of its characters drawn on the recording device stay
// within the boxes its metrics give them.
TEST_F(Built, EveryFontIsListedLoadsAndDraws) {
  std::vector<Recipe> recipes;
  ASSERT_EQ(fontlist_read(ZAT_FONT_RECIPES, recipes), "");
  ASSERT_GE(recipes.size(), 60u);
  const zat_device *old = d_use(record_device());
  // Turns curves into lines, so that the check below, which understands only move and line
  // entries, sees the whole outline.
  record_set_flatten(true);
  g_reset();
  g_open(20, 20);
  const double h = 2, ox = 5, oy = 5;
  g_set_hei(h);
  for (const Recipe &r : recipes) {
    EXPECT_EQ(font_name(r.number), r.name) << r.number;
    // The capture also spans the glyph lookups, so a complaint from reading either the metrics or
    // the programs is caught.
    testing::internal::CaptureStdout();
    font_load(r.number);
    std::vector<int> codes;
    // Takes the first three characters that draw something. A program of one byte is the empty
    // one.
    for (int c = 1; c < 256 && codes.size() < 3; c++)
      if (myfont_glyph(r.number, c).size() > 1) codes.push_back(c);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "") << r.name; // no file was missing or damaged
    ASSERT_EQ(codes.size(), 3u) << r.name;
    for (int c : codes) {
      double x1, y1, x2, y2;
      font_char_box(r.number, c, x1, y1, x2, y2);
      g_move(ox, oy);
      // Cleared after the move to the origin, so the log holds only what the character draws.
      record_clear();
      myfont_draw_char(r.number, c);
      int lines = 0;
      for (const std::string &e : record_log()) {
        double x, y;
        if (std::sscanf(e.c_str(), "move %lf %lf", &x, &y) != 2 &&
            std::sscanf(e.c_str(), "line %lf %lf", &x, &y) != 2)
          continue;
        lines += e[0] == 'l';
        const double slack = 0.01 * h; // coordinates are rounded to thousandths
        // The box is in units of the character height: with h = 2 and the origin at 5, an x2 of
        // 0.5 allows x up to 6, plus the slack of 0.02.
        EXPECT_TRUE(x >= ox + x1 * h - slack && x <= ox + x2 * h + slack &&
                    y >= oy + y1 * h - slack && y <= oy + y2 * h + slack)
            << r.name << " " << c << ": " << e;
      }
      // Without this, a character that drew nothing would pass the box check.
      EXPECT_GT(lines, 0) << r.name << " " << c;
    }
  }
  // Graphics state is reset while the recording device is still in use; only then does the earlier
  // device come back.
  g_reset();
  d_use(old);
}

TEST_F(Built, RealDataKernsLigaturesAndHeights) {
  EXPECT_LT(font_kern(1, 'T', 'o'), -0.05);
  EXPECT_LT(font_kern(1, 'A', 'V'), -0.05);
  int c = 'f';
  int fi = font_ligature(1, c, 'i');
  EXPECT_GE(fi, 128);
  EXPECT_NEAR(font_char_width(1, fi), 0.556, 1e-6);
  c = 'f';
  EXPECT_EQ(font_ligature(28, c, 'i'), 0); // typewriter faces have none
  EXPECT_NEAR(font_char_width(1, 0xE9), font_char_width(1, 'e'), 1e-6); // e acute
  double x1, y1, x2, y2, hx1, hy1, hx2, hy2;
  // Compares heights rather than edges, since both fonts should look equally large when mixed at
  // one size.
  font_char_box(1, 'H', x1, y1, x2, y2);
  font_char_box(60, 'H', hx1, hy1, hx2, hy2);
  EXPECT_NEAR(hy2 - hy1, y2 - y1, 1e-6); // plotter capitals match the roman's
  for (int code : {52, 53}) { // the big triangles sit on the math axis like the other operators
    font_char_box(9, code, x1, y1, x2, y2);
    EXPECT_NEAR((y1 + y2) / 2, 0.25, 0.005) << code;
  }
  // Each of these codes must have a real outline; a code the font lacks would give the one-byte
  // empty program.
  for (int code : {2, 3, 8, 9, 10, 12, 52, 120, 121, 122, 124, 125, 126, 127})
    EXPECT_GT(myfont_glyph(9, code).size(), 1u) << "TEXSY " << code;
  for (int code : {43, 63}) EXPECT_GT(myfont_glyph(10, code).size(), 1u) << "TEXMI " << code;
  for (int code : {40, 45, 37, 41}) EXPECT_GT(myfont_glyph(38, code).size(), 1u) << "PSZD " << code;
}

// The Latin Modern fonts take their kerning and ligatures from the
// OpenType tables: cmr's A-V kern of a ninth of an em, the five
// f-ligatures and no others, none in the typewriter. Every text font and
// the plotter's has the true minus at 157, as wide as the plus.
TEST_F(Built, LatinModernKernsLigaturesAndMinus) {
  EXPECT_NEAR(font_kern(40, 'A', 'V'), -0.111, 0.001);
  EXPECT_LT(font_kern(41, 'A', 'V'), -0.05);
  int c = 'f';
  int ff = font_ligature(40, c, 'f');
  EXPECT_GE(ff, 128);
  c = ff;
  EXPECT_GE(font_ligature(40, c, 'i'), 128);
  for (int follower : {'i', 'l'}) {
    c = 'f';
    EXPECT_GE(font_ligature(44, c, follower), 128) << follower;
  }
  c = 'f';
  EXPECT_EQ(font_ligature(40, c, 'k'), 0);
  c = 'i';
  EXPECT_EQ(font_ligature(40, c, 'j'), 0);
  c = 'f';
  EXPECT_EQ(font_ligature(47, c, 'i'), 0);
  EXPECT_NEAR(font_header(41, 4), std::tan(14.04 * 3.14159265358979 / 180), 0.01); // italic slant
  for (int f : {1, 20, 40, 41, 47, 60})
    EXPECT_NEAR(font_char_width(f, 157), font_char_width(f, '+'), 1e-6) << f;
}

// \setshape (behind \rm \it \bf \sf \tt) keeps to the current font's
// family; on the plotter the Latin Modern fonts are drawn with PLSR.
TEST_F(Built, ShapesKeepToTheFamilyAndThePlotterDrawsLatinModernWithPlsr) {
  struct Case {
    const char *text;
    const char *font;
  };
  const Case cases[] = {
      {"\\setfont{LMR}\\setshape{it}", "LMRI"}, {"\\setfont{LMSSI}\\setshape{bf}", "LMRB"},
      {"\\setfont{LMRB}\\setshape{tt}", "LMTT"}, {"\\setfont{RMB}\\setshape{it}", "RMI"},
      {"\\setfont{PSH}\\setshape{sf}", "SS"},
  };
  for (const Case &c : cases) {
    text_reset_all();
    testing::internal::CaptureStdout();
    text_init();
    std::vector<int32_t> pc;
    text_compile(c.text, pc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.text;
    EXPECT_EQ(font_name(text_cur_font()), c.font) << c.text;
  }
  text_reset_all();
  font_plotter();
  for (int f = 40; f <= 47; f++) EXPECT_EQ(font_vector_file(f), "PLSR.FVE") << f;
  EXPECT_EQ(font_metric_file(44), "PLSR.FMT");
}

// The stroke fonts have no accented letters of their own: fontc composes
// them from the letter and an accent of the same font, the accent centred
// over the letter and raised by what the letter stands above the x-height.
TEST_F(Built, StrokeFontsComposeAccentedLetters) {
  struct Case {
    int accented, letter;
  };
  // The codes are Latin-1. The order matters: e acute has to come before E acute, because it sets
  // raise_small, which the capital's check uses.
  const Case cases[] = {{0xE9, 'e'}, {0xC9, 'E'}, {0xFC, 'u'}, {0xD1, 'N'}, {0xE5, 'a'}};
  for (int font : {60, 62, 69, 77}) {
    double xx1, xy1, xx2, xheight;
    // Only the top of the x is kept; it serves as the x-height of this font.
    font_char_box(font, 'x', xx1, xy1, xx2, xheight);
    double raise_small = 0;
    for (const Case &c : cases) {
      double x1, y1, x2, y2, lx1, ly1, lx2, ly2;
      font_char_box(font, c.accented, x1, y1, x2, y2);
      font_char_box(font, c.letter, lx1, ly1, lx2, ly2);
      // An accent must not change the advance, or accented words would be spaced differently.
      EXPECT_NEAR(font_char_width(font, c.accented), font_char_width(font, c.letter), 1e-6) << font << " " << c.accented;
      // Within the letter's width, reaching above it.
      EXPECT_GE(x1, lx1 - 0.01) << font << " " << c.accented;
      EXPECT_LE(x2, lx2 + 0.01) << font << " " << c.accented;
      EXPECT_GT(y2, ly2 + 0.05) << font << " " << c.accented;
      // The accent adds nothing below, so the lower edge stays that of the letter.
      EXPECT_NEAR(y1, ly1, 1e-6) << font << " " << c.accented;
      if (c.accented == 0xE9) raise_small = y2 - ly2;
      // E acute: the same accent, raised by the capital's height above the x-height.
      if (c.accented == 0xC9) {
        // Both sides contain the x-height, so this asks for an equal gap over both letters: if e
        // acute rises 0.2 above e, E acute must rise 0.2 above E.
        EXPECT_NEAR(y2 - xheight, raise_small + (ly2 - xheight), 0.01) << font;
      }
    }
  }
  // The roman drawn on the plotter has the degree sign and the dashes too.
  for (int code : {0xB0, 0x96, 0x97, 0x85, 0x93, 0x94}) EXPECT_GT(myfont_glyph(60, code).size(), 1u) << code;
}

} // namespace
