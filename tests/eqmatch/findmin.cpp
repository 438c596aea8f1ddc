// The minimiser on functions whose minima are known.
#include "eqmatch/findmin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int calls = 0; // evaluations made by the function under test

double bowl(double *p) { // minimum 0 at (1, -2, 3), axes coupled
  calls++;
  double u = p[1] - 1, v = p[2] + 2, w = p[3] - 3;
  return u * u + 2 * v * v + 3 * w * w + u * v + v * w;
}

double rosenbrock(double *p) {
  calls++;
  return 100 * std::pow(p[2] - p[1] * p[1], 2) + std::pow(1 - p[1], 2);
}

double depth = 0; // how far the trough below runs under its start value 10
double trough(double *p) { return 10 - depth + depth * (p[1] - 1) * (p[1] - 1); }

double plane_dist(double *p) { return std::pow(p[1] - 3, 2) + std::pow(p[2] - 4, 2); }
double lifted(double *p) { return plane_dist(p) + 1; } // a minimum that is not 0

double step(double x) { return x < 0.3 ? 1 : 0; }

double shifted(double x) { return (x + 5) * (x + 5); }

double cosine(double x) {
  calls++;
  return std::cos(x);
}

struct Matrix { // an n x n identity, released on scope exit
  int n;
  double **m;
  explicit Matrix(int size) : n(size), m(matrix(1, size, 1, size)) {
    for (int i = 1; i <= n; i++)
      for (int j = 1; j <= n; j++) m[i][j] = i == j;
  }
  ~Matrix() { free_matrix(m, 1, n, 1, n); }
};

TEST(Powell, FindsTheMinimaOfABowlAndOfAValley) {
  struct Case {
    findmin_func f;
    int n;
    double start[3], want[3];
  } cases[] = {
      {bowl, 3, {0, 0, 0}, {1, -2, 3}},
      {rosenbrock, 2, {-1.2, 1}, {1, 1}},
  };
  for (const Case &c : cases) {
    Matrix xi(c.n);
    double p[4] = {0, c.start[0], c.start[1], c.start[2]};
    int iter = 0;
    double fret = -1;
    calls = 0;
    powell(p, xi.m, c.n, 1e-14, iter, fret, c.f);
    for (int j = 1; j <= c.n; j++) EXPECT_NEAR(p[j], c.want[j - 1], 1e-5) << j;
    EXPECT_NEAR(fret, 0, 1e-10);
    EXPECT_EQ(fret, c.f(p)); // fret is the value at the point returned
    EXPECT_GT(iter, 1);
  }
}

TEST(Powell, StopsWhenASweepGainsLessThanTheFraction) {
  // From 10 the first sweep reaches 10 - depth; 2 * depth is compared with
  // 1e-4 * (10 + 10 - depth). A sweep that gains nothing always stops.
  struct Case {
    double depth;
    int sweeps;
  } cases[] = {{0.0005, 1}, {0.01, 2}};
  for (const Case &c : cases) {
    depth = c.depth;
    Matrix xi(1);
    double p[2] = {0, 0};
    int iter = 0;
    double fret = 0;
    powell(p, xi.m, 1, 1e-4, iter, fret, trough);
    EXPECT_EQ(iter, c.sweeps) << c.depth;
    EXPECT_NEAR(fret, 10 - c.depth, 1e-9);
  }
}

TEST(Powell, EndsTheProgramAfter200Sweeps) {
  // A negative fraction can never be met (while the values are not 0).
  auto run = [] {
    Matrix xi(2);
    double p[3] = {0, 0, 0};
    int iter = 0;
    double fret = 0;
    powell(p, xi.m, 2, -1, iter, fret, lifted);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
      "^Numerical Recipes run-time error\\.\\.\\.\nToo many iterations in routine POWELL\n"
      "\\.\\.\\.now exiting to system\\.\\.\\.\n$");
}

TEST(Linmin, MovesToTheLineMinimumAndReturnsTheStep) {
  double p[3] = {0, 0, 0}, xi[3] = {0, 1, 1};
  double fret = -1;
  linmin(p, xi, 2, fret, plane_dist);
  EXPECT_NEAR(p[1], 3.5, 1e-6);
  EXPECT_NEAR(p[2], 3.5, 1e-6);
  EXPECT_EQ(xi[1], p[1]); // the step taken from the origin
  EXPECT_EQ(xi[2], p[2]);
  EXPECT_NEAR(fret, 0.5, 1e-12);
}

TEST(Mnbrak, TurnsRoundWhenTheSecondPointIsHigher) {
  double ax = 0, bx = 1, cx = 0, fa, fb, fc;
  mnbrak(ax, bx, cx, fa, fb, fc, shifted);
  EXPECT_LT(std::fmin(ax, cx), -5);
  EXPECT_GT(std::fmax(ax, cx), -5);
  EXPECT_LT(bx, 0); // searched beyond the old ax
  EXPECT_TRUE((bx - ax) * (cx - bx) > 0) << "bx between ax and cx";
  EXPECT_LE(fb, fa);
  EXPECT_LE(fb, fc);
  EXPECT_EQ(fa, shifted(ax));
  EXPECT_EQ(fb, shifted(bx));
  EXPECT_EQ(fc, shifted(cx));
}

TEST(Brent, FindsTheMinimumToTheFractionAsked) {
  for (double tol : {1e-3, 2e-4, 1e-8}) {
    double xmin = 0;
    calls = 0;
    double f = brent(2, 3, 4.5, cosine, tol, xmin);
    EXPECT_NEAR(xmin, M_PI, 4 * (tol * M_PI + 1e-10)) << tol;
    EXPECT_EQ(f, std::cos(xmin));
    EXPECT_LE(calls, 101);
  }
}

TEST(Brent, EndsTheProgramAfter100Iterations) {
  // A step gives the parabola nothing to go on; golden sections alone narrow
  // 2e12 by 0.618^100 to 2.6e-9, still above the absolute tolerance.
  auto run = [] {
    double xmin = 0;
    brent(-1e12, 1, 1e12, step, 0, xmin);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              "^Numerical Recipes run-time error\\.\\.\\.\nToo many iterations in BRENT\n"
              "\\.\\.\\.now exiting to system\\.\\.\\.\n$");
}

} // namespace
