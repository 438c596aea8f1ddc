// The block-wise objective gives the evaluator's sums to the last bit, and
// leaves to the evaluator what it cannot do the same way.
#include "eqmatch/batch.h"

#include "eqmatch/eqmatch.h"
#include "lib/expr/deriv.h"
#include "lib/expr/eval.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Compiled {
  std::vector<int32_t> code;
  // The index of X among the variables; -1 stands for an equation without X, for which scalar_sum
  // sets nothing.
  int xvar = -1;
};

Compiled compile(const char *equation) {
  Compiled c;
  int plen = 0, rtype = 1;
  polish(equation, c.code, plen, rtype);
  int type = 0;
  // Looked up after polish has run, and with var_find, so that the lookup itself adds no X.
  c.xvar = var_find("X", &type);
  return c;
}

// The sum the evaluator gives, one point at a time.
double scalar_sum(const Compiled &c, const std::vector<double> &x, const std::vector<double> &y) {
  // The points are added in index order: floating-point addition rounds at each step, so another
  // order could change the last bit the tests compare.
  double sum = 0;
  for (size_t i = 0; i < x.size(); i++) {
    if (c.xvar != -1) var_set(c.xvar, x[i]);
    sum += std::pow(y[i] - eval_number(c.code), 2.0);
  }
  return sum;
}

// The variables the equations below read besides X; returns A, B, C, D.
std::vector<int> set_variables() {
  // The order of the returned indexes is the order of the derivative columns in the tests below. Y
  // and AB get values but are not returned, so the derivative pass treats them as constants.
  int type = 0;
  std::vector<int> abcd;
  for (const char *name : {"A", "B", "C", "D"}) abcd.push_back(var_findadd(name, &type));
  var_set(abcd[0], 1.5);
  var_set(abcd[1], -0.25);
  var_set(abcd[2], 0.75);
  var_set(abcd[3], 2.5);
  var_set(var_findadd("Y", &type), 3);
  var_set(var_findadd("AB", &type), 0.125);
  return abcd;
}

class Batch : public testing::Test {
protected:
  std::vector<double> x, y;
  void SetUp() override {
    general_use_eqmatch(zat_abort);
    var_reset();
    // X runs from 0.0135 to 8.751, above 0 throughout, so the logarithms and roots of X itself
    // stay defined.
    for (int i = 1; i <= 700; i++) { // more than two blocks, the last one short
      x.push_back(i * 0.0125 + 0.001);
      y.push_back(std::sin(i * 0.37) * 3);
    }
  }
};

TEST_F(Batch, GivesTheEvaluatorsSumToTheLastBit) {
  const char *equations[] = {
      "A+B*X",
      "A/(1+EXP(-B*(X-C)))+D",
      "SIN(X)^2+COS(X)*ABS(-X)-+X",
      "-X^2+ABS X",
      "SQR(X)+SQRT(X)+LOG(X)+LOG10(X)+ATN(X)+TAN(X)+FIX(X*3)",
      "(X>2)+(X<=1)*3+(X=2)+(X>=4).AND.(X<5)+(X<1).OR.0",
      "MISS(X,5)*NOT(X)+SGN(X)+RND(X)",
      "X*Y+AB/A",
      "2^X^0.5/(A-7)",
      "(((((((X+1)*2)+3)*4)+5)*6)+7)",
  };
  for (const char *e : equations) {
    var_reset();
    Compiled c = compile(e);
    set_variables();
    ASSERT_TRUE(batch_compile(c.code, c.xvar)) << e;
    // A sum of squares is never negative, so -1 can't pass for a result.
    double got = -1;
    ASSERT_TRUE(batch_sum(x.data(), y.data(), x.size(), got)) << e;
    // Checked before scalar_sum runs, because that sets X to the last point itself and would hide
    // a batch_sum that had not.
    EXPECT_EQ(var_get(c.xvar), x.back()) << e;
    EXPECT_EQ(got, scalar_sum(c, x, y)) << e;
  }
}

TEST_F(Batch, WeighsEachDifferenceByItsSigma) {
  Compiled c = compile("A/(1+EXP(-B*(X-C)))+D");
  ASSERT_TRUE(batch_compile(c.code, c.xvar));
  std::vector<double> sigma;
  // The sigmas cycle through seven values from 0.5 to 2, so neighbouring points get different
  // weights.
  for (size_t i = 0; i < x.size(); i++) sigma.push_back(0.5 + static_cast<double>(i % 7) * 0.25);
  double got = -1, want = 0;
  ASSERT_TRUE(batch_sum(x.data(), y.data(), x.size(), got, sigma.data()));
  for (size_t i = 0; i < x.size(); i++) {
    var_set(c.xvar, x[i]);
    // The difference is divided before it is squared; dividing the square by sigma squared could
    // round differently and break the exact comparison.
    want += std::pow((y[i] - eval_number(c.code)) / sigma[i], 2.0);
  }
  EXPECT_EQ(got, want);
}

TEST_F(Batch, SquaresRoundAsTheEvaluatorsDoInEveryBuild) {
  // Values whose square pow(v, 2.0) rounds differently from v * v: whether a
  // build turns the one into the other must not depend on the module.
  std::vector<double> vx = {0.00024457961365448343, 21.153392398166559, 3.8832322278387571e-06,
                            -166950.95414084382, 892097463.55968571};
  std::vector<double> vy(vx.size(), 0.0);
  for (const char *e : {"X", "SQR(X)", "X^2"}) {
    var_reset();
    Compiled c = compile(e);
    ASSERT_TRUE(batch_compile(c.code, c.xvar)) << e;
    // One point per sum: the square of 892097463.6 is near 8e17, and adding it would swallow a
    // last-bit difference in the small squares.
    for (size_t i = 0; i < vx.size(); i++) {
      double got = -1;
      ASSERT_TRUE(batch_sum(&vx[i], &vy[i], 1, got)) << e;
      EXPECT_EQ(got, scalar_sum(c, {vx[i]}, {vy[i]})) << e << " at " << vx[i];
    }
  }
}

