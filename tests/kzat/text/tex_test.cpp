// The text compiler: categories, expansion, primitives, definitions, inittex.ini.
#include <unistd.h>

#include "kzat/text/charset.h"
#include "tests/kzat/text/text_fixture.h"

namespace {

struct Case {
  const char *defs; // run first, as TEXTDEF: a text's own definitions count from the next text
  const char *text;
  const char *listing;
};

// Heights 1 cm, font T: letters 0.5 wide, glue 0.3 stretch 1 shrink 0.5.
const Case compiled[] = {
    // The second of two spaces adds nothing.
    {"", "ab  c", "# (p_hei 1.000) \n# a[0.5]b[0.5][sp 0.300 1.000 0.500] \n# c[0.5]\n"},
    // f i is one ligature character; T before V is kerned.
    {"", "fi TV", "# (p_hei 1.000) \n# \x0c[0.55][sp 0.300 1.000 0.500] \n# T[0.52]V[0.5]\n"},
    // x^2 goes through the character definition of ^ to \sup.
    {"", "x^2", "# (p_hei 1.000) \n# x[0.5](4 0.000 0.560) \n# (p_hei 0.700) \n# 2[0.35](4 0.000 -0.560) \n"
            "# (p_hei 1.000) \n# \n"},
    {"", "x_2", "# (p_hei 1.000) \n# x[0.5](4 0.000 -0.210) \n# (p_hei 0.700) \n# 2[0.35](4 0.000 0.210) \n"
            "# (p_hei 1.000) \n# \n"},
    // Two definitions of one macro: the later replaces the earlier, also in a
    // text of its own.
    {"\\def\\dd#1{#1}\\def\\dd#1{#1#1}", "\\dd{ab}", "# (p_hei 1.000) \n# a[0.5]b[0.5]a[0.5]b[0.5]\n"},
    {"\\def\\two#1#2{#2#1}", "\\two{ab}c", "# (p_hei 1.000) \n# c[0.5]a[0.5]b[0.5]\n"},
    // Blanks after a name are skipped; a blank between arguments is one.
    {"", "\\movexy {1}{2}", "# (p_hei 1.000) \n# (4 1.000 2.000) \n# \n"},
    {"", "\\movexy{1} {2}", "# (p_hei 1.000) \n# (4 1.000 0.000) \n# 2[0.5](p_hei 1.000) \n# \n"},
    {"", "\\sethei{2em}a", "# (p_hei 1.000) \n# (p_hei 1.500) \n# a[0.75]\n"},
    {"", "\\movexy{2sp}{-1.5}", "# (p_hei 1.000) \n# (4 0.600 -1.500) \n# \n"},
    {"", "{\\sethei{2}a}b", "# (p_hei 1.000) \n# (p_hei 2.000) \n# a[  1](p_hei 1.000) \n# b[0.5]\n"},
    {"", "\\rule{1}{0.5}\\hfill\\char{65}", "# (p_hei 1.000) \n# (rule 1.000 0.500) \n# [sp 0.000 10.000 10.000] \n# A[0.5]\n"},
    {"", "a\\newline b", "# (p_hei 1.000) \n# a[0.5]5 \n# b[0.5]\n"},
    // The built-in macros for the characters markup uses.
    {"", "\\{\\}\\$\\_\\^", "# (p_hei 1.000) \n# {[0.5]}[0.5]$[0.5]_[0.5]^[0.5]\n"},
    {"\\chardef{Q}{ab}", "Q", "# (p_hei 1.000) \n# a[0.5]b[0.5]\n"},
    // A math character: its family's font and size, then the height back.
    {"", "\\tfont{1}{mi}{0.5}\\mathchardef\\beta{$0141}\\beta a",
     "# (p_hei 1.000) \n# (p_hei 0.500) \n# A[0.3](p_hei 1.000) \n# a[0.5]\n"},
    // A family is a number like any other: "$" makes it hexadecimal.
    {"", "\\tfont{$1}{mi}{0.5}\\mathchar{$141}", "# (p_hei 1.000) \n# (p_hei 0.500) \n# A[0.3](p_hei 1.000) \n# \n"},
    // The true minus is the text font's code 157.
    {"", "\\minus 1", "# (p_hei 1.000) \n# \x9d[0.5]1[0.5]\n"},
    {"", "\\setfont{MI}a\\setstretch{0.5} b", "# (p_hei 1.000) \n# a[0.6][sp 0.300 0.500 0.500] \n# b[0.6]\n"},
};

TEST_F(TextTest, RedefinesAMacroInALaterText) {
  text_define("\\def\\dd{x}\\mathchardef\\mc{$0141}");
  text_define("\\def\\dd{y}\\def\\mc{z}");
  EXPECT_EQ(items(compile("\\dd\\mc")), "# (p_hei 1.000) \n# y[0.5]z[0.5]\n");
}

TEST_F(TextTest, CompilesMarkupIntoPcode) {
  for (const Case &c : compiled) {
    text_reset_all();
    text_reset_chardefs();
    text_define(c.defs);
    EXPECT_EQ(items(compile(c.text)), c.listing) << c.text;
  }
}

TEST_F(TextTest, ReportsWhatItCannotCompile) {
  std::vector<int32_t> pc;
  text_init();
  std::string out = console([&] { pc = compile("a}b"); });
  EXPECT_EQ(out, "0: b\n0: Too many end group brackets \n");
  EXPECT_EQ(items(pc), "# (p_hei 1.000) \n# a[0.5]\n"); // the rest is dropped
  out = console([&] { pc = compile("\\nosuch x\\frac"); });
  EXPECT_EQ(out, "0: Unrecognized control sequence {nosuch} \n"
                 "0: A valid ZAT-TEX primitive which isn't implemented yet 7 \n");
  EXPECT_EQ(items(pc), "# (p_hei 1.000) \n# x[0.5]\n");
}

// The font codes of a pcode's characters, in order.
std::vector<int> codes(const std::vector<int32_t> &pc) {
  std::vector<int> out;
  TexWalk walk(pc);
  for (TexItem it; walk.next(it);)
    if (it.kind == TexWord::item && it.op == tex_char) out.push_back(pc[it.at + 1] % 256);
  return out;
}

TEST_F(TextTest, ReadsUtf8TextsByCharacter) {
  text_define("\\tfont{1}{mi}{0.5}\\mathchardef\\alpha{$0141}");
  charset_set_utf8(true);
  // A UTF-8 character is one character, also as an argument of ^.
  EXPECT_EQ(codes(compile("x\xc3\xa9^\xc3\xa9")), (std::vector<int>{'x', 0xE9, 0xE9}));
  // A Greek letter is drawn by its definition, as if typed.
  EXPECT_EQ(items(compile("\xce\xb1")), items(compile("\\alpha")));
  // A byte that is no UTF-8 is a Latin-1 character.
  EXPECT_EQ(codes(compile("\xe9")), (std::vector<int>{0xE9}));
  // What nothing can draw is said once per font and drawn as "?".
  std::vector<int32_t> pc;
  std::string out = console([&] { pc = compile("\xe2\x88\x9e \xe2\x88\x9e"); });
  EXPECT_EQ(out, "0: No character U+221E (\xe2\x88\x9e) in font T, drawn as ?\n");
  EXPECT_EQ(codes(pc), (std::vector<int>{'?', '?'}));
  // A character definition belongs to a byte.
  out = console([&] { text_define("\\chardef{\xc3\xa9}{e}"); });
  EXPECT_EQ(out, "0: Character definition of {\xc3\xa9} refused: only one-byte characters can be defined \n");
  EXPECT_EQ(codes(compile("\xc3\xa0")), (std::vector<int>{0xE0}));
  // A Latin-1 text keeps its bytes.
  charset_set_utf8(false);
  EXPECT_EQ(codes(compile("\xc3\xa9")), (std::vector<int>{0xC3, 0xA9}));
}

TEST_F(TextTest, OpenGroupsBeyondNineStillClose) {
  std::string t = "a", close;
  for (int k = 1; k <= 12; k++) {
    t += "{\\sethei{" + std::to_string(k + 1) + "}";
    close += "}";
  }
  auto pc = compile(t + "b" + close + "c");
  std::string l = items(pc);
  EXPECT_NE(l.find("b[6.5]"), std::string::npos);
  EXPECT_NE(l.find("c[0.5]"), std::string::npos) << l; // back to height 1 after twelve levels
}

TEST_F(TextTest, LongSupArgumentKeepsEveryCharacter) {
  auto pc = compile("x^{" + std::string(400, 'a') + "}");
  size_t chars = 0;
  for (size_t i = 0; i < pc.size(); i += tex_op_size(pc[i])) chars += pc[i] == tex_char;
  EXPECT_EQ(chars, 401u);
}

TEST(TextHash, HashesSignedBytesInSixteenBits) {
  EXPECT_EQ(text_hash("a"), 97 % 101);
  EXPECT_EQ(text_hash("ab"), (97 * 31 + 98) % 101);
  EXPECT_EQ(text_hash("alphabetagammadelta"), 93); // 5951 after wrapping at 16 bits
  EXPECT_EQ(text_hash("\xe9"), (65536 - 23) % 101);
}

using TextDeath = TextTest;

TEST_F(TextDeath, RunawayMacrosEndTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  text_define("\\def\\a{x\\a}");
  EXPECT_EXIT((dup2(2, 1), compile("\\a")), ::testing::ExitedWithCode(1), "Loop in text macros");
}

TEST_F(TextTest, ExpansionBeyondTheTextLimitIsCut) {
  std::string body;
  for (int k = 0; k < 200; k++) body += "#1";
  text_define(("\\def\\q#1{" + body + "}").c_str());
  text_init();
  std::vector<int32_t> pc;
  std::string out = console([&] { pc = compile("\\q{" + std::string(400, 'a') + "}"); });
  EXPECT_EQ(out, "0: Text longer than 65536 characters after expanding, cut \n");
  EXPECT_EQ(pc.size(), 2 + 3 * tex_text_max); // the height and every character that was kept
}

// A character no font code stands for is drawn by its table markup (∣ by \mid),
// expanded where it stands: two hundred of them, each expanding to 6,000
// characters, still give one text's total and one message; the next text
// has its own total again.
TEST_F(TextTest, ExpansionsOfOneTextShareOneTotal) {
  text_define(("\\def\\mid{" + std::string(6000, 'a') + "}").c_str());
  text_init();
  charset_set_utf8(true);
  std::string many;
  for (int k = 0; k < 200; k++) many += "\xe2\x88\xa3";
  auto chars = [](const std::vector<int32_t> &pc) {
    size_t n = 0;
    for (size_t i = 0; i < pc.size(); i += tex_op_size(pc[i])) n += pc[i] == tex_char;
    return n;
  };
  std::vector<int32_t> pc;
  std::string out = console([&] { pc = compile(many); });
  EXPECT_EQ(out, "0: Text longer than 65536 characters after expanding, cut \n");
  EXPECT_LE(chars(pc), tex_text_total);
  EXPECT_GT(chars(pc), tex_text_total - 6000);
  out = console([&] { pc = compile("\xe2\x88\xa3"); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(chars(pc), 6000u);
  charset_set_utf8(false);
}
} // namespace
