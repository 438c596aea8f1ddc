// Line layout, drawing and measuring: where each glyph lands on the page.
#include <cmath>

#include "kzat/driver/exprlink.h"
#include "tests/kzat/text/text_fixture.h"

namespace {

// The glyphs drawn: "c@x,y" for each character, from the moves before them.
std::string glyphs() {
  std::string out, at;
  for (const auto &e : record_log()) {
    if (e.rfind("move ", 0) == 0) at = e.substr(5);
    if (e.rfind("char ", 0) == 0) {
      int code = std::stoi(e.substr(e.rfind(' ') + 1));
      double x = 0, y = 0;
      std::sscanf(at.c_str(), "%lf %lf", &x, &y);
      char buf[64]; // to 4 decimals: the pcode holds floats
      std::snprintf(buf, sizeof buf, "%c@%.4g,%.4g ", code, std::round(x * 1e4) / 1e4 + 0.0,
                    std::round(y * 1e4) / 1e4 + 0.0);
      out += buf;
    }
  }
  return out;
}

struct Drawn {
  const char *text;
  double width;
  const char *glyphs;
};

// Font T at height 1: letters 0.5 wide and 0.7 high, g 0.4 deep; interword
// glue 0.3 stretching by 1 and shrinking by 0.5. Drawn from (0, 0).
const Drawn drawn[] = {
    // A line feed without a width starts a line one height lower...
    {"ab\nc", 0, "a@0,0 b@0.5,0 c@0,-1 "},
    // ...lower still when descenders and ascenders would come too close.
    {"ag\nb", 0, "a@0,0 g@0.5,0 b@0,-1.2 "},
    // A line that would pass 5 cm breaks before the word; the full line is
    // stretched to exactly 5 cm, the last one keeps its natural glue.
    {"aaaa aaaa aaaa aaaa", 5,
     "a@0,0 a@0.5,0 a@1,0 a@1.5,0 a@3,0 a@3.5,0 a@4,0 a@4.5,0 "
     "a@0,-1 a@0.5,-1 a@1,-1 a@1.5,-1 a@2.3,-1 a@2.8,-1 a@3.3,-1 a@3.8,-1 "},
    // A line that would need more than its whole stretch stays natural.
    {"a aaaaaaaa", 4, "a@0,0 a@0,-1 a@0.5,-1 a@1,-1 a@1.5,-1 a@2,-1 a@2.5,-1 a@3,-1 a@3.5,-1 "},
    // A blank line starts a paragraph 2.5 heights lower.
    {"a\n\nb", 5, "a@0,0 b@0,-2.5 "},
    // One word longer than the width overhangs.
    {"aaaaaaaaaaaa b", 5, "a@0,0 a@0.5,0 a@1,0 a@1.5,0 a@2,0 a@2.5,0 a@3,0 a@3.5,0 a@4,0 a@4.5,0 a@5,0 a@5.5,0 b@0,-1 "},
    // A line never starts with a space.
    {"a\n b", 0, "a@0,0 b@0,-1 "},
    // \hfill takes up what a line with a width leaves over.
    {"a\\hfill b\n", 5, "a@0,0 b@4.5,0 "},
    // Two spaces parted by a height change: the next line still starts at
    // the left margin, after a wrap and after a line feed.
    {"aa \\sethei{1} bb", 2.5, "a@0,0 a@0.5,0 b@0,-1 b@0.5,-1 "},
    {"a \\sethei{1} \nc", 0, "a@0,0 c@0,-1 "},
    // A space inside a superscript is no place to break the line (the
    // raised letters push the second line down to 1.15).
    {"aa x^{a b}b", 2.5, "a@0,0 a@0.5,0 x@0,-1.15 a@0.5,-0.59 b@1.06,-0.59 b@1.41,-1.15 "},
    // \sup moves up and back down at 0.7 of the height.
    {"a^b c", 0, "a@0,0 b@0.5,0.56 c@1.15,0 "},
    // Each line one spacing below the one before, with or without a space.
    {"ab\\newline cd\\newline ef", 0, "a@0,0 b@0.5,0 c@0,-1 d@0.5,-1 e@0,-2 f@0.5,-2 "},
    {"a\nb c\nde", 0, "a@0,0 b@0,-1 c@0.8,-1 d@0,-2 e@0.5,-2 "},
    // "\\" breaks the line, and the letters after it are text.
    {"ab\\\\cd", 0, "a@0,0 b@0.5,0 c@0,-1 d@0.5,-1 "},
};

TEST_F(TextTest, LaysOutLinesAndGlue) {
  for (const Drawn &d : drawn) {
    text_reset_all();
    g_clear();
    record_clear();
    g_move(0, 0);
    text_draw(d.text, d.width, g_just_default);
    EXPECT_EQ(glyphs(), d.glyphs) << d.text << "\n" << items(text_last_pcode());
  }
}

// The end point follows the last line, also when that line is empty.
TEST_F(TextTest, EndPointIsOneSpacingBelowTheLastLine) {
  const struct {
    const char *text;
    double y;
  } cases[] = {{"a\nb", -1}, {"a\nb\n", -2}, {"ab\\\\cd\\\\", -2}, {"a b\nc\n", -2}};
  for (const auto &c : cases) {
    g_move(0, 0);
    text_draw(c.text, 0, g_just_default);
    double x, y;
    text_get_end(x, y);
    EXPECT_NEAR(y, c.y, 1e-6) << c.text;
  }
}

// Without a width, a line feed after a macro's name ends the line, also in
// the first text (before it, line feeds were blanks).
TEST_F(TextTest, ALineFeedAfterAMacroNameStillBreaksTheLine) {
  text_define("\\def\\m{a}");
  text_draw("\\m\nb", 0, g_just_default);
  EXPECT_EQ(glyphs(), "a@0,0 b@0,-1 ");
}

TEST_F(TextTest, JustifiesWithTheMeasuredBoxAndKeepsTheCurrentPoint) {
  g_move(5, 5);
  text_draw("ab", 0, 0x22); // right, top
  EXPECT_EQ(glyphs(), "a@4,4.3 b@4.5,4.3 ");
  double x, y;
  g_get_xy(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  text_get_end(x, y); // XEND, YEND
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_FLOAT_EQ(y, 4.3);
  record_clear();
  text_draw("ab", 0, 0x11); // centred both ways
  EXPECT_EQ(glyphs(), "a@4.5,4.65 b@5,4.65 ");
}

TEST_F(TextTest, MeasuresWithoutDrawing) {
  g_update_bounds(-1, -1);
  double x1, x2, y2, y1;
  text_measure("g\\rule{2}{1.5}", x1, x2, y2, y1);
  EXPECT_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(x2, 2.5);
  EXPECT_DOUBLE_EQ(y2, 1.5);
  EXPECT_FLOAT_EQ(y1, -0.4);
  EXPECT_TRUE(ops("char").empty());
  EXPECT_TRUE(ops("box_fill").empty());
  double bx1, by1, bx2, by2; // the caller's bounds are kept
  g_get_bounds(&bx1, &by1, &bx2, &by2);
  EXPECT_EQ(bx1, -1);
  EXPECT_EQ(bx2, -1);
  g_move(1, 1);
  text_draw_last(g_just_default);
  EXPECT_EQ(ops("box_fill"), std::vector<std::string>{"box_fill 1.5 1 3.5 2.5"});
  EXPECT_EQ(glyphs(), "g@1,1 ");
  double ex, ey;
  text_end("ab\\movexy{1}{2}", ex, ey);
  EXPECT_DOUBLE_EQ(ex, 2);
  EXPECT_DOUBLE_EQ(ey, 2);
  text_measure("", x1, x2, y2, y1);
  EXPECT_EQ(x2 - x1 + y2 - y1, 0);
}

TEST_F(TextTest, LeavesTheGraphicsFontAndHeightOfTheTextsEnd) {
  text_draw("a\\setfont{mi}\\sethei{2}b", 0, g_just_default);
  EXPECT_EQ(g_get_font(), 10);
  EXPECT_EQ(g_get_hei(), 2);
  EXPECT_EQ(glyphs(), "a@0,0 b@0.5,0 ");
  EXPECT_EQ(ops("char")[1], "char 10 98");
}

// A space at the end of a line goes; what follows it there stays.
TEST_F(TextTest, KeepsTheRuleAndHeightAfterALinesLastSpace) {
  text_draw("a \\rule{1}{1}\nc", 0, g_just_default);
  EXPECT_EQ(ops("box_fill"), std::vector<std::string>{"box_fill 0.5 0 1.5 1"});
  text_draw("a {\\sethei{2}b }\nc", 0, g_just_default);
  EXPECT_EQ(g_get_hei(), 1); // the group's end put the height back
}

TEST_F(TextTest, FontNamesBecomeNumbers) {
  exprlink_install();
  EXPECT_EQ(text_font_number("mi"), 10);
  EXPECT_EQ(text_font_number("\"M\"+\"I\""), 10); // a quoted name is an expression
  std::string out = console([] { EXPECT_EQ(text_font_number("XYZ"), 1); });
  EXPECT_EQ(out, "0: Invalid font name {XYZ}, NFNT 10 expecting one of: \n\t0:   {T}   {MI} \n");
  // Numbers 2 to 9 are unassigned: their empty names match no empty word.
  out = console([] { EXPECT_EQ(text_font_number(""), 1); });
  EXPECT_EQ(out, "0: Invalid font name {}, NFNT 10 expecting one of: \n\t0:   {T}   {MI} \n");
  std::vector<int32_t> pc{7};
  text_font_constant("MI", pc);
  EXPECT_EQ(pc, (std::vector<int32_t>{7, 8, 10}));
}

} // namespace
