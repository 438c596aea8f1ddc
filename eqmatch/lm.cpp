// The Levenberg-Marquardt fit through Ceres Solver; see lm.h.
#include "eqmatch/lm.h"

#include "eqmatch/batch.h"
#include "eqmatch/workers.h"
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

// Points a block holds: the passes over the points take them a block at a
// time, on as many threads as there are, and combine the blocks' sums in
// block order. The blocks are the same whatever the number of threads, and
// so is every bit of the fit. A fit of one block hands Ceres its residuals
// as they are (see Residuals).
constexpr size_t BLOCK_POINTS = 4096;
// Above this condition number of the column-scaled Jacobian the normal
// equations (which square it) would lose more than about 1e-6 of a step:
// QR is used instead.
constexpr double CHOLESKY_CONDITION = 1e5;

void set_constants(const lm_problem &pb, const double *p) {
  for (size_t j = 0; j < pb.vars.size(); j++) var_set(pb.vars[j], p[j]);
}

// How a pass reduces the Jacobian J (n x k) and the residuals r of the points.
enum class Reduce {
  cost,     // r'r alone
  cholesky, // the normal equations [J r]'[J r]
  qr,       // the R factor of [J r]
};

// What one block of points gives.
struct BlockSums {
  Eigen::MatrixXd w;      // (k+1) x (k+1): [J r]'[J r], or the R factor of [J r]
  double rr = 0;          // sum of the squared residuals, in point order
  double ff = 0;          // sum of the squared (weighted) values
  std::vector<char> moves; // column j of J has an entry other than 0
  bool finite = true;     // every residual and derivative is a number
  bool blocks_failed = false; // the block evaluator gave up: point by point it is
};

// One thread's room: the block evaluator's and the block's [J r] and values.
struct Room {
  batch_room batch;
  Eigen::MatrixXd w;     // m x (k+1), column-major: df, then -df/sigma and r
  std::vector<double> f; // the values of the block's points
};
std::vector<Room> rooms; // one for each worker

// The values of the points first .. first + m - 1 and their derivatives
// into the room, over blocks where they can be, else point by point (only on
// the calling thread: the evaluator is one).
bool block_values(const lm_problem &pb, size_t first, size_t m, const std::vector<int> &wrt, Room &room,
                  bool point_by_point) {
  size_t k = wrt.size();
  room.f.resize(m);
  room.w.resize(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(k + 1));
  double *df = room.w.data();
  if (!point_by_point) return batch_values(room.batch, pb.x + first, m, wrt, room.f.data(), df);
  double v = 0;
  std::vector<double> grad;
  for (size_t i = 0; i < m; i++) {
    if (pb.xvar != -1) var_set(pb.xvar, pb.x[first + i]);
    deriv_eval(*pb.pcode, wrt, v, grad);
    room.f[i] = v;
    for (size_t j = 0; j < k; j++) df[j * m + i] = grad[j];
  }
  return true;
}

// The block's residuals and Jacobian from its values, then its sums.
void block_sums(const lm_problem &pb, size_t first, size_t m, size_t k, Reduce how, Room &room, BlockSums &out) {
  double *w = room.w.data();
  double *r = w + k * m;
  const double *y = pb.y + first, *sigma = pb.sigma ? pb.sigma + first : nullptr;
  const double *f = room.f.data();
  double rr = 0, ff = 0;
  bool bad = false;
  for (size_t i = 0; i < m; i++) {
    double s = sigma ? sigma[i] : 1.0;
    r[i] = (y[i] - f[i]) / s;
    rr += r[i] * r[i];
    ff += f[i] / s * (f[i] / s);
  }
  out.rr = rr;
  out.ff = ff;
  out.moves.assign(k, 0);
  for (size_t j = 0; j < k; j++) {
    double *g = w + j * m;
    bool moves = false;
    // Bitwise or, not ||: the loops run vectorised.
    for (size_t i = 0; i < m; i++) moves |= g[i] != 0, bad |= !std::isfinite(g[i]);
    if (sigma)
      for (size_t i = 0; i < m; i++) g[i] = -g[i] / sigma[i];
    else
      for (size_t i = 0; i < m; i++) g[i] = -g[i];
    out.moves[j] = moves;
  }
  out.finite = !bad && std::isfinite(rr) && std::isfinite(ff);
  if (how == Reduce::cost || !out.finite) return;
  Eigen::Index c = static_cast<Eigen::Index>(k + 1);
  if (how == Reduce::cholesky) {
    out.w.noalias() = room.w.transpose() * room.w;
    return;
  }
  Eigen::HouseholderQR<Eigen::MatrixXd> qr(room.w);
  out.w = Eigen::MatrixXd::Zero(c, c);
  Eigen::Index rows = std::min(c, static_cast<Eigen::Index>(m));
  out.w.topRows(rows) = qr.matrixQR().topRows(rows).triangularView<Eigen::Upper>();
}