TEST_F(Batch, LeavesToTheEvaluatorWhatItCannotRunAlike) {
  testing::internal::CaptureStdout(); // the compiler's messages
  const char *equations[] = {
      "INT(X)",          // reported as unrecognised at every evaluation
      "CELL(X,1)",       // leaves two entries on the stack
      "POS(X,1)+X",      // likewise
      "LEN(\"AB\")+X",   // strings
      "SIN()",           // takes an entry that is not there
      "",                // no body at all
  };
  for (const char *e : equations) {
    var_reset();
    Compiled c = compile(e);
    EXPECT_FALSE(batch_compile(c.code, c.xvar)) << e;
    double sum = -1;
    // A refused equation must also stop batch_sum, which would otherwise have no program for this
    // equation, and the caller's sum must stay as it was.
    EXPECT_FALSE(batch_sum(x.data(), y.data(), x.size(), sum)) << e;
    EXPECT_EQ(sum, -1) << e;
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(Batch, GivesUpOnADivisionByZero) {
  Compiled c = compile("1/(X-2.001)");
  // The zero divisor depends on X, so it shows up only when the points are run, not at the
  // compile.
  ASSERT_TRUE(batch_compile(c.code, c.xvar));
  double sum = -1;
  EXPECT_FALSE(batch_sum(x.data(), y.data(), x.size(), sum)); // x = 2.001 is a point
  EXPECT_EQ(sum, -1);
  // The point 2.001 is the 160th (160 * 0.0125 + 0.001); the first 150 end at 1.876. The same
  // compiled equation still works after the failed run.
  EXPECT_TRUE(batch_sum(x.data(), y.data(), 150, sum)); // the points below it
  EXPECT_EQ(sum, scalar_sum(c, {x.begin(), x.begin() + 150}, {y.begin(), y.begin() + 150}));
}

TEST_F(Batch, GivesTheDerivativePassValuesToTheLastBit) {
  const char *equations[] = {
      "A+B*X",
      "A/(1+EXP(-B*(X-C)))+D",
      "A*(B+X)^(-1/C)",
      "A*X^B+C^X-B^2*X",
      "(A-X)^2*ABS(B-X)+FIX(C*X)",
      "ATN(A*X)+COS(B*X)+SIN(C)*TAN(X/9)+SQRT(A*X)+LOG(B+X)+LOG10(X)+SQR(C-X)",
      "-A^2+(X>B)*C+(X<A).AND.C+MISS(A*X,B)",
      "A*(X^2+X*B)/(X^2+X*C+D)",
      "X*Y+AB/A",
  };
  for (const char *e : equations) {
    var_reset();
    Compiled c = compile(e);
    std::vector<int> wrt = set_variables();
    ASSERT_TRUE(batch_compile(c.code, c.xvar)) << e;
    // One column of x.size() derivatives for each variable, one after the other: with 700 points,
    // the derivative by B (column 1) at the first point is df[700].
    std::vector<double> f(x.size()), df(x.size() * wrt.size());
    batch_room room;
    // Comes after set_variables and before batch_values, so the values taken are the ones
    // deriv_eval reads below.
    ASSERT_TRUE(batch_take_variables()) << e;
    ASSERT_TRUE(batch_values(room, x.data(), x.size(), wrt, f.data(), df.data())) << e;
    size_t wrong = 0;
    for (size_t i = 0; i < x.size(); i++) {
      var_set(c.xvar, x[i]);
      double value = 0;
      std::vector<double> grad;
      ASSERT_TRUE(deriv_eval(c.code, wrt, value, grad)) << e;
      // NaN compares unequal even to itself, so two NaNs are accepted as agreement explicitly.
      bool same = value == f[i] || (std::isnan(value) && std::isnan(f[i]));
      for (size_t j = 0; j < wrt.size(); j++) {
        double g = df[j * x.size() + i];
        same = same && (g == grad[j] || (std::isnan(g) && std::isnan(grad[j])));
      }
      // Only the first differing point of an equation is reported; a general mismatch would
      // otherwise print up to 700 failures.
      if (!same && wrong++ == 0) ADD_FAILURE() << e << " differs at x = " << x[i];
    }
  }
}

TEST_F(Batch, DerivativesGiveUpOnADivisionByZero) {
  Compiled c = compile("A/(X-2.001)");
  int type = 0;
  std::vector<int> wrt = {var_findadd("A", &type)};
  ASSERT_TRUE(batch_compile(c.code, c.xvar));
  // A is the only variable derived by, so df needs a single column.
  std::vector<double> f(x.size()), df(x.size());
  batch_room room;
  ASSERT_TRUE(batch_take_variables());
  EXPECT_FALSE(batch_values(room, x.data(), x.size(), wrt, f.data(), df.data()));
  // The same room serves again after the failed pass, which must leave nothing behind that spoils
  // the next one.
  EXPECT_TRUE(batch_values(room, x.data(), 150, wrt, f.data(), df.data()));
}

} // namespace
