/*
 * Checks how lines are cut into words, by three routes: token, whose separators depend on a mode
 * chosen beforehand, the data splitters with separators of their own, and token_fields, which
 * takes the separator as an argument. The mode is global and stays until it is changed, so each
 * test that leaves token_space goes back to it. Word lists start at index 1 with entry 0 unused,
 * while fields start at 0. The last test checks how much of a word reads as a number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expr_fixture.h"
#include "lib/expr/token.h"

namespace {

// The tokens of line joined with "|", in the mode selected by mode().
std::string cut(const std::string &line, void (*mode)() = token_space) {
  // A writable copy, since token changes the line it is given.
  std::vector<char> lin(line.begin(), line.end());
  lin.push_back('\0');
  // In the worst case every character is a token and needs a terminator of its own, hence two
  // places for each.
  std::vector<char> out(2 * line.size() + 2);
  // One entry more than the characters would do, as entry 0 stays unused; the other is to spare.
  std::vector<char *> tok(line.size() + 2);
  int ntok = -1;
  mode();
  token(lin.data(), tok.data(), &ntok, out.data());
  token_space();
  std::string joined;
  for (int i = 1; i <= ntok; i++) joined += (i > 1 ? "|" : "") + std::string(tok[i]);
  return joined;
}

struct Cut {
  const char *line;
  void (*mode)();
  const char *tokens;
};

class TokenTest : public ExprTest {};

TEST_F(TokenTest, CutsLinesInEachMode) {
  // Words are put in capitals outside quotes only, and bytes beyond ASCII such as \xe9 pass
  // unchanged. A ! starts a comment unless it is quoted. token_norm cuts at operators and brackets
  // too, but keeps .AND. whole; token_equal cuts at = and leaves 2-3 in one piece.
  const Cut cases[] = {
      {"amove 2 3", token_space, "AMOVE|2|3"},
      {"x = a+1", token_space, "X|=|A+1"},
      {"x=a+1", token_space, "X=A+1"},
      {"text \"Hello World!\" ! a comment", token_space, "TEXT|\"Hello World!\""},
      {"", token_space, ""},
      {"  \t ", token_space, ""},
      {"! only a comment", token_space, ""},
      {"amove 2 3 ! comment", token_space, "AMOVE|2|3"},
      {"amove 2 3\n", token_space, "AMOVE|2|3"},
      {"amove 2 3 \n", token_space, "AMOVE|2|3"},
      {"text \"open to the end", token_space, "TEXT|\"open to the end"},
      {"caf\xe9 \xe9t\xe9", token_space, "CAF\xe9|\xe9T\xe9"},
      {"sin(x)*-2", token_norm, "SIN|(|X|)|*|-|2"},
      {"2-3", token_norm, "2|-|3"},
      {"(-1)", token_norm, "(|-|1|)"},
      {"a .and. \"b,c\"", token_norm, "A|.AND.|\"b,c\""},
      {"2-3", token_equal, "2-3"},
      {"a=b-1", token_equal, "A|=|B-1"},
  };
  for (const Cut &c : cases) EXPECT_EQ(cut(c.line, c.mode), c.tokens) << c.line;
}

TEST_F(TokenTest, TabsBetweenWordsBecomeBlanks) {
  char line[] = "amove\t2\t\"a\tb\"";
  std::vector<char> out(64);
  char *tok[16];
  int ntok = 0;
  token_space();
  token(line, tok, &ntok, out.data());
  // The caller's own line is changed: tabs between words become blanks, while the tab inside the
  // quotes stays.
  EXPECT_EQ(std::string(line), "amove 2 \"a\tb\"");
  ASSERT_EQ(ntok, 3);
  EXPECT_STREQ(tok[3], "\"a\tb\"");
}

TEST_F(TokenTest, WarnsForEveryTokenAfterThe280th) {
  std::string line;
  // 283 tokens give three warnings, for numbers 281 to 283, yet all of them are delivered: 283
  // letters and 282 bars.
  for (int i = 0; i < 283; i++) line += "a ";
  EXPECT_EQ(cut(line).size(), 283u * 2 - 1);
  std::string warning = "Subscript out of range in tokenizer (use shorter lines) \n";
  EXPECT_EQ(messages, warning + warning + warning);
}

TEST_F(TokenTest, LongLinesNeedNoFixedBuffer) {
  std::string word(100000, 'q');
  EXPECT_EQ(cut("text " + word), "TEXT|" + std::string(100000, 'Q'));
}

TEST_F(TokenTest, DataLinesSplitAtTheirOwnSeparators) {
  // Blank, tab, comma and = all separate here, and a comma with a blank after it counts once. A
  // quote starts a comment, unlike in command lines, where it opens a string.
  const char *line = "1.5, 2=x\t-3 \"comment 4\n";
  std::vector<char> out(64);
  char *tok[16];
  int ntok = 0;
  token_data(line, tok, &ntok, out.data());
  ASSERT_EQ(ntok, 4);
  EXPECT_STREQ(tok[1], "1.5");
  EXPECT_STREQ(tok[3], "X");
  EXPECT_STREQ(tok[4], "-3");
}

TEST_F(TokenTest, TokenWordsCutALineWholeInTheSetInForce) {
  token_norm();
  std::vector<std::string> w = token_words("sin(x)*-2");
  token_space();
  EXPECT_EQ(w, (std::vector<std::string>{"", "SIN", "(", "X", ")", "*", "-", "2"}));
  EXPECT_EQ(token_words("text \"a b\" ! comment"), (std::vector<std::string>{"", "TEXT", "\"a b\""}));
  EXPECT_EQ(token_words(""), std::vector<std::string>{""});
  // Every character a token: the worst case still fits.
  std::string commas(5000, ',');
  token_norm();
  w = token_words(commas);
  token_space();
  // 5000 tokens and the empty entry 0.
  ASSERT_EQ(w.size(), 5001u);
  EXPECT_EQ(w[5000], ",");
  std::string word(100000, 'q');
  w = token_words("text " + word);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[2], std::string(100000, 'Q'));
}

TEST_F(TokenTest, TokenDataWordsSplitAtTheDataSeparators) {
  EXPECT_EQ(token_data_words("1.5, 2=x\t-3 \"comment 4\n"),
            (std::vector<std::string>{"", "1.5", "2", "X", "-3"}));
  // Separators in a row enclose no empty words, so only entry 0 is left.
  EXPECT_EQ(token_data_words(",,,"), std::vector<std::string>{""});
  std::string many;
  for (int i = 0; i < 3000; i++) many += "1,";
  EXPECT_EQ(token_data_words(many).size(), 3001u);
}


// The one data splitter, in each of its kinds: a table of lines and fields.
TEST_F(TokenTest, DataFieldsFollowTheirSeparator) {
  struct Case {
    token_sep sep;
    const char *line;
    std::vector<std::string> fields;
  };
  // The blank kind joins separators in a row and keeps the case of letters. The others keep empty
  // fields, so " 1 , ,3," gives four, the last from the closing comma, though a line of blanks
  // gives none. Fields are trimmed, and quotes stay around them and protect the commas inside; an
  // unclosed quote runs to the end of the line.
  const Case cases[] = {
      {token_sep::blank, "1.5, 2=x\t-3 \"comment 4", {"1.5", "2", "x", "-3"}},
      {token_sep::blank, ",,,", {}},
      {token_sep::comma, " 1 , ,3,", {"1", "", "3", ""}},
      {token_sep::comma, "\"Time (s)\",\"say \"\"hi\"\"\", x ! comment", {"\"Time (s)\"", "\"say \"\"hi\"\"\"", "x"}},
      {token_sep::comma, "1,2 ; rest", {"1", "2"}},
      {token_sep::comma, "   ", {}},
      {token_sep::semicolon, "a;b c;;", {"a", "b c", "", ""}},
      {token_sep::tab, "1\t\t 3 ", {"1", "", "3"}},
      {token_sep::comma, "\"open, 1", {"\"open, 1"}},
  };
  // The views own no text, so the line they were cut from has to outlive them. The vector is used
  // again for each case, which works only because token_fields replaces its old contents.
  std::vector<std::string_view> got;
  for (const Case &c : cases) {
    token_fields(c.line, c.sep, got);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.fields) << c.line;
  }
  // Only this step takes off the outer quotes and turns each doubled quote into one.
  EXPECT_EQ(token_field_text("\"say \"\"hi\"\"\""), "say \"hi\"");
  EXPECT_EQ(token_field_text("plain"), "plain");
}

} // namespace

namespace {

struct Lookalike {
  const char *word;
  size_t number; // characters of it that make a number
  bool lookalike;
};

TEST(TokenNumber, LookalikesAreNumbersWithLeftovers) {
  // An exponent without digits does not count, so 1E has length 1 and an E left over. A leading
  // sign gives length 0, but the lookalike check looks past it: -1 is no lookalike, -1.2.3 is one.
  // A lone point has no number in it and still counts as a lookalike.
  const Lookalike cases[] = {
      {"1.2.3", 3, true},  {"1O", 1, true},     {"2..5", 2, true},  {"1E", 1, true},
      {"4Q", 1, true},     {"0X", 1, true},     {"0X1F", 1, true},  {".", 0, true},
      {"1E-", 1, true},    {"2E+", 1, true},    {"1.5E3.", 5, true}, {"12", 2, false},
      {"1.5", 3, false},   {".5", 2, false},    {"5.", 2, false},   {"1.5E-3", 6, false},
      {"2E+3", 4, false},  {"1e5", 3, false},   {"E", 0, false},    {"EE1", 0, false},
      {"X1", 0, false},    {"-1", 0, false},    {"", 0, false},     {"-1.2.3", 0, true},
      {"+4Q", 0, true},    {"-", 0, false},
  };
  for (const Lookalike &c : cases) {
    EXPECT_EQ(token_number_length(c.word), c.number) << c.word;
    EXPECT_EQ(token_lookalike(c.word), c.lookalike) << c.word;
  }
}

} // namespace
