// Smoothing: the curve through known points, the slopes the local procedure
// gives (worked out by hand below), and the faults it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kzat/base/msg.h"
#include "kzat/smooth/smooth.h"

namespace {

// Messages come out as "0: text" (no script line is being run).
struct run {
  bool ok;
  std::string out;
  std::vector<double> x, y;
};

run smooth(const std::vector<double> &x, const std::vector<double> &y, int kind) {
  run r;
  msg_line = 0;
  testing::internal::CaptureStdout();
  r.ok = smooth_points(x.data(), y.data(), (int)x.size(), kind, r.x, r.y);
  std::fflush(stdout);
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

// Output place of input point i when every interval has m subintervals.
size_t node(int i, int m) { return (size_t)i * m; }

TEST(Smooth, PointCountsFollowTheSubintervalRule) {
  struct {
    int n, m;
  } cases[] = {{3, 130}, {4, 86}, {11, 26}, {131, 2}};
  for (auto c : cases) {
    std::vector<double> x, y;
    for (int i = 0; i < c.n; i++) x.push_back(i), y.push_back(std::sin(i * 0.3));
    run r = smooth(x, y, 0);
    ASSERT_TRUE(r.ok) << c.n;
    EXPECT_EQ(r.x.size(), (size_t)(c.m * (c.n - 1) + 1)) << c.n;
    EXPECT_EQ(r.out, "");
    for (int i = 0; i < c.n; i++) { // every input point is on the curve, exactly
      EXPECT_EQ(r.x[node(i, c.m)], (float)x[i]) << c.n << " " << i;
      EXPECT_EQ(r.y[node(i, c.m)], (float)y[i]) << c.n << " " << i;
    }
  }
}

TEST(Smooth, TooFewOrTooManyPointsAreLeftAloneSilently) {
  for (int n : {0, 1, 2, 201}) {
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; i++) x[i] = i;
    run r = smooth(x, y, 0);
    EXPECT_FALSE(r.ok) << n;
    EXPECT_TRUE(r.x.empty() && r.y.empty()) << n;
    EXPECT_EQ(r.out, "") << n;
  }
}

TEST(Smooth, ValuesBeyondSinglePrecisionAreLeftAlone) {
  // The fit works in floats: a value it cannot hold would give a curve of
  // undefined points, so the data are drawn as they stand.
  run r = smooth({1, 2, 3, 4}, {1, 1e39, 2, 3}, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.x.empty());
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(smooth({1, 2, 3, -1e300}, {1, 2, 3, 4}, 1).ok);
}

TEST(Smooth, OneSubintervalIsRefusedAndTheDataStayAsTheyAre) {
  std::vector<double> x(132), y(132);
  for (int i = 0; i < 132; i++) x[i] = i;
  run r = smooth(x, y, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.x.empty());
  EXPECT_EQ(r.out, "0: Cannot SMOOTH: M = 1 or less  13 \n");
}

TEST(Smooth, StraightLineStaysStraight) {
  // Equal slopes on both sides weigh the neighbours 1/2 each: slope 2 at every
  // point, so every inner point lies on y = 2x + 1.
  for (int kind : {0, 1}) {
    run r = smooth({0, 1, 2, 3}, {1, 3, 5, 7}, kind);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.x.size(), 259u);
    for (size_t k = 0; k < r.x.size(); k++) {
      EXPECT_NEAR(r.y[k], 2 * r.x[k] + 1, 2e-5) << kind << " " << k;
      EXPECT_NEAR(r.x[k], 3.0 * k / 258, 2e-5) << kind << " " << k; // evenly spaced
    }
  }
}

TEST(Smooth, ParabolaSlopesAreTheDerivatives) {
  // y = x² at 0..4: interval slopes 1 3 5 7, carried on as -3 -1 before and
  // 9 11 after; every point sees equal weights, so its slope is the mean of
  // its two intervals, 2x, and each cubic is the parabola itself.
  run r = smooth({0, 1, 2, 3, 4}, {0, 1, 4, 9, 16}, 0);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.x.size(), 261u); // m = 65
  for (size_t k = 0; k < r.x.size(); k++) EXPECT_NEAR(r.y[k], r.x[k] * r.x[k], 1e-4) << k;
}