// The fit's view of all the points at the constants p, reduced as asked.
struct Pass {
  Eigen::MatrixXd w;       // (k+1) x (k+1): [J r]'[J r], or the R factor of [J r]
  double rr = 0, ff = 0;   // sums of the squared residuals and values
  std::vector<char> moves; // column j of J has an entry other than 0
  bool finite = true;      // every residual and derivative is a number
};

Pass pass(const lm_problem &pb, const double *p, Reduce how) {
  static const std::vector<int> none;
  const std::vector<int> &wrt = how == Reduce::cost ? none : pb.vars;
  size_t k = wrt.size();
  set_constants(pb, p);
  bool blocks = batch_take_variables() && k <= 32;
  size_t nblocks = (pb.n + BLOCK_POINTS - 1) / BLOCK_POINTS;
  std::vector<BlockSums> sums(nblocks);
  rooms.resize(static_cast<size_t>(workers_count()));
  auto run = [&](size_t b, Room &room, bool point_by_point) {
    size_t first = b * BLOCK_POINTS, m = std::min(BLOCK_POINTS, pb.n - first);
    sums[b].blocks_failed = !block_values(pb, first, m, wrt, room, point_by_point);
    if (!sums[b].blocks_failed) block_sums(pb, first, m, k, how, room, sums[b]);
  };
  if (blocks) workers_run(nblocks, [&](size_t b, int worker) { run(b, rooms[static_cast<size_t>(worker)], false); });
  for (size_t b = 0; b < nblocks; b++)
    if (!blocks || sums[b].blocks_failed) run(b, rooms[0], true);
  if (pb.xvar != -1 && pb.n > 0) var_set(pb.xvar, pb.x[pb.n - 1]);

  Pass out;
  out.moves.assign(k, 0);
  Eigen::Index c = static_cast<Eigen::Index>(k + 1);
  Eigen::MatrixXd stacked;
  if (how == Reduce::qr) stacked.resize(c * static_cast<Eigen::Index>(nblocks), c);
  else out.w = Eigen::MatrixXd::Zero(c, c);
  for (size_t b = 0; b < nblocks; b++) {
    const BlockSums &s = sums[b];
    out.rr += s.rr;
    out.ff += s.ff;
    out.finite = out.finite && s.finite;
    for (size_t j = 0; j < k; j++) out.moves[j] = out.moves[j] || s.moves[j];
    if (!out.finite || how == Reduce::cost) continue;
    if (how == Reduce::qr) stacked.middleRows(c * static_cast<Eigen::Index>(b), c) = s.w;
    else out.w += s.w;
  }
  if (how == Reduce::qr && out.finite) {
    Eigen::HouseholderQR<Eigen::MatrixXd> qr(stacked);
    out.w = Eigen::MatrixXd::Zero(c, c);
    Eigen::Index rows = std::min(c, stacked.rows());
    out.w.topRows(rows) = qr.matrixQR().topRows(rows).triangularView<Eigen::Upper>();
  }
  return out;
}

// The condition number of J with its columns scaled to unit length, from
// J'J; infinite where a column is 0 or J'J is not positive definite.
double normal_condition(const Eigen::MatrixXd &jtj) {
  Eigen::VectorXd d = jtj.diagonal().cwiseSqrt();
  if (!(d.minCoeff() > 0) || !d.allFinite()) return HUGE_VAL;
  Eigen::MatrixXd scaled = d.cwiseInverse().asDiagonal() * jtj * d.cwiseInverse().asDiagonal();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(scaled, Eigen::EigenvaluesOnly);
  double lo = eig.eigenvalues().minCoeff(), hi = eig.eigenvalues().maxCoeff();
  return lo > 0 ? std::sqrt(hi / lo) : HUGE_VAL;
}

