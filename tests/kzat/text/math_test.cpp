// Math mode with the fonts and start-up definitions of this build: the
// pcode of each formula is read back as placed glyphs and rules, and
// checked against TeX's rules worked out from the symbol font's parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kzat/base/config.h"
#include "kzat/base/msg.h"
#include "kzat/text/charset.h"
#include "kzat/text/font.h"
#include "kzat/text/layout.h"
#include "kzat/text/tex.h"
#include "kzat/text/text.h"

namespace {

struct Placed {
  int font, code;
  double x, y, size; // baseline position and height, cm
};
struct Rule {
  double x, y, w, h;
};
struct Set {
  std::vector<Placed> glyphs;
  std::vector<Rule> rules;
  double width = 0; // where the pen ends
};

class Math : public ::testing::Test {
protected:
  int sy = 0, mi = 0, rm = 0;

  void SetUp() override {
    set_root_dir("");
    font_reset();
    text_reset_all();
    msg_line = 0;
    text_init();
    sy = text_font_number("TEXSY");
    mi = text_font_number("TEXMI");
    rm = text_font_number("LMR");
  }
  void TearDown() override {
    font_reset();
    text_reset_all();
  }

  // Expands and compiles text at height 1 cm in LMR.
  static std::vector<int32_t> compile(const std::string &text) {
    text_set_cur(text_font_number("LMR"), 1.0);
    text_set_base_hei(1.0);
    std::string x;
    text_macro_expand(text, x);
    std::vector<int32_t> pc;
    text_compile(x, pc);
    return pc;
  }

  static Set set(const std::string &text) {
    std::vector<int32_t> pc = compile(text);
    Set s;
    double x = 0, y = 0, h = 1;
    TexWalk walk(pc);
    for (TexItem it; walk.next(it);) {
      if (it.kind != TexWord::item) continue;
      auto f = [&](int k) { return tex_float(pc[it.at + static_cast<size_t>(k)]); };
      switch (it.op) {
      case tex_char:
        s.glyphs.push_back({pc[it.at + 1] / 256, pc[it.at + 1] % 256, x, y, h});
        x += f(2);
        break;
      case tex_glue: case tex_setglue: x += f(1); break;
      case tex_move: x += f(1), y += f(2); break;
      case tex_mathrule: s.rules.push_back({x, y, f(1), f(2)}); break;
      case tex_height: h = f(1); break;
      default: break;
      }
    }
    s.width = x;
    return s;
  }