TEST(Smooth, UnequalWeightsFavourTheCalmerSide) {
  // y = 0 0 1 3 7: interval slopes 0 1 2 4, and 6 carried on after the end.
  // At x = 2: w2 = |4 - 2| = 2, w3 = |1 - 0| = 1, slope (2·1 + 1·2)/3 = 4/3.
  // At x = 3: w2 = |6 - 4| = 2, w3 = |2 - 1| = 1, slope (2·2 + 1·4)/3 = 8/3.
  // Interval 2..3 (dx 1, slope 2): q2 = 2(2 - 4/3) + 2 - 8/3 = 2/3,
  // q3 = -4 + 4/3 + 8/3 = 0, so y = 1 + 4/3 z + 2/3 z².
  run r = smooth({0, 1, 2, 3, 4}, {0, 0, 1, 3, 7}, 0);
  ASSERT_TRUE(r.ok);
  for (int j = 0; j <= 65; j++) {
    double z = r.x[node(2, 65) + j] - 2;
    EXPECT_NEAR(z, j / 65.0, 1e-5);
    EXPECT_NEAR(r.y[node(2, 65) + j], 1 + 4.0 / 3 * z + 2.0 / 3 * z * z, 1e-5) << j;
  }
}

TEST(Smooth, StepHasNoOvershoot) {
  // y = 0 0 0 1 1 1: at x = 2 the far side is flat (w3 = 0), at x = 3 likewise
  // (w2 = 0), so both slopes are 0 and the rise is 3z² - 2z³; the flat parts
  // stay flat.
  run r = smooth({0, 1, 2, 3, 4, 5}, {0, 0, 0, 1, 1, 1}, 0);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.x.size(), 261u); // m = 52
  for (size_t k = 0; k < r.x.size(); k++) {
    double x = r.x[k], want = x <= 2 ? 0 : x >= 3 ? 1 : 3 * (x - 2) * (x - 2) - 2 * std::pow(x - 2, 3);
    EXPECT_NEAR(r.y[k], want, 1e-5) << k;
  }
}

TEST(Smooth, DecreasingXIsAFunctionToo) {
  run r = smooth({3, 2, 1}, {1, 3, 5}, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.x.front(), 3);
  EXPECT_EQ(r.x.back(), 1);
  for (size_t k = 0; k < r.x.size(); k++) EXPECT_NEAR(r.y[k], 7 - 2 * r.x[k], 1e-5) << k;
}

TEST(Smooth, ParametricCornerDirections) {
  // The closed square (0,0) (1,0) (1,1) (0,1) (0,0) turns back in x, which only
  // mode 2 accepts. At (1,0) both cross products are 1: direction (1,1)/√2; at
  // (1,1) it is (-1,1)/√2. On the side from (1,0) to (1,1), r = 1, so
  // u = 1 + z(1 - z)/√2 and v = z(1/√2 + (3 - 3/√2) z + (2/√2 - 2) z²), which
  // at z = 1/2 is (1 + 1/(4√2), 1/2).
  const float x[] = {0, 1, 1, 0, 0}, y[] = {0, 0, 1, 1, 0};
  std::vector<float> u(17), v(17);
  ASSERT_TRUE(smooth_fit(2, x, y, 5, 4, u, v, 17));
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(u[node(i, 4)], x[i]);
    EXPECT_EQ(v[node(i, 4)], y[i]);
  }
  EXPECT_NEAR(u[6], 1 + 0.25 / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(v[6], 0.5, 1e-6);
  const double s = 1 / std::sqrt(2.0);
  double z = 0.25;
  EXPECT_NEAR(u[5], 1 + z * (1 - z) * s, 1e-6);
  EXPECT_NEAR(v[5], z * (s + (3 - 3 * s) * z + (2 * s - 2) * z * z), 1e-6);
}