// A fit of more than one block shows Ceres a residual vector of k + 1
// entries: for the residuals r and Jacobian J of the n points, [R; 0] with
// R'R = J'J and [q; e] with R'q = J'r and |q|^2 + e^2 = r'r. Every sum the
// trust-region steps are made of (J'J, J'r, r'r, the column norms of the
// Jacobi scaling) is the same, and the steps with them, while Ceres keeps no
// n x k matrix of its own. R comes from the normal equations by Cholesky
// where J is well conditioned, from a QR factorisation of J by blocks where
// it is not. A fit of one block, where none of that is worth anything, shows
// Ceres the residuals themselves, which its dense QR factorises.
class Residuals : public ceres::CostFunction {
public:
  explicit Residuals(const lm_problem &pb, lm_outcome &out)
      : pb_(pb), out_(out), whole_(pb.n <= BLOCK_POINTS) {
    size_t k = pb.vars.size();
    set_num_residuals(static_cast<int>(whole_ ? pb.n : k + 1));
    mutable_parameter_block_sizes()->push_back(static_cast<int>(k));
  }
  bool Evaluate(double const *const *parameters, double *residuals, double **jacobians) const override {
    double *jac = jacobians ? jacobians[0] : nullptr;
    return whole_ ? as_they_are(parameters[0], residuals, jac) : compressed(parameters[0], residuals, jac);
  }

  mutable std::vector<char> moved_at_start; // column j of the start's Jacobian has an entry other than 0
  mutable bool started = false;             // moved_at_start is known

private:
  // The residuals (y - f) / sigma of every point; the Jacobian row-major, as Ceres wants it.
  bool as_they_are(const double *p, double *residuals, double *jac) const {
    static const std::vector<int> none;
    const std::vector<int> &wrt = jac ? pb_.vars : none;
    size_t k = wrt.size(), n = pb_.n;
    set_constants(pb_, p);
    rooms.resize(std::max<size_t>(rooms.size(), 1));
    Room &room = rooms[0];
    bool blocks = batch_take_variables() && k <= 32;
    if (!blocks || !block_values(pb_, 0, n, wrt, room, false)) block_values(pb_, 0, n, wrt, room, true);
    if (pb_.xvar != -1 && n > 0) var_set(pb_.xvar, pb_.x[n - 1]);
    const double *df = room.w.data();
    std::vector<char> moves(k, 0);
    for (size_t i = 0; i < n; i++) {
      double s = pb_.sigma ? pb_.sigma[i] : 1.0;
      residuals[i] = (pb_.y[i] - room.f[i]) / s;
      if (!std::isfinite(residuals[i])) return false; // outside the domain: the step is refused
      for (size_t j = 0; j < k; j++) {
        moves[j] = moves[j] || df[j * n + i] != 0;
        jac[i * k + j] = -df[j * n + i] / s;
      }
    }
    if (jac) jacobian_made(moves, false);
    return true;
  }

  bool compressed(const double *p, double *residuals, double *jac) const {
    Eigen::Index k = static_cast<Eigen::Index>(pb_.vars.size());
    Eigen::Map<Eigen::VectorXd> res(residuals, k + 1);
    if (!jac) {
      // Only the cost is asked for: any vector of the same length will do.
      Pass cost = pass(pb_, p, Reduce::cost);
      res.setZero();
      res(0) = std::sqrt(cost.rr);
      return cost.finite; // outside the domain: the step is refused
    }
    Pass j = pass(pb_, p, Reduce::cholesky);
    if (!j.finite) return false;
    Eigen::MatrixXd r(k, k);
    Eigen::VectorXd q(k);
    double e = 0;
    Eigen::LLT<Eigen::MatrixXd> chol;
    bool cholesky = normal_condition(j.w.topLeftCorner(k, k)) <= CHOLESKY_CONDITION;
    if (cholesky) cholesky = chol.compute(j.w.topLeftCorner(k, k)).info() == Eigen::Success;
    if (cholesky) {
      r = chol.matrixU();
      q = chol.matrixL().solve(j.w.col(k).head(k));
      e = std::sqrt(std::max(0.0, j.rr - q.squaredNorm()));
    } else {
      Pass t = pass(pb_, p, Reduce::qr);
      if (!t.finite) return false;
      r = t.w.topLeftCorner(k, k);
      q = t.w.col(k).head(k);
      e = std::fabs(t.w(k, k));
    }
    res.head(k) = q;
    res(k) = e;
    Eigen::Map<Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> jm(jac, k + 1, k);
    jm.topRows(k) = r;
    jm.row(k).setZero();
    jacobian_made(j.moves, cholesky);
    return true;
  }

