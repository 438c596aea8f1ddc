// The Levenberg-Marquardt fit through Ceres Solver; see lm.h.
#include "eqmatch/lm.h"

#include "eqmatch/batch.h"
#include "lib/expr/deriv.h"
#include "lib/expr/var.h"

#include <Eigen/Dense>
#include <ceres/ceres.h>

#include <algorithm>
#include <cmath>

namespace {

// Below this ratio of the smallest to the largest singular value of the
// column-scaled Jacobian the constants are taken as not independent: the
// covariance would be made of rounding errors.
constexpr double SINGULAR_RATIO = 1e-10;
// A constant whose change by its own size (or by 1, when it is 0) moves the
// equation's values by less than this fraction of their size has no effect
// on the data: a plateau (an exponential run flat), not a minimum.
constexpr double NO_EFFECT = 1e-12;
// Steps that may fail in a row (a trial point outside the equation's domain
// gives NaN) before the solver gives up.
constexpr int INVALID_STEPS = 50;
// The trust region a cautious fit starts with (Ceres starts from 1e4).
constexpr double CAUTIOUS_RADIUS = 1e-3;

void set_constants(const lm_problem &pb, const double *p) {
  for (size_t j = 0; j < pb.vars.size(); j++) var_set(pb.vars[j], p[j]);
}

// f(x[i]) into f and, with df, its derivatives (row i, one column a constant):
// over blocks where they can, else point by point.
void values(const lm_problem &pb, double *f, double *df) {
  static const std::vector<int> none;
  const std::vector<int> &wrt = df ? pb.vars : none;
  if (batch_values(pb.x, pb.n, wrt, f, df)) return;
  size_t k = wrt.size();
  double v = 0;
  std::vector<double> grad;
  for (size_t i = 0; i < pb.n; i++) {
    if (pb.xvar != -1) var_set(pb.xvar, pb.x[i]);
    deriv_eval(*pb.pcode, wrt, v, grad);
    f[i] = v;
    if (df) std::copy(grad.begin(), grad.end(), df + i * k);
  }
}

// The residuals (y - f) / sigma of every point, one parameter block of all
// the constants; the Jacobian row-major, as Ceres wants it.
class Residuals : public ceres::CostFunction {
public:
  explicit Residuals(const lm_problem &pb) : pb_(pb) {
    set_num_residuals(static_cast<int>(pb.n));
    mutable_parameter_block_sizes()->push_back(static_cast<int>(pb.vars.size()));
  }
  bool Evaluate(double const *const *parameters, double *residuals, double **jacobians) const override {
    set_constants(pb_, parameters[0]);
    double *jac = jacobians ? jacobians[0] : nullptr;
    values(pb_, residuals, jac);
    size_t k = pb_.vars.size();
    for (size_t i = 0; i < pb_.n; i++) {
      double s = pb_.sigma ? pb_.sigma[i] : 1.0;
      residuals[i] = (pb_.y[i] - residuals[i]) / s;
      if (!std::isfinite(residuals[i])) return false; // outside the domain: the step is refused
      if (jac)
        for (size_t j = 0; j < k; j++) jac[i * k + j] = -jac[i * k + j] / s;
    }
    return true;
  }

private:
  const lm_problem &pb_;
};

class Progress : public ceres::IterationCallback {
public:
  Progress(const std::vector<double> &p, size_t n, lm_progress report) : p_(p), n_(n), report_(report) {}
  ceres::CallbackReturnType operator()(const ceres::IterationSummary &s) override {
    // A refused step leaves the constants where they were, and so their fit.
    if (s.iteration == 0 || s.step_is_successful) cost_ = s.cost;
    if (report_) report_(s.iteration, p_, 2 * cost_ / static_cast<double>(n_));
    return ceres::SOLVER_CONTINUE;
  }

private:
  const std::vector<double> &p_; // the constants, updated every iteration
  size_t n_;
  lm_progress report_;
  double cost_ = 0; // half the sum of squares at the constants
};

// Standard errors and correlations from the weighted Jacobian J (n x k) at
// the constants p, where the weighted values have length fnorm; false when J
// is singular.
bool covariance(const Eigen::MatrixXd &J, double fnorm, const std::vector<double> &p, double variance,
                lm_outcome &out) {
  Eigen::Index k = J.cols();
  // Each column scaled to unit length, so that the rank test sees the
  // directions and not the units of the constants.
  Eigen::VectorXd norm = J.colwise().norm();
  for (Eigen::Index j = 0; j < k; j++) {
    double size = p[static_cast<size_t>(j)] != 0 ? std::fabs(p[static_cast<size_t>(j)]) : 1.0;
    if (!(norm(j) * size > NO_EFFECT * fnorm) || !std::isfinite(norm(j))) {
      out.no_effect = static_cast<int>(j);
      return false;
    }
  }
  Eigen::MatrixXd scaled = J * norm.cwiseInverse().asDiagonal();
  Eigen::MatrixXd R = scaled.householderQr().matrixQR().topRows(k).triangularView<Eigen::Upper>();
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(R, Eigen::ComputeFullV);
  const Eigen::VectorXd &sv = svd.singularValues();
  if (!(sv(k - 1) > SINGULAR_RATIO * sv(0))) return false;
  Eigen::MatrixXd V = svd.matrixV();
  Eigen::MatrixXd cov = V * sv.cwiseAbs2().cwiseInverse().asDiagonal() * V.transpose();
  cov = norm.cwiseInverse().asDiagonal() * cov * norm.cwiseInverse().asDiagonal();
  cov *= variance;
  out.err.resize(static_cast<size_t>(k));
  out.corr.resize(static_cast<size_t>(k * k));
  for (Eigen::Index i = 0; i < k; i++) out.err[static_cast<size_t>(i)] = std::sqrt(cov(i, i));
  for (Eigen::Index i = 0; i < k; i++)
    for (Eigen::Index j = 0; j < k; j++)
      out.corr[static_cast<size_t>(i * k + j)] =
          cov(i, j) / (out.err[static_cast<size_t>(i)] * out.err[static_cast<size_t>(j)]);
  return true;
}

} // namespace

