/*
 * Checks how expression compiling and evaluation differ between three settings of the same engine.
 * Each test picks a setting and rebuilds the shared store with fresh(), then compiles a text and
 * compares the code, the collected messages or the value that run() gives. The store, the error
 * count and the messages outlive a single compile, so every variant starts from fresh().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_fixture.h"

namespace {

class VariantTest : public ExprTest {
protected:
  // A fresh store with A$ (index 0), X (1) and a subroutine F(P), in program prog.
  void fresh(ExprVariant v) {
    var_reset();
    sub_clear();
    polish_reset_errors();
    use(v);
    int type = 0;
    var_add("A$", &type);
    var_add("X", &type);
    int f = sub_def("F");
    var_set_local();
    // P is added while the local scope is on, so it takes no global index, and the next new global
    // name gets index 2.
    sub_param(f, "P");
    var_set_global();
    var_clear_local();
    // Last, so that nothing reported during setup shows up in a compared outcome.
    messages.clear();
  }
  // The listing when text compiles, else the messages.
  std::string outcome(const char *text, int expect) {
    std::vector<int32_t> p = compile(text, expect);
    return p.empty() ? messages : polish_listing(p.data(), static_cast<int>(p.size()), 0);
  }
};

// The order is fixed: the tests use the index to pick expected columns, and 0, 1 and 2 also stand
// for kzat, eqmatch and surfgen in conditions.
const ExprVariant variants[3] = {general_kzat(), general_eqmatch(), general_surfgen()};

struct Difference {
  const char *text;
  int expect;
  const char *kzat, *eqmatch, *surfgen;
};

TEST_F(VariantTest, CompilerChecksDifferPerProgram) {
  const Difference cases[] = {
      {"A$", 1, "EXPR 2: SVAR 0",
       "Expecting {Number} \nAborting expression parsing. \n",
       "Expecting {Number} \nAborting expression parsing. \n"},
      {"\"Q\"", 1, "EXPR 2: STR \"Q\"",
       "Expecting number {\"Q\"} \nAborting expression parsing. \n",
       "Expecting number {\"Q\"} \nAborting expression parsing. \n"},
      {"T+1", 1, "EXPR 6: VAR 2 NUM 1 OP +", "EXPR 6: VAR 2 NUM 1 OP +",
       "Found undefined variable {T} \nAborting expression parsing. \n"},
      {"2E+3", 1, "EXPR 3: NUM 2", "EXPR 3: NUM 2",
       "Not a number {2E+3}, read as 2 \nIllegal binary operator {3} \nAborting expression parsing. \n"},
      {"F(2)", 1, "EXPR 6: ARG 3: NUM 2 SUB 1", "EXPR 6: ARG 3: NUM 2 SUB 1",
       "Found undefined variable {F} \nAborting expression parsing. \n"},
      {"POW(2,3)", 1, "EXPR 2: VAR 2", "EXPR 2: VAR 2", "EXPR 11: ARG 3: NUM 2 ARG 3: NUM 3 FN POW"},
      {"CVTINT(X)", 1, "EXPR 5: ARG 2: VAR 1 FN CVTINT", "EXPR 2: VAR 2", "Found undefined variable {CVTINT} \nAborting expression parsing. \n"},
  };
  for (const Difference &c : cases) {
    const char *want[3] = {c.kzat, c.eqmatch, c.surfgen};
    for (int v = 0; v < 3; v++) {
      // Needed for every case: T+1 may add T as variable 2, and POW or CVTINT taken as a new
      // variable must get 2 again.
      fresh(variants[v]);
      EXPECT_EQ(outcome(c.text, c.expect), want[v]) << c.text << " in variant " << v;
    }
  }
}

TEST_F(VariantTest, TablesGiveTheirOwnCodes) {
  const int32_t sin_code[3] = {85, 82, 82};
  for (int v = 0; v < 3; v++) {
    fresh(variants[v]);
    // Word 5 is the length of what follows: the argument header (1, 2), variable X (3, 1) and the
    // function code.
    EXPECT_EQ(compile("SIN(X)"), (std::vector<int32_t>{1, 5, 1, 2, 3, 1, sin_code[v]}));
  }
}

TEST_F(VariantTest, OnlyKzatAppends) {
  for (int v = 0; v < 3; v++) {
    fresh(variants[v]);
    std::vector<int32_t> p = {44, 44, 44};
    int plen = 3, type = 1;
    polish("X", p, plen, type);
    // X compiles to four words: 3 + 4 = 7 when appended, 4 when written from the start.
    EXPECT_EQ(plen, v == 0 ? 7 : 4) << v;
    EXPECT_EQ(p[0], v == 0 ? 44 : 1) << v;
  }
}

TEST_F(VariantTest, OnlySurfgenCountsErrors) {
  for (int v = 0; v < 3; v++) {
    fresh(variants[v]);
    compile("SIN 1");
    compile(")");
    // The count adds up over both compiles.
    EXPECT_EQ(polish_errors(), v == 2 ? 3 : 0) << v;
  }
}

struct Evaluated {
  const char *text;
  bool in_kzat; // the expression means the same there
  int expect;
  double value[3];
  const char *message[3];
};

TEST_F(VariantTest, EvaluatorDiffersPerProgram) {
  // Position 7 counts from zero: two expression words, two argument words and three for the number
  // come first. The argument 2.7 is then left as the result.
  const char *int_unknown = "Unrecognezed pcode exp prim 69 at position=7 \n";
  const Evaluated cases[] = {
      {"INT(2.7)", true, 1, {2, 2.7, 2.7}, {"", int_unknown, int_unknown}},
      {"MISS(1,2)", false, 1, {0, 1, 1}, {"", "", ""}},
      {"CELL(5,6)", false, 1, {0, 6, 5}, {"", "", ""}},
      {"POS(\"AB\",1)", false, 1, {0, 1, 1}, {"", "", ""}},
      {"\"A\"=\"A\"", true, 0, {1, 0, 0}, {"", "", ""}},
  };
  for (const Evaluated &c : cases)
    for (int v = c.in_kzat ? 0 : 1; v < 3; v++) {
      fresh(variants[v]);
      std::vector<int32_t> p = compile(c.text, c.expect);
      // Drops compile messages, so only those of the evaluation are compared.
      messages.clear();
      EXPECT_DOUBLE_EQ(run(p).value, c.value[v]) << c.text << " in variant " << v;
      EXPECT_EQ(messages, c.message[v]) << c.text << " in variant " << v;
    }
}

TEST_F(VariantTest, SetXyNamesItsVariables) {
  fresh(variants[2]);
  eval_setxy(3, 4);
  // 3*10+4 gives 34; swapped values would give 43.
  EXPECT_EQ(run("X*10+Y", 1).value, 34);
  fresh(variants[1]);
  eval_setxy(3, 4);
  int type = 0;
  EXPECT_EQ(var_get(var_find("C", &type)), 3);
  EXPECT_EQ(var_get(var_find("R", &type)), 4);
}

} // namespace