  void jacobian_made(const std::vector<char> &moves, bool cholesky) const {
    if (!started) moved_at_start = moves; // the first Jacobian is the start's
    started = true;
    (cholesky ? out_.cholesky_steps : out_.qr_steps)++;
  }

  const lm_problem &pb_;
  lm_outcome &out_; // counts the Jacobians of each kind
  bool whole_;      // Ceres sees every residual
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

// Standard errors and correlations from the R factor of the weighted
// Jacobian J (n x k) at the constants p, where the weighted values have
// length fnorm; false when J is singular.
bool covariance(const Eigen::MatrixXd &R, double fnorm, const std::vector<double> &p, double variance,
                lm_outcome &out) {
  Eigen::Index k = R.cols();
  // Each column scaled to unit length, so that the rank test sees the
  // directions and not the units of the constants.
  Eigen::VectorXd norm = R.colwise().norm();
  for (Eigen::Index j = 0; j < k; j++) {
    double size = p[static_cast<size_t>(j)] != 0 ? std::fabs(p[static_cast<size_t>(j)]) : 1.0;
    if (!(norm(j) * size > NO_EFFECT * fnorm) || !std::isfinite(norm(j))) {
      out.no_effect = static_cast<int>(j);
      return false;
    }
  }
  Eigen::MatrixXd scaled = R * norm.cwiseInverse().asDiagonal();
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(scaled, Eigen::ComputeFullV);
  const Eigen::VectorXd &sv = svd.singularValues();
  out.condition = sv(0) / sv(k - 1);
  if (!(sv(k - 1) > SINGULAR_RATIO * sv(0))) return false;
  // cov = W W' for W = D^-1 V S^-1, which keeps it symmetric to the last bit.
  Eigen::MatrixXd W = norm.cwiseInverse().asDiagonal() * svd.matrixV() * sv.cwiseInverse().asDiagonal();
  Eigen::MatrixXd cov = variance * (W * W.transpose());
  out.err.resize(static_cast<size_t>(k));
  out.corr.resize(static_cast<size_t>(k * k));
  for (Eigen::Index i = 0; i < k; i++) out.err[static_cast<size_t>(i)] = std::sqrt(cov(i, i));
  for (Eigen::Index i = 0; i < k; i++)
    for (Eigen::Index j = 0; j < k; j++)
      out.corr[static_cast<size_t>(i * k + j)] =
          i == j ? 1.0 : cov(i, j) / (out.err[static_cast<size_t>(i)] * out.err[static_cast<size_t>(j)]);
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
  Residuals residuals(pb, out);
  out.by_blocks = pb.n > BLOCK_POINTS;
  problem.AddResidualBlock(&residuals, nullptr, out.p.data());

  ceres::Solver::Options options;
  options.minimizer_type = ceres::TRUST_REGION;
  options.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
  // The residuals Ceres sees are k + 1 (see Residuals): dense QR on them costs nothing.
  options.linear_solver_type = ceres::DENSE_QR;
  options.jacobi_scaling = true;
  // Ceres' own threads would add up the residual blocks' costs in the order
  // they happen to finish; the passes share the points among threads in
  // fixed blocks instead (workers.h), and Ceres sees one residual block.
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

  // The Jacobian at the constants reached, weighted as the residuals are,
  // by QR whatever its condition: the errors are worth it.
  Pass at = pass(pb, out.p.data(), Reduce::qr);
  out.wssr = at.rr;
  // Without sigmas the errors are scaled by RSS / (n - p): as many points as
  // constants leave nothing to scale by. With them, fewer points than
  // constants still leave J's columns more than its rows: no errors either.
  if (out.dof < 0 || (!pb.sigma && out.dof == 0)) {
    out.end = lm_end::no_freedom;
    return out;
  }
  // With sigmas the residuals are in units of their own errors: no rescaling.
  double variance = pb.sigma ? 1.0 : out.wssr / static_cast<double>(out.dof);
  Eigen::Index kk = static_cast<Eigen::Index>(k);
  bool regular = at.finite && covariance(at.w.topLeftCorner(kk, kk), std::sqrt(at.ff), out.p, variance, out);
  out.end = regular ? lm_end::converged : lm_end::singular;
  out.plateau = out.end == lm_end::singular &&
                (out.no_effect < 0 || !residuals.started ||
                 residuals.moved_at_start[static_cast<size_t>(out.no_effect)]);
  return out;
}
