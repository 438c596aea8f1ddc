/*
 * Checks the compiler that turns expression text into postfix words, either word for word or
 * through the readable listing. An expression is the code 1, the length of its body and then the
 * body, and each function argument is nested in the same form. The caller passes its vector, its
 * word count and the expected type: success appends at that count, failure puts everything back
 * and sets the type to 0. Warnings differ from failures in that the expression is kept. Variables
 * get their numbers as names are met, so the order of the cases matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_fixture.h"

namespace {

class PolishTest : public ExprTest {};

// A number item as it stands in the body: the code 2 and then the double split into two words.
std::vector<int32_t> number(double v) {
  int32_t lo, hi;
  polish_split(v, lo, hi);
  return {2, lo, hi};
}

TEST_F(PolishTest, OnePlusTwoTimesThreeWords) {
  // Three numbers of three words and two operators of one make 11. The last words are 13 for * and
  // 11 for +, since the product has to be ready before the sum.
  std::vector<int32_t> want = {1, 11};
  for (double v : {1.0, 2.0, 3.0}) {
    std::vector<int32_t> n = number(v);
    want.insert(want.end(), n.begin(), n.end());
  }
  want.push_back(13);
  want.push_back(11);
  EXPECT_EQ(compile("1+2*3"), want);
}

TEST_F(PolishTest, ArgumentsAreNestedExpressions) {
  int type = 1;
  var_add("X", &type);
  // The outer body has 5 words: the argument's header 1, 2, its body 3, 0 for variable number 0,
  // and 85 for SIN.
  EXPECT_EQ(compile("SIN(X)"), (std::vector<int32_t>{1, 5, 1, 2, 3, 0, 85}));
  // Lengths build up from the inside: the inner call is 2 + 3 + 1 = 6 words, and the whole is (2 +
  // 6) + (2 + 3) + 1 = 14.
  EXPECT_EQ(listing("LEFT$(NUM1$(2),1)", 2),
            "EXPR 14: ARG 6: ARG 3: NUM 2 FN NUM1$ ARG 3: NUM 1 FN LEFT$");
  EXPECT_EQ(listing("SEG$(\"ABC\",1+1,3)", 2),
            "EXPR 19: ARG 2: STR \"ABC\" ARG 7: NUM 1 NUM 1 OP + ARG 3: NUM 3 FN SEG$");
  EXPECT_EQ(listing("SIN()"), "EXPR 1: FN SIN");
  EXPECT_EQ(messages, "");
}

struct Listed {
  const char *text;
  int expect;
  const char *items;
};

TEST_F(PolishTest, PostfixOrderAndItems) {
  int type = 0;
  // A$ takes number 0 here. Names not seen before are added while compiling, so A and B become 1
  // and 2, E becomes 3 and B$ becomes 4. A new case with a new name shifts the numbers of those
  // after it.
  var_add("A$", &type);
  // The expected type decides what a bare word means: with 1 the word E is a variable, while with
  // 0 or 2 the word ABC is taken as a string.
  const Listed cases[] = {
      {"(1+2)*3", 1, "EXPR 11: NUM 1 NUM 2 OP + NUM 3 OP *"},
      {"1-2-3", 1, "EXPR 11: NUM 1 NUM 2 OP - NUM 3 OP -"},
      {"2^3^2", 1, "EXPR 11: NUM 2 NUM 3 OP ^ NUM 2 OP ^"},
      {"-2^2", 1, "EXPR 8: NUM 2 FN - NUM 2 OP ^"},
      {"2*-3", 1, "EXPR 8: NUM 2 NUM 3 FN - OP *"},
      {"--3", 1, "EXPR 5: NUM 3 FN - FN -"},
      {"ABS -3", 1, "EXPR 5: NUM 3 FN - FN ABS"},
      {"1<=2", 1, "EXPR 7: NUM 1 NUM 2 OP <="},
      {"1>=2", 1, "EXPR 7: NUM 1 NUM 2 OP >="},
      {"1<>2", 1, "EXPR 7: NUM 1 NUM 2 OP <>"},
      {"A .AND. B", 1, "EXPR 5: VAR 1 VAR 2 OP .AND."},
      {"A .OR. B", 1, "EXPR 5: VAR 1 VAR 2 OP .OR."},
      {"A=1 .OR. B=2", 1, "EXPR 13: VAR 1 NUM 1 OP = VAR 2 OP .OR. NUM 2 OP ="},
      {"\"x\"+\"Y\"", 0, "EXPR 5: STR \"x\" STR \"Y\" SOP +"},
      {"A$=\"B\"", 0, "EXPR 5: SVAR 0 STR \"B\" SOP ="},
      {"1.5E-3", 1, "EXPR 3: NUM 0.0015"},
      {"2E+3", 1, "EXPR 3: NUM 2"},
      {".", 1, "EXPR 3: NUM 0"},
      {"E", 1, "EXPR 2: VAR 3"},
      {"ABC", 0, "EXPR 2: STR \"ABC\""},
      {"ABC", 2, "EXPR 2: STR \"ABC\""},
      {"1+2)", 1, "EXPR 7: NUM 1 NUM 2 OP +"},
      {"B$+1", 1, "EXPR 6: SVAR 4 NUM 1 SOP +"},
  };
  for (const Listed &c : cases) EXPECT_EQ(listing(c.text, c.expect), c.items) << c.text;
  // The number lookalikes warn, and the last case: a number after a string
  // operator.
  EXPECT_EQ(messages, "Not a number {2E+3}, read as 2 \nNot a number {.}, read as 0 \nExpecting string {1} \n");
}

TEST_F(PolishTest, ResultTypes) {
  // Type 0 leaves the choice open, and polish replaces it with the type it found: 2 for a string
  // and 1 for a number.
  int type = 0;
  compile("LEFT$(\"AB\",1)", 0, &type);
  EXPECT_EQ(type, 2);
  compile("LEN(\"AB\")", 0, &type);
  EXPECT_EQ(type, 1);
  compile("\"A\"", 0, &type);
  EXPECT_EQ(type, 2);
}

struct Failing {
  const char *text;
  int expect;
  const char *message;
};

TEST_F(PolishTest, FailuresDiscardTheExpression) {
  const Failing cases[] = {
      {"SIN 2", 1, "Expecting left bracket after functsion nameAborting expression parsing. \n"},
      {"SIN(1,2)", 1, "Too many paramters got=2 want=1 \nAborting expression parsing. \n"},
      {"LEFT$(A$,2)+1", 1, "Function of wrong type Expecting {Number} \nAborting expression parsing. \n"},
      {"ABC + 1", 0, "Expression contained unquoted string\nAborting expression parsing. \n"},
      // A call whose bracket is never closed runs out of arguments.
      {"SIN(1", 1, "Too many paramters got=2 want=1 \nAborting expression parsing. \n"},
      {"LEFT$(\"AB\"", 2, "Too many paramters got=3 want=2 \nAborting expression parsing. \n"},
  };
  for (const Failing &c : cases) {
    messages.clear();
    // Two words already stand in the vector, so a failure has to cut it back to exactly these and
    // not merely empty it.
    std::vector<int32_t> p = {7, 7};
    int plen = 2, type = c.expect;
    polish(c.text, p, plen, type);
    EXPECT_EQ(plen, 2) << c.text;
    EXPECT_EQ(p, (std::vector<int32_t>{7, 7})) << c.text;
    EXPECT_EQ(type, 0) << c.text;
    EXPECT_EQ(messages, c.message) << c.text;
  }
}

TEST_F(PolishTest, WarningsKeepTheExpression) {
  std::vector<int32_t> p = {9};
  int plen = 1, type = 1;
  polish("", p, plen, type);
  // Even an empty text appends a header, 1 with body length 0, behind the caller's 9, so the words
  // stay well formed.
  EXPECT_EQ(p, (std::vector<int32_t>{9, 1, 0}));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(messages, "Zero length expression\n");

  messages.clear();
  EXPECT_EQ(run("(1+2", 1).value, 3);
  EXPECT_EQ(messages, "Missing right brackets");

  messages.clear();
  EXPECT_EQ(listing(")", 1), "EXPR 2: VAR 0");
  EXPECT_EQ(messages, "Too many right brackets found in exp \n");

  messages.clear();
  // A number where a string is expected only warns: the item stays a number and is not converted.
  EXPECT_EQ(listing("1", 2), "EXPR 3: NUM 1");
  EXPECT_EQ(messages, "Expecting string {1} \n");
}

TEST_F(PolishTest, ABodyBeyondTheLengthByteIsRefused) {
  std::string fits = "1", over = "1";
  for (int i = 1; i < 64; i++) fits += "+1"; // 64 numbers and 63 operators: 255 words
  for (int i = 1; i < 70; i++) over += "+1";
  std::vector<int32_t> p = compile(fits.c_str());
  // The 255 words of the body and the 2 of its header.
  EXPECT_EQ(p.size(), 257u);
  EXPECT_EQ(run(p).value, 64);
  EXPECT_EQ(messages, "");
  int type = 1;
  EXPECT_TRUE(compile(over.c_str(), 1, &type).empty());
  EXPECT_EQ(type, 0);
  // 70 numbers and 69 operators: 70 * 3 + 69 = 279.
  EXPECT_EQ(messages, "Expression too long, 279 words (at most 255) \nAborting expression parsing. \n");

  messages.clear();
  // Characters of a string count towards the same limit, so a single quoted item can exceed it.
  std::string quoted = "\"" + std::string(5000, 'a') + "\"";
  EXPECT_TRUE(compile(quoted.c_str(), 2).empty());
  EXPECT_NE(messages.find("Expression too long"), std::string::npos);
}

TEST_F(PolishTest, OperatorStackHasItsLimit) {
  std::string deep;
  // No + can be applied until the bracket after it closes, so the waiting operators pile up past
  // the 49 allowed.
  for (int i = 0; i < 60; i++) deep += "1+(";
  deep += "1";
  EXPECT_TRUE(compile(deep.c_str()).empty());
  EXPECT_EQ(messages, "Too many operators waiting in expression (at most 49) \nAborting expression parsing. \n");
}

TEST_F(PolishTest, UserSubroutineCalls) {
  int f = sub_def("F");
  // The parameter is declared while the local variable set is chosen; the global set has to be
  // back in force before the calls are compiled.
  var_set_local();
  sub_param(f, "X");
  var_set_global();
  var_clear_local();
  EXPECT_EQ(listing("F(2)+1"), "EXPR 10: ARG 3: NUM 2 SUB 1 NUM 1 OP +");
  EXPECT_TRUE(compile("F 2").empty());
  EXPECT_TRUE(compile("F(1,2)").empty());
  EXPECT_TRUE(compile("F(1").empty());
  EXPECT_EQ(messages,
            "Expecting left bracket after function nameAborting expression parsing. \n"
            "Too many U paramters got=2 want=1 \nAborting expression parsing. \n"
            "Too many U paramters got=2 want=1 \nAborting expression parsing. \n");
}

TEST_F(PolishTest, AppendsAtTheCallersCount) {
  // The vector holds four words but the count says two. The count decides: the new expression
  // starts at word 2 over the leftover 3 and 0, and 2 + 2 + 3 = 7 words remain.
  std::vector<int32_t> p = {44, 1, 3, 0};
  int plen = 2, type = 1;
  polish("7", p, plen, type);
  EXPECT_EQ(plen, 7);
  EXPECT_EQ(polish_listing(p.data(), plen, 2), "EXPR 3: NUM 7");
  EXPECT_EQ(p[0], 44);
}

} // namespace
