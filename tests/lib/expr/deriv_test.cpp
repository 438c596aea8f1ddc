// The derivative pass against the evaluator (values to the last bit) and
// against central differences (derivatives).
#include "lib/expr/deriv.h"

#include "expr_fixture.h"

#include <cmath>

namespace {

// Runs the tests under the eqmatch variant with three variables to differentiate by. The order of
// wrt is the order of the gradient entries, so grad[0] belongs to A.
class DerivTest : public ExprTest {
protected:
  std::vector<int> wrt; // A, B, C
  void SetUp() override {
    ExprTest::SetUp();
    // The base SetUp installs the kzat variant, so this choice has to come after it.
    use(general_eqmatch());
  }
  // Compiles text, then sets A, B, C, X (wrt: A, B, C).
  std::vector<int32_t> prepare(const char *text, double a, double b, double c, double x) {
    // Compiling already creates the variables that the text names. The lookups below find those
    // and add the ones the text lacks, so all three have an index even for an equation without C.
    std::vector<int32_t> p = compile(text);
    int type = 1;
    wrt.clear();
    for (const char *name : {"A", "B", "C"}) wrt.push_back(var_findadd(name, &type));
    var_set(wrt[0], a);
    var_set(wrt[1], b);
    var_set(wrt[2], c);
    var_set(var_findadd("X", &type), x);
    return p;
  }
};

TEST_F(DerivTest, MatchesCentralDifferencesAndTheEvaluator) {
  // An equation that lacks one of the names must give 0 for it. For (A-X)^2+(A-X)^3 the base is
  // 0.8-1.7 = -0.9, so d/dA is 2*-0.9 + 3*0.81 = 0.63 and the entries for B and C are 0.
  const char *equations[] = {
      "A+B*X-C",
      "A/(1+EXP(-B*(X-C)))",
      "A*X^B+C^X",                    // variable exponents, on either side
      "(A*X)^2.5/(B-X)",
      "(A-X)^2+(A-X)^3",              // a negative base under a constant exponent
      "ATN(A*X)+COS(B)+SIN(C*X)+TAN(A)",
      "LOG(A)+LOG10(B*X)+SQRT(C)+SQR(A-B)",
      "-A^2+ABS(B-X)*C-+A",           // prefix operators bind first
      "FIX(A*3)+NOT(C)*B+SGN(A)+RND(B)", // steps and no-operations
      "(A>B)*C+(A<=1).AND.B+(C<>A).OR.0+(A=B)+(A>=C)+(A<C)*B",
      "MISS(A*X,B)+A*B*C",
      "2^A*EXP(-((X-B)^2)/C^2)",
  };
  for (const char *e : equations) {
    std::vector<int32_t> p = prepare(e, 0.8, 1.3, 0.45, 1.7);
    ASSERT_TRUE(deriv_accepts(p)) << e;
    double value = 0;
    std::vector<double> grad;
    ASSERT_TRUE(deriv_eval(p, wrt, value, grad)) << e;
    // Exact equality is meant here: the pass must do the same arithmetic in the same order as the
    // evaluator.
    EXPECT_EQ(value, eval_number(p)) << e;
    ASSERT_EQ(grad.size(), 3u);
    for (size_t j = 0; j < 3; j++) {
      double v = var_get(wrt[j]), h = 1e-6 * std::max(1.0, std::fabs(v));
      var_set(wrt[j], v + h);
      double up = eval_number(p);
      var_set(wrt[j], v - h);
      double down = eval_number(p);
      // The variable gets its own value back before the next one is moved, otherwise later
      // differences would be taken at a shifted point.
      var_set(wrt[j], v);
      double cd = (up - down) / (2 * h);
      EXPECT_NEAR(grad[j], cd, 1e-6 * std::max(1.0, std::fabs(cd))) << e << " d/d" << "ABC"[j];
    }
  }
  EXPECT_EQ(messages, "");
}

TEST_F(DerivTest, TakesTheRightHandSlopeAtAKink) {
  struct Case {
    const char *equation;
    double a, want; // d/dA at A = a
  } cases[] = {
      {"ABS(A)", 0, 1},
      {"ABS(A-X)", 1.7, 1},
      {"FIX(A)", 2, 0},
      {"A^2", 0, 0},
      {"A^0.5", 4, 0.25},
      {"X^A", 0, 0.53062825106217038}, // log(1.7)
  };
  for (const Case &c : cases) {
    std::vector<int32_t> p = prepare(c.equation, c.a, 0, 0, 1.7);
    double value = 0;
    std::vector<double> grad;
    ASSERT_TRUE(deriv_eval(p, wrt, value, grad)) << c.equation;
    EXPECT_DOUBLE_EQ(grad[0], c.want) << c.equation;
  }
}

TEST_F(DerivTest, KeepsTheEvaluatorsMessagesAndResults) {
  struct Case {
    const char *equation;
    const char *message;
    // A division by zero hands on the dividend, so A/(B-B) behaves like A with slope 1. The
    // unrecognized INT leaves its argument as it is, so INT(A)*B has the slope B = 1.3.
    double value, da; // at A = 0.8, B = 1.3
  } cases[] = {
      {"A/(B-B)", "Divide by zero 0.8 0 \n", 0.8, 1},
      {"INT(A)*B", "Unrecognezed pcode exp prim 69 at position=6 \n", 0.8 * 1.3, 1.3},
  };
  for (const Case &c : cases) {
    messages.clear();
    std::vector<int32_t> p = prepare(c.equation, 0.8, 1.3, 0, 0);
    double value = 0;
    std::vector<double> grad;
    ASSERT_TRUE(deriv_eval(p, wrt, value, grad)) << c.equation;
    EXPECT_EQ(messages, c.message) << c.equation;
    // Cleared between the two runs, so each must print the message exactly once by itself.
    messages.clear();
    EXPECT_EQ(value, eval_number(p)) << c.equation;
    EXPECT_EQ(messages, c.message) << c.equation;
    EXPECT_DOUBLE_EQ(value, c.value) << c.equation;
    EXPECT_DOUBLE_EQ(grad[0], c.da) << c.equation;
  }
}

TEST_F(DerivTest, RefusesWhatHasNoDerivative) {
  for (const char *e : {"LEN(\"AB\")+A", "CELL(A,1)", "POS(A,1)+A", "SIN()", ""}) {
    std::vector<int32_t> p = prepare(e, 1, 1, 1, 1);
    // Marker values: a refused expression must leave both outputs as the caller set them.
    double value = -1;
    std::vector<double> grad = {7};
    EXPECT_FALSE(deriv_accepts(p)) << e;
    EXPECT_FALSE(deriv_eval(p, wrt, value, grad)) << e;
    EXPECT_EQ(value, -1) << e;
    EXPECT_EQ(grad, std::vector<double>{7}) << e;
  }
}

} // namespace
