// The Levenberg-Marquardt fit behind `eqmatch --method=lm`: Ceres Solver's
// trust-region minimiser (Levenberg-Marquardt steps, Jacobi-scaled) on the
// residuals y - f(x), each divided by its sigma when the data give one, with
// the exact derivatives of the derivative pass (batch.h over blocks, deriv.h
// point by point where the blocks give up). The steps are solved by the
// normal equations (Cholesky) where the Jacobian is well conditioned, by QR
// where it is not and for fits of a few thousand points; the points are
// shared among the threads of workers.h in blocks of a fixed size, so the
// result does not depend on their number. At the minimum it gives each
// constant's standard error from the covariance of the Jacobian, scaled by
// the residual variance (RSS / degrees of freedom) unless sigmas weighted the
// fit, and the correlation between every two constants.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The iterations a fit may take unless told otherwise.
constexpr int lm_iteration_max = 1000;

// The fit to be made: the compiled equation, the points and the variables to fit.
struct lm_problem {
  const std::vector<int32_t> *pcode = nullptr; // the compiled equation (batch_compile'd already)
  int xvar = -1;                               // variable index of X, -1 when none
  const double *x = nullptr, *y = nullptr;     // the points
  const double *sigma = nullptr;               // standard deviation of each y, or null
  size_t n = 0;                                // number of points
  std::vector<int> vars;                       // variable index of each constant fitted
  int iteration_max = lm_iteration_max;        // iterations the fit may take
};

enum class lm_end {
  converged,       // a tolerance was met and the errors are known
  iteration_limit, // the iteration limit came first
  failed,          // the solver gave up (why says how)
  singular,        // the Jacobian at the minimum is singular
  no_freedom,      // as many constants as points: no residual variance to scale by
  no_derivative,   // the equation has items without a derivative
};

struct lm_outcome {
  lm_end end = lm_end::failed;
  std::string why;         // the solver's own words when it failed
  std::vector<double> p;   // the constants reached, in the order of vars
  std::vector<double> err; // standard error of each
  std::vector<double> corr; // k x k correlations, row by row
  int iterations = 0;      // iterations made
  double wssr = 0;         // sum of squared (weighted) residuals at p
  long dof = 0;            // n minus the constants fitted
  int no_effect = -1;      // position in vars of a constant with no effect on the data
  bool plateau = false;    // singular where the start was not: a cautious try may do better
  bool by_blocks = false;  // more points than a block: the normal equations were tried
  int cholesky_steps = 0;  // Jacobians solved through the normal equations by Cholesky
  int qr_steps = 0;        // Jacobians solved by QR (too ill-conditioned for that, by blocks)
  double condition = 0;    // condition number of the column-scaled Jacobian at the end, once known
};

// Called once an iteration (0 is the start) with the constants and the mean
// squared (weighted) residual there.
using lm_progress = void (*)(int iteration, const std::vector<double> &p, double msr);


// Fits the constants from start (one value per vars entry) until the relative
// tolerance tol is met; the variables are left at the constants reached.
// cautious: begin with short steps (for a second try after a fit that ended
// where a constant has no effect).
lm_outcome lm_fit(const lm_problem &problem, const std::vector<double> &start, double tol, lm_progress progress,
                  bool cautious = false);