TEST(Smooth, FaultsAreReportedAndLeaveTheOutputAlone) {
  struct {
    int md, m, n;
    std::vector<float> x, y;
    const char *out;
  } cases[] = {
      {0, 4, 9, {0, 1, 2}, {0, 0, 0}, "0: Cannot SMOOTH: Mode out of proper range 1..2  29 \n"},
      {1, 4, 1, {0}, {0}, "0: Cannot SMOOTH: L = 1 or less  13 \n"},
      {1, 4, 10, {0, 1, 2}, {0, 0, 0},
       "0: Improper n value 10, wanted 9 \n0: n0 10, lm1 2,  m0 4  l0 3 \n"
       "0: Cannot SMOOTH: Improper N value  16 \n"},
      {1, 4, 9, {1, 1, 2}, {0, 0, 0},
       "0: Identical x values 1, 1 1 \n0: Cannot SMOOTH: Identical X values  18 \n"},
      {1, 4, 13, {1, 2, 2, 3}, {0, 1, 2, 3},
       "0: Identical x values i, 2 2 \n0: Cannot SMOOTH: Identical X values  18 \n"},
      {1, 4, 13, {3, 2, 2, 1}, {0, 1, 2, 3},
       "0: Identical x aavalues i, 2 2 \n0: Cannot SMOOTH: Identical X values  18 \n"},
      {1, 4, 9, {1, 3, 2}, {0, 0, 0}, "0: Cannot SMOOTH: X values out of sequence  24 \n"},
      {1, 4, 9, {3, 2, 4}, {0, 0, 0}, "0: Cannot SMOOTH: X values out of sequence  24 \n"},
      {2, 4, 9, {0, 1, 1}, {0, 2, 2}, "0: Cannot SMOOTH: Identical X and Y values  24 \n"},
  };
  for (auto &c : cases) {
    std::vector<float> u(20, 7.0f), v(20, 7.0f);
    msg_line = 0;
    testing::internal::CaptureStdout();
    bool ok = smooth_fit(c.md, c.x.data(), c.y.data(), (int)c.x.size(), c.m, u, v, c.n);
    std::fflush(stdout);
    EXPECT_FALSE(ok) << c.out;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(u, std::vector<float>(20, 7.0f)) << c.out;
    EXPECT_EQ(v, std::vector<float>(20, 7.0f)) << c.out;
  }
}

TEST(Smooth, DataSetArraysAreReplacedOnlyByACurve) {
  std::vector<double> x{0, 1, 2, 3}, y{1, 3, 5, 7};
  std::vector<int16_t> miss{0, 1, 0, 0};
  smooth_data(x, y, miss, 0);
  ASSERT_EQ(x.size(), 259u);
  ASSERT_EQ(y.size(), 259u);
  EXPECT_EQ(miss, std::vector<int16_t>(259, 0));

  // A refused fit (x turning back) and too few points change nothing.
  std::vector<double> bx{0, 2, 1, 3}, by{0, 0, 0, 0};
  std::vector<int16_t> bm(4, 0);
  msg_line = 0;
  testing::internal::CaptureStdout();
  smooth_data(bx, by, bm, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "0: Cannot SMOOTH: X values out of sequence  24 \n");
  EXPECT_EQ(bx, (std::vector<double>{0, 2, 1, 3}));
  EXPECT_EQ(bm, std::vector<int16_t>(4, 0));
  std::vector<double> sx{0, 1}, sy{0, 1};
  std::vector<int16_t> sm(2, 0);
  smooth_data(sx, sy, sm, 0);
  EXPECT_EQ(sx.size(), 2u);
}

TEST(Smooth, VectorLength) {
  EXPECT_FLOAT_EQ(smooth_length(3, 4), 5);
  EXPECT_FLOAT_EQ(smooth_length(-4, 0), 4);
  EXPECT_FLOAT_EQ(smooth_length(3e30f, 4e30f), 5e30f); // the squares would overflow
  EXPECT_FLOAT_EQ(smooth_length(1e-30f, 1e-30f), 1.4142135e-30f);
  EXPECT_TRUE(std::isinf(smooth_length(INFINITY, 1))); // ends, does not loop
}

} // namespace
