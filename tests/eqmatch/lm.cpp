// The Levenberg-Marquardt fit: a hard NIST problem to its certified values
// and deviations, a straight line against the closed-form errors, the sigma
// weighting, and the ways a fit can end without a result.
#include "eqmatch/lm.h"

#include "eqmatch/batch.h"
#include "eqmatch/eqmatch.h"
#include "eqmatch/workers.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstring>

namespace {

// Significant digits of got against want (log relative error).
double digits(double got, double want) { return got == want ? 17 : -std::log10(std::fabs(got - want) / std::fabs(want)); }

class Lm : public testing::Test {
protected:
  std::vector<int32_t> code;
  std::vector<double> x, y, sigma;
  lm_problem pb;

  void SetUp() override {
    general_use_eqmatch(zat_abort);
    var_reset();
  }
  void TearDown() override { workers_set(1); }
  // Compiles equation and prepares a problem fitting the letters given.
  void pose(const char *equation, const char *letters) {
    int plen = 0, rtype = 1, type = 1;
    polish(equation, code, plen, rtype);
    pb = lm_problem{};
    pb.pcode = &code;
    pb.xvar = var_findadd("X", &type);
    for (const char *l = letters; *l; l++) pb.vars.push_back(var_findadd(std::string(1, *l).c_str(), &type));
    batch_compile(code, pb.xvar); // where it refuses, the derivative pass runs point by point
    pb.x = x.data();
    pb.y = y.data();
    pb.sigma = sigma.empty() ? nullptr : sigma.data();
    pb.n = x.size();
  }
};

TEST_F(Lm, ReachesTheCertifiedValuesOfMGH09FromTheFarStart) {
  // NIST StRD MGH09 (higher difficulty), start 1: Powell's method and
  // gnuplot's fit both end far from the minimum here.
  x = {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};
  y = {0.1957, 0.1947, 0.1735, 0.16, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
  pose("A*(X^2+X*B)/(X^2+X*C+D)", "ABCD");
  const double value[] = {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01};
  const double sdev[] = {1.1435312227E-02, 1.9633220911E-01, 8.0842031232E-02, 9.0025542308E-02};
  lm_outcome r = lm_fit(pb, {25, 39, 41.5, 39}, 1e-10, nullptr);
  ASSERT_EQ(r.end, lm_end::converged);
  EXPECT_EQ(r.dof, 7);
  EXPECT_GT(digits(r.wssr, 3.0750560385E-04), 8);
  for (size_t j = 0; j < 4; j++) {
    EXPECT_GT(digits(r.p[j], value[j]), 6) << j;
    EXPECT_GT(digits(r.err[j], sdev[j]), 2) << j;
    EXPECT_EQ(var_get(pb.vars[j]), r.p[j]) << "the variables hold the constants reached";
  }
  r = lm_fit(pb, {25, 39, 41.5, 39}, 1e-10, nullptr, true);
  EXPECT_EQ(r.end, lm_end::converged) << "short first steps get there too";
  pb.iteration_max = 3;
  EXPECT_EQ(lm_fit(pb, {25, 39, 41.5, 39}, 1e-10, nullptr).end, lm_end::iteration_limit);
}

TEST_F(Lm, GivesAStraightLineItsClosedFormErrors) {
  x = {0, 1, 2, 3, 4, 5, 6};
  y = {1.1, 2.9, 5.2, 6.8, 9.1, 11.2, 12.8};
  pose("A+B*X", "AB");
  std::vector<int> iterations;
  static std::vector<int> *seen;
  seen = &iterations;
  lm_outcome r = lm_fit(pb, {0, 0}, 1e-12, [](int it, const std::vector<double> &, double) { seen->push_back(it); });
  ASSERT_EQ(r.end, lm_end::converged);
  double n = 7, mx = 3, my = 0, sxx = 0, sxy = 0;
  for (double v : y) my += v / n;
  for (size_t i = 0; i < x.size(); i++) sxx += (x[i] - mx) * (x[i] - mx), sxy += (x[i] - mx) * (y[i] - my);
  double b = sxy / sxx, a = my - b * mx, rss = 0;
  for (size_t i = 0; i < x.size(); i++) rss += std::pow(y[i] - a - b * x[i], 2);
  double s2 = rss / (n - 2);
  EXPECT_NEAR(r.p[0], a, 1e-12);
  EXPECT_NEAR(r.p[1], b, 1e-12);
  EXPECT_NEAR(r.err[0], std::sqrt(s2 * (1 / n + mx * mx / sxx)), 1e-12);
  EXPECT_NEAR(r.err[1], std::sqrt(s2 / sxx), 1e-12);
  EXPECT_NEAR(r.corr[1], -mx / std::sqrt(sxx / n + mx * mx), 1e-12);
  EXPECT_EQ(r.corr[1], r.corr[2]);
  EXPECT_EQ(r.corr[0], 1);
  ASSERT_FALSE(iterations.empty());
  EXPECT_EQ(iterations.front(), 0);
  EXPECT_EQ(iterations.back(), r.iterations);

  // With sigmas the residuals are weighted and the errors not rescaled: a
  // sigma of 2 everywhere gives the same line, with (JtJ)^-1 of the weights.
  sigma.assign(x.size(), 2.0);
  pose("A+B*X", "AB");
  lm_outcome w = lm_fit(pb, {0, 0}, 1e-12, nullptr);
  ASSERT_EQ(w.end, lm_end::converged);
  EXPECT_NEAR(w.p[1], b, 1e-12);
  EXPECT_NEAR(w.wssr, rss / 4, 1e-12);
  EXPECT_NEAR(w.err[1], 2 / std::sqrt(sxx), 1e-12);
}

// The same bits, value for value (-0 and 0 told apart).
bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST_F(Lm, FitsOfManyPointsGiveTheSameBitsOnAnyNumberOfThreads) {
  // Blocks of 4,096 points and a short last one; a fixed pseudo-noise.
  for (int i = 0; i < 3 * 4096 + 123; i++) {
    double t = i * 1e-3;
    x.push_back(t);
    y.push_back(5 * std::exp(-0.7 * t) + 1 + 0.05 * std::sin(i * 12.9898));
  }
  pose("A*EXP(-B*X)+C", "ABC");
  workers_set(1);
  lm_outcome one = lm_fit(pb, {1, 1, 0}, 1e-10, nullptr);
  ASSERT_EQ(one.end, lm_end::converged);
  EXPECT_GT(one.cholesky_steps, 0) << "a well-conditioned fit takes the normal equations";
  EXPECT_EQ(one.qr_steps, 0);
  EXPECT_NEAR(one.p[1], 0.7, 1e-3);
  for (int threads : {2, 3, 8}) {
    workers_set(threads);
    lm_outcome r = lm_fit(pb, {1, 1, 0}, 1e-10, nullptr);
    EXPECT_TRUE(same_bits(r.p, one.p) && same_bits(r.err, one.err) && same_bits(r.corr, one.corr)) << threads;
    EXPECT_EQ(std::memcmp(&r.wssr, &one.wssr, sizeof r.wssr), 0) << threads;
    EXPECT_EQ(r.iterations, one.iterations) << threads;
  }
}

TEST_F(Lm, TakesQRWhereTheJacobianIsIllConditioned) {
  // A parabola far from x = 0: its columns 1, x, x^2 are nearly parallel,
  // and the normal equations would square their condition number.
  for (int i = 0; i < 2 * 4096 + 7; i++) {
    double t = 1000 + i * 1e-3;
    x.push_back(t);
    y.push_back(3 - 2e-3 * t + 1e-6 * t * t + 1e-4 * std::sin(i * 78.233));
  }
  pose("A+B*X+C*X^2", "ABC");
  workers_set(4);
  lm_outcome r = lm_fit(pb, {1, 0, 0}, 1e-12, nullptr);
  ASSERT_EQ(r.end, lm_end::converged);
  EXPECT_GT(r.qr_steps, 0);
  EXPECT_GT(r.condition, 1e5);
  // The least-squares answer by pivoted QR of the whole design matrix.
  Eigen::MatrixXd A(static_cast<Eigen::Index>(x.size()), 3);
  Eigen::VectorXd b(static_cast<Eigen::Index>(x.size()));
  for (size_t i = 0; i < x.size(); i++) {
    Eigen::Index row = static_cast<Eigen::Index>(i);
    A.row(row) << 1, x[i], x[i] * x[i];
    b(row) = y[i];
  }
  Eigen::VectorXd want = A.colPivHouseholderQr().solve(b);
  for (size_t j = 0; j < 3; j++) EXPECT_GT(digits(r.p[j], want(static_cast<Eigen::Index>(j))), 6) << j;
}

TEST_F(Lm, EndsWithoutAResultWhereNoneCanBeHad) {
  x = {0, 1, 2, 3};
  y = {1, 3, 5, 7.5};
  pose("A+B*X+C*0", "ABC");
  lm_outcome r = lm_fit(pb, {1, 1, 1}, 1e-10, nullptr);
  EXPECT_EQ(r.end, lm_end::singular);
  EXPECT_EQ(r.no_effect, 2);
  EXPECT_FALSE(r.plateau) << "c never had an effect: trying again cannot help";

  pose("A*B*X", "AB"); // only the product counts
  r = lm_fit(pb, {1, 2}, 1e-10, nullptr);
  EXPECT_EQ(r.end, lm_end::singular);
  EXPECT_EQ(r.no_effect, -1);

  x = {1, 2};
  y = {3, 5};
  pose("A+B*X", "AB");
  EXPECT_EQ(lm_fit(pb, {0, 0}, 1e-10, nullptr).end, lm_end::no_freedom);
  sigma = {1, 1};
  pose("A+B*X", "AB");
  EXPECT_EQ(lm_fit(pb, {0, 0}, 1e-10, nullptr).end, lm_end::converged) << "sigmas need no residual variance";

  testing::internal::CaptureStdout();
  pose("LEN(\"AB\")*A+X", "A");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(lm_fit(pb, {1}, 1e-10, nullptr).end, lm_end::no_derivative);
}

TEST_F(Lm, RunsPointByPointWhereTheBlocksGiveUp) {
  // eqmatch's INT is left to the evaluator's rules (reported, the argument
  // kept), which the blocks do not run: the same fit comes out point by point.
  x = {0, 1, 2, 3, 4};
  y = {1.1, 2.9, 5.2, 6.8, 9.1};
  pose("A+B*X", "AB");
  lm_outcome want = lm_fit(pb, {0, 0}, 1e-12, nullptr);
  testing::internal::CaptureStdout();
  pose("A+B*INT(X)", "AB");
  lm_outcome got = lm_fit(pb, {0, 0}, 1e-12, nullptr);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("Unrecognezed pcode exp prim 69"), std::string::npos);
  ASSERT_EQ(got.end, lm_end::converged);
  for (size_t j = 0; j < 2; j++) {
    EXPECT_DOUBLE_EQ(got.p[j], want.p[j]);
    EXPECT_DOUBLE_EQ(got.err[j], want.err[j]);
  }
}

} // namespace