  double p(FontMathParam k) const { return font_math(sy, k); }
  static double adv(int f, int c, double size = 1) { return font_char_width(f, c) * size; }
  static double top(const Placed &g) {
    double x1, y1, x2, y2;
    font_char_box(g.font, g.code, x1, y1, x2, y2);
    return g.y + y2 * g.size;
  }
  static double bottom(const Placed &g) {
    double x1, y1, x2, y2;
    font_char_box(g.font, g.code, x1, y1, x2, y2);
    return g.y + y1 * g.size;
  }
  static const Placed *find(const Set &s, int font, int code) {
    for (const Placed &g : s.glyphs)
      if (g.font == font && g.code == code) return &g;
    return nullptr;
  }
};

constexpr double eps = 1e-5;

// The symbol font holds the MATH table's parameters: Latin Modern's axis
// at a quarter em, rules of 0.04 em, scripts at 70 and 50 per cent.
TEST_F(Math, TheSymbolFontHoldsTheMathParameters) {
  ASSERT_TRUE(font_has_math(sy));
  EXPECT_NEAR(p(fm_axis_height), 0.25, eps);
  EXPECT_NEAR(p(fm_fraction_rule_thickness), 0.04, eps);
  EXPECT_EQ(p(fm_script_percent_scale_down), 70);
  EXPECT_EQ(p(fm_script_script_percent_scale_down), 50);
  EXPECT_GT(font_char_italic(mi, 'f'), 0.05); // the math italic f leans out of its box
  int first = 0, count = 0;
  ASSERT_TRUE(font_variants(sy, '(', first, count));
  EXPECT_GE(count, 5);
}

// A binary minus takes a medium space (4 mu) on each side; the letters
// take their italic corrections. The text "a-b" has neither.
TEST_F(Math, BinaryMinusIsTheMinusGlyphWithMediumSpaces) {
  Set m = set("$a-b$"), t = set("a-b");
  const Placed *minus = find(m, sy, text_math_minus_code);
  ASSERT_NE(minus, nullptr);
  double a = adv(mi, 'a') + font_char_italic(mi, 'a'), b = adv(mi, 'b') + font_char_italic(mi, 'b');
  double medium = 4.0 / 18;
  EXPECT_NEAR(minus->x, a + medium, eps);
  EXPECT_NEAR(m.width, a + medium + adv(sy, text_math_minus_code) + medium + b, eps);
  EXPECT_GT(m.width, t.width + 2 * medium - 0.1);
  // A minus that starts the formula, or follows a relation, is unary: no space.
  Set u = set("$-b$");
  EXPECT_NEAR(u.width, adv(sy, text_math_minus_code) + b, eps);
}

// TeX's spacing table: thick spaces round a relation, a thin one after
// punctuation, and in script style the spaces in parentheses go.
TEST_F(Math, SpacingFollowsTeXsTable) {
  double a = adv(mi, 'a') + font_char_italic(mi, 'a'), b = adv(mi, 'b') + font_char_italic(mi, 'b');
  EXPECT_NEAR(set("$a=b$").width, a + 5.0 / 18 + adv(rm, '=') + 5.0 / 18 + b, eps);
  EXPECT_NEAR(set("$a,b$").width, a + adv(rm, ',') + 3.0 / 18 + b, eps);
  EXPECT_NEAR(set("$a\\,b$").width, a + 3.0 / 18 + b, eps);
  EXPECT_NEAR(set("$a\\quad b$").width, a + 1 + b, eps);
  // In a superscript (script style, 0.7) the binary + takes no space.
  Set s = set("$x^{a+b}$");
  const Placed *plus = find(s, rm, '+');
  ASSERT_NE(plus, nullptr);
  const Placed *sa = nullptr;
  for (const Placed &g : s.glyphs)
    if (g.font == mi && g.code == 'a') sa = &g;
  ASSERT_NE(sa, nullptr);
  EXPECT_NEAR(plus->x - sa->x, (adv(mi, 'a') + font_char_italic(mi, 'a')) * 0.7, eps);
}

// \frac: the rule on the axis, as thick as the font says, numerator above
// and denominator below by at least the gaps; both centred over the rule.
TEST_F(Math, FractionRuleSitsOnTheAxis) {
  Set s = set("$\\frac{1}{2}$");
  ASSERT_EQ(s.rules.size(), 1u);
  const Rule &r = s.rules[0];
  double t = p(fm_fraction_rule_thickness);
  EXPECT_NEAR(r.h, t, eps);
  EXPECT_NEAR(r.y + t / 2, p(fm_axis_height), eps);
  const Placed *num = find(s, rm, '1'), *den = find(s, rm, '2');
  ASSERT_TRUE(num && den);
  EXPECT_NEAR(num->size, 0.7, eps); // text style: numerator in script style
  EXPECT_GE(bottom(*num), r.y + r.h + p(fm_fraction_numerator_gap_min) - eps);
  EXPECT_GE(num->y, p(fm_fraction_numerator_shift_up) - eps);
  EXPECT_LE(top(*den), r.y - p(fm_fraction_denominator_gap_min) + eps);
  EXPECT_NEAR(r.w, std::max(adv(rm, '1', 0.7), adv(rm, '2', 0.7)), eps);
  // Display style takes the display shifts, the parts in text style.
  Set d = set("$$\\frac{1}{2}$$");
  const Placed *dnum = find(d, rm, '1');
  ASSERT_NE(dnum, nullptr);
  EXPECT_NEAR(dnum->size, 1, eps);
  EXPECT_GE(dnum->y, p(fm_fraction_numerator_display_style_shift_up) - eps);
}

// Rule 18: a superscript alone is raised by the shift up (cramped inside a
// radical), a subscript alone lowered by the shift down, and both together
// kept the minimum gap apart; the order of ^ and _ does not matter.
TEST_F(Math, ScriptsTakeTeXsShiftsForEachStyle) {
  Set up = set("$x^2$");
  const Placed *two = find(up, rm, '2');
  ASSERT_NE(two, nullptr);
  EXPECT_NEAR(two->y, std::max(p(fm_superscript_shift_up), -bottom({rm, '2', 0, 0, 0.7}) + p(fm_superscript_bottom_min)), eps);
  EXPECT_NEAR(two->x, adv(mi, 'x') + font_char_italic(mi, 'x'), eps);
  EXPECT_NEAR(two->size, 0.7, eps);
  Set cramped = set("$\\sqrt{x^2}$");
  const Placed *c2 = find(cramped, rm, '2');
  ASSERT_NE(c2, nullptr);
  EXPECT_NEAR(c2->y, p(fm_superscript_shift_up_cramped), eps);
  Set down = set("$x_i$");
  const Placed *i = find(down, mi, 'i');
  ASSERT_NE(i, nullptr);
  EXPECT_NEAR(-i->y, std::max(p(fm_subscript_shift_down), top({mi, 'i', 0, 0, 0.7}) - p(fm_subscript_top_max)), eps);
  Set both = set("$x^2_i$");
  const Placed *b2 = find(both, rm, '2'), *bi = find(both, mi, 'i');
  ASSERT_TRUE(b2 && bi);
  EXPECT_GE(bottom(*b2) - top(*bi), p(fm_sub_superscript_gap_min) - eps);
  EXPECT_EQ(compile("$x^2_i$"), compile("$x_i^2$"));
  // Script of a script: scriptscript size.
  Set ss = set("$x^{y^z}$");
  const Placed *z = find(ss, mi, 'z');
  ASSERT_NE(z, nullptr);
  EXPECT_NEAR(z->size, 0.5, eps);
}

// Rule 11: the radical's glyph reaches over its content by the gap, the
// rule as wide as the content starts where the glyph ends.
TEST_F(Math, RadicalSpansItsContent) {
  Set s = set("$\\sqrt{x^2+y^2}$");
  ASSERT_EQ(s.rules.size(), 1u);
  const Placed &rad = s.glyphs.front();
  EXPECT_EQ(rad.font, sy);
  const Rule &r = s.rules[0];
  EXPECT_NEAR(r.h, p(fm_radical_rule_thickness), eps);
  EXPECT_NEAR(r.x, adv(sy, rad.code, rad.size), eps);
  double content_top = 0, content_bottom = 0;
  for (size_t k = 1; k < s.glyphs.size(); k++) {
    content_top = std::max(content_top, top(s.glyphs[k]));
    content_bottom = std::min(content_bottom, bottom(s.glyphs[k]));
  }
  EXPECT_NEAR(r.x + r.w, s.width, eps);
  EXPECT_GE(r.y, content_top + p(fm_radical_vertical_gap) - eps);
  EXPECT_NEAR(top(rad), r.y + r.h, 1e-3);
  EXPECT_LE(bottom(rad), content_bottom + eps);
  // A degree sits before the radical, in scriptscript size.
  Set cube = set("$\\sqrt[3]{x}$");
  const Placed *three = find(cube, rm, '3');
  ASSERT_NE(three, nullptr);
  EXPECT_NEAR(three->size, 0.5, eps);
  EXPECT_LT(three->x, cube.rules[0].x);
}

// Rule 19: \left( \right) round a fraction are taller than it, and centred
// on the axis.
TEST_F(Math, LeftRightDelimitersGrowWithTheirContent) {
  Set s = set("$\\left(\\frac{a}{b}\\right)$");
  ASSERT_GE(s.glyphs.size(), 4u);
  const Placed &open = s.glyphs.front(), &close = s.glyphs.back();
  EXPECT_EQ(open.font, sy);
  double inner_top = -1e9, inner_bottom = 1e9;
  for (size_t k = 1; k + 1 < s.glyphs.size(); k++) {
    inner_top = std::max(inner_top, top(s.glyphs[k]));
    inner_bottom = std::min(inner_bottom, bottom(s.glyphs[k]));
  }
  EXPECT_GT(top(open) - bottom(open), inner_top - inner_bottom);
  EXPECT_NEAR((top(close) + bottom(close)) / 2, p(fm_axis_height), 1e-3);
  Set plain = set("$(x)$");
  EXPECT_EQ(plain.glyphs.front().font, rm);
}

// Rule 13: in display style \sum is the display size with its limits
// centred above and below; in text style the limits are scripts.
TEST_F(Math, BigOperatorsTakeLimitsInDisplayStyle) {
  Set d = set("$$\\sum_{i=1}^{n}$$");
  const Placed &sum = d.glyphs.front();
  const Placed *n = find(d, mi, 'n'), *i = find(d, mi, 'i');
  ASSERT_TRUE(n && i);
  EXPECT_GE(top(sum) - bottom(sum), p(fm_display_operator_min_height) - eps);
  EXPECT_GE(bottom(*n), top(sum) + p(fm_upper_limit_gap_min) - eps);
  EXPECT_LE(top(*i), bottom(sum) - p(fm_lower_limit_gap_min) + eps);
  Set t = set("$\\sum_{i=1}^{n}$");
  const Placed &tsum = t.glyphs.front();
  const Placed *tn = find(t, mi, 'n');
  ASSERT_NE(tn, nullptr);
  EXPECT_LT(top(tsum) - bottom(tsum), top(sum) - bottom(sum));
  EXPECT_GT(tn->x, tsum.x + adv(sy, tsum.code) - eps);
}

// Operator names are upright roman with a thin space before an ordinary
// atom; accents sit over their letter; \text and \mathbf change fonts.
TEST_F(Math, NamesAccentsAndFonts) {
  Set s = set("$\\sin x$");
  ASSERT_EQ(s.glyphs.size(), 4u);
  EXPECT_EQ(s.glyphs[0].font, rm);
  EXPECT_EQ(s.glyphs[3].font, mi);
  EXPECT_NEAR(s.glyphs[3].x - s.glyphs[2].x, adv(rm, 'n') + 3.0 / 18, eps);
  Set h = set("$\\hat x$");
  ASSERT_EQ(h.glyphs.size(), 2u);
  EXPECT_EQ(h.glyphs[1].font, sy);
  EXPECT_GT(bottom(h.glyphs[1]), top(h.glyphs[0]) - 0.05);
  EXPECT_EQ(set("$\\mathbf{F}$").glyphs[0].font, text_font_number("LMRB"));
  Set t = set("$\\text{if } x$");
  EXPECT_EQ(t.glyphs[0].font, rm);
  EXPECT_EQ(t.glyphs.back().font, mi);
}

// Greek letters with tonos or dialytika, typed in UTF-8, are the letter of
// the math italic family with the symbol font's accent over it (a capital's
// tonos before it), in text and in math alike.
TEST_F(Math, GreekWithAccentsIsComposed) {
  charset_set_utf8(true);
  for (const char *text : {"ά", "$ά$"}) {
    Set s = set(text);
    ASSERT_EQ(s.glyphs.size(), 2u) << text;
    const Placed &alpha = s.glyphs[0], &acute = s.glyphs[1];
    EXPECT_EQ(alpha.font, mi) << text;
    EXPECT_EQ(acute.font, sy) << text;
    EXPECT_EQ(acute.code, text_accent_acute) << text;
    double x1, y1, x2, y2;
    font_char_box(sy, acute.code, x1, y1, x2, y2);
    double mid = acute.x + (x1 + x2) / 2, amid = alpha.x + adv(mi, alpha.code) / 2;
    EXPECT_GT(mid, amid - 0.01) << text; // over the letter, a little right as it leans
    EXPECT_LT(mid, amid + 0.15) << text;
  }
  Set cap = set("Ά");
  ASSERT_EQ(cap.glyphs.size(), 2u);
  EXPECT_EQ(cap.glyphs[0].code, text_accent_acute); // the tonos first
  EXPECT_EQ(cap.glyphs[1].code, 'A');
  Set two = set("ϊ");
  ASSERT_EQ(two.glyphs.size(), 2u);
  EXPECT_EQ(two.glyphs[1].code, text_accent_dieresis);
  EXPECT_EQ(set("λ").glyphs[0].font, mi); // a Greek letter is the math italic family's
  charset_set_utf8(false);
}

// A dollar sign typed as \$, or starting a hexadecimal number, is text;
// a text without $ compiles as before.
TEST_F(Math, DollarsThatAreNoMath) {
  Set s = set("\\$5");
  ASSERT_EQ(s.glyphs.size(), 2u);
  EXPECT_EQ(s.glyphs[0].code, '$');
  EXPECT_EQ(set("\\char{$41}").glyphs[0].code, 'A');
}

// Bad formulas: a message naming the text and what is missing, and the
// rest set.
TEST_F(Math, BadFormulasSayWhatIsMissing) {
  struct Case {
    const char *text, *message;
    size_t glyphs; // what is still set
  };
  const Case cases[] = {
      {"x $a+b", "0: Math in {x $a+b}: missing the closing $ \n", 4},
      {"$\\frac{a}$ z", "0: Math in {$\\frac{a}$ z}: \\frac has no denominator \n", 2},
      {"$\\left( x$ z", "0: Math in {$\\left( x$ z}: \\left without \\right \n", 3},
      {"$\\sqrt[3 x$", "0: Math in {$\\sqrt[3 x$}: \\sqrt[ has no closing ] \n"
                      "0: Math in {$\\sqrt[3 x$}: \\sqrt has no argument \n", 3},
      {"$\\nosuch x$", "0: Unrecognized control sequence {nosuch} \n", 1},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    Set s = set(c.text);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.text;
    EXPECT_EQ(s.glyphs.size(), c.glyphs) << c.text;
  }
  // Nesting beyond 100 is cut once, with one message, however deep it goes.
  std::string deep = "$";
  for (int k = 0; k < 300; k++) deep += "\\left(";
  deep += "x$";
  testing::internal::CaptureStdout();
  set(deep);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "0: Math in {" + deep.substr(0, 40) + "}: nested over 100 deep, cut \n");
}

} // namespace