lm_outcome lm_fit(const lm_problem &pb, const std::vector<double> &start, double tol, lm_progress progress,
                  bool cautious) {
  lm_outcome out;
  size_t k = pb.vars.size();
  out.p = start;
  out.dof = static_cast<long>(pb.n) - static_cast<long>(k);
  if (!deriv_accepts(*pb.pcode)) {
    out.end = lm_end::no_derivative;
    return out;
  }

  ceres::Problem::Options po;
  po.cost_function_ownership = ceres::DO_NOT_TAKE_OWNERSHIP;
  ceres::Problem problem(po);
  Residuals residuals(pb);
  problem.AddResidualBlock(&residuals, nullptr, out.p.data());
  // Which constants move the values at the start, to tell a plateau reached
  // on the way from a constant that never had any effect.
  std::vector<bool> moved_at_start(k, false);
  {
    std::vector<double> f(pb.n), df(pb.n * k);
    set_constants(pb, start.data());
    values(pb, f.data(), df.data());
    for (size_t i = 0; i < pb.n; i++)
      for (size_t j = 0; j < k; j++)
        if (df[i * k + j] != 0) moved_at_start[j] = true;
  }

  ceres::Solver::Options options;
  options.minimizer_type = ceres::TRUST_REGION;
  options.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
  options.linear_solver_type = ceres::DENSE_QR;
  options.jacobi_scaling = true;
  options.num_threads = 1;
  // The precision answer is the relative tolerance of the constants: a step
  // that moves none of them by more than that fraction ends the fit. Near the
  // minimum the sum of squares changes with the square of the step, so its
  // test asks for the square. The gradient test would be absolute, in the
  // units of the data, and could stop a fit of small numbers at its start:
  // only a gradient of exactly 0 ends it.
  options.parameter_tolerance = tol;
  options.function_tolerance = tol * tol;
  options.gradient_tolerance = 0;
  options.max_num_iterations = pb.iteration_max;
  options.max_num_consecutive_invalid_steps = INVALID_STEPS;
  options.logging_type = ceres::SILENT;
  options.minimizer_progress_to_stdout = false;
  options.update_state_every_iteration = true;
  // A cautious fit starts with short steps: a first long step can leave an
  // exponential far out on its flat side, where nothing leads back.
  if (cautious) options.initial_trust_region_radius = CAUTIOUS_RADIUS;
  Progress report(out.p, pb.n, progress);
  options.callbacks.push_back(&report);

  ceres::Solver::Summary summary;
  ceres::Solve(options, &problem, &summary);
  set_constants(pb, out.p.data());
  out.iterations = static_cast<int>(summary.iterations.size()) - 1;
  out.wssr = 2 * summary.final_cost;
  if (summary.termination_type == ceres::NO_CONVERGENCE) {
    out.end = lm_end::iteration_limit;
    return out;
  }
  if (summary.termination_type != ceres::CONVERGENCE) {
    out.end = lm_end::failed;
    out.why = summary.message;
    return out;
  }

  // The Jacobian at the constants reached, weighted as the residuals are.
  std::vector<double> f(pb.n), df(pb.n * k);
  values(pb, f.data(), df.data());
  Eigen::MatrixXd J(static_cast<Eigen::Index>(pb.n), static_cast<Eigen::Index>(k));
  out.wssr = 0;
  double fsquares = 0;
  for (size_t i = 0; i < pb.n; i++) {
    double s = pb.sigma ? pb.sigma[i] : 1.0;
    double r = (pb.y[i] - f[i]) / s;
    out.wssr += r * r;
    fsquares += f[i] / s * (f[i] / s);
    for (size_t j = 0; j < k; j++)
      J(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = df[i * k + j] / s;
  }
  // Without sigmas the errors are scaled by RSS / (n - p): as many points as
  // constants leave nothing to scale by. With them, fewer points than
  // constants still leave J's columns more than its rows: no errors either.
  if (out.dof < 0 || (!pb.sigma && out.dof == 0)) {
    out.end = lm_end::no_freedom;
    return out;
  }
  // With sigmas the residuals are in units of their own errors: no rescaling.
  double variance = pb.sigma ? 1.0 : out.wssr / static_cast<double>(out.dof);
  out.end = covariance(J, std::sqrt(fsquares), out.p, variance, out) ? lm_end::converged : lm_end::singular;
  out.plateau = out.end == lm_end::singular &&
                (out.no_effect < 0 || moved_at_start[static_cast<size_t>(out.no_effect)]);
  return out;
}
