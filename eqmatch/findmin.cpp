// Powell's direction-set minimiser with its line search; see findmin.h.
#include "eqmatch/findmin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr int BRENT_ITMAX = 100;   // iterations brent may take
constexpr double CGOLD = 0.381966; // golden-section step, as a fraction of the larger part
constexpr double ZEPS = 1e-10;     // absolute tolerance, for a minimum at exactly 0
constexpr double TOL = 2.0e-4;     // fractional tolerance of each line minimisation
constexpr double GOLD = 1.618034;  // growth of successive bracketing intervals
constexpr double GLIMIT = 100.0;   // largest growth a parabolic step may make
constexpr double TINY = 1e-20;     // keeps the parabola's denominator away from 0
constexpr int POWELL_ITMAX = 200;  // sweeps powell may take

struct findmin_state {
  int ncom = 0;               // dimension of the current line minimisation
  double *pcom = nullptr;     // its start point, 1..ncom
  double *xicom = nullptr;    // its direction, 1..ncom
  findmin_func nrfunc = nullptr; // the objective being minimised along the line
  double sqrarg = 0;          // temporary of sqr()
};
findmin_state fm;

double sqr(double a) {
  fm.sqrarg = a;
  return fm.sqrarg == 0.0 ? 0.0 : fm.sqrarg * fm.sqrarg;
}

// Moves the three values one place on: a takes b, b takes c, c takes d.
void shift(double &a, double &b, double &c, double d) {
  a = b;
  b = c;
  c = d;
}

// |a| carrying the sign of b; a b of 0 counts as negative.
double sign(double a, double b) { return b > 0.0 ? std::fabs(a) : -std::fabs(a); }

// Room for indexes 0..nh: the block starts at index 0, so the pointer handed
// out always points into it, whatever the lower bound.
size_t block_count(int nh) { return nh < 0 ? 1 : static_cast<size_t>(nh) + 1; }

} // namespace

[[noreturn]] void nrerror(const char *text) {
  std::fprintf(stderr, "Numerical Recipes run-time error...\n");
  std::fprintf(stderr, "%s\n", text);
  std::fprintf(stderr, "...now exiting to system...\n");
  std::exit(1);
}

double *vector(int /*nl*/, int nh) {
  auto *v = static_cast<double *>(std::malloc(block_count(nh) * sizeof(double)));
  if (!v) nrerror("allocation failure in vector()");
  return v;
}

void free_vector(double *v, int /*nl*/, int /*nh*/) { std::free(v); }

double **matrix(int /*nrl*/, int nrh, int /*ncl*/, int nch) {
  auto **m = static_cast<double **>(std::calloc(block_count(nrh), sizeof(double *)));
  if (!m) nrerror("allocation failure 1 in matrix()");
  for (size_t i = 0; i < block_count(nrh); i++) {
    m[i] = static_cast<double *>(std::malloc(block_count(nch) * sizeof(double)));
    if (!m[i]) nrerror("allocation failure 2 in matrix()");
  }
  return m;
}

void free_matrix(double **m, int /*nrl*/, int nrh, int /*ncl*/, int /*nch*/) {
  if (!m) return;
  for (size_t i = 0; i < block_count(nrh); i++) std::free(m[i]);
  std::free(m);
}

void powell(double *p, double **xi, int n, double ftol, int &iter, double &fret, findmin_func func) {
  double *pt = vector(1, n);
  double *ptt = vector(1, n);
  double *xit = vector(1, n);
  fret = func(p);
  for (int j = 1; j <= n; j++) pt[j] = p[j];
  for (iter = 1;; iter++) {
    double fp = fret;
    int ibig = 0;
    double del = 0.0;
    for (int i = 1; i <= n; i++) {
      for (int j = 1; j <= n; j++) xit[j] = xi[j][i];
      double fptt = fret;
      linmin(p, xit, n, fret, func);
      if (std::fabs(fptt - fret) > del) {
        del = std::fabs(fptt - fret);
        ibig = i;
      }
    }
    if (2.0 * std::fabs(fp - fret) <= ftol * (std::fabs(fp) + std::fabs(fret))) {
      free_vector(xit, 1, n);
      free_vector(ptt, 1, n);
      free_vector(pt, 1, n);
      return;
    }
    if (iter == POWELL_ITMAX) nrerror("Too many iterations in routine POWELL");
    // Step on through the point reached, as far again: the average direction
    // of this sweep, worth keeping when the valley runs that way.
    for (int j = 1; j <= n; j++) {
      ptt[j] = 2.0 * p[j] - pt[j];
      xit[j] = p[j] - pt[j];
      pt[j] = p[j];
    }
    double fptt = func(ptt);
    if (fptt < fp) {
      double t = 2.0 * (fp - 2.0 * fret + fptt) * sqr(fp - fret - del) - del * sqr(fp - fptt);
      if (t < 0.0) {
        linmin(p, xit, n, fret, func);
        // t < 0 needs del > 0, so some direction gave the biggest decrease;
        // the new direction takes its place.
        if (ibig > 0)
          for (int j = 1; j <= n; j++) xi[j][ibig] = xit[j];
      }
    }
  }
}

void linmin(double *p, double *xi, int n, double &fret, findmin_func func) {
  fm.ncom = n;
  fm.pcom = vector(1, n);
  fm.xicom = vector(1, n);
  fm.nrfunc = func;
  for (int j = 1; j <= n; j++) {
    fm.pcom[j] = p[j];
    fm.xicom[j] = xi[j];
  }
  double ax = 0.0, xx = 1.0, bx = 2.0;
  double fa, fx, fb;
  mnbrak(ax, xx, bx, fa, fx, fb, f1dim);
  double xmin = 0.0;
  fret = brent(ax, xx, bx, f1dim, TOL, xmin);
  for (int j = 1; j <= n; j++) {
    xi[j] *= xmin;
    p[j] += xi[j];
  }
  free_vector(fm.xicom, 1, n);
  free_vector(fm.pcom, 1, n);
  fm.xicom = fm.pcom = nullptr;
}

double f1dim(double x) {
  double *xt = vector(1, fm.ncom);
  for (int j = 1; j <= fm.ncom; j++) xt[j] = fm.pcom[j] + x * fm.xicom[j];
  double f = fm.nrfunc(xt);
  free_vector(xt, 1, fm.ncom);
  return f;
}

void mnbrak(double &ax, double &bx, double &cx, double &fa, double &fb, double &fc, findmin_func1 func) {
  fa = func(ax);
  fb = func(bx);
  if (fb > fa) { // search downhill from ax to bx
    std::swap(ax, bx);
    std::swap(fa, fb);
  }
  cx = bx + GOLD * (bx - ax);
  fc = func(cx);
  while (fb > fc) {
    double r = (bx - ax) * (fb - fc);
    double q = (bx - cx) * (fb - fa);
    double u = bx - ((bx - cx) * q - (bx - ax) * r) / (2.0 * sign(std::fmax(std::fabs(q - r), TINY), q - r));
    double ulim = bx + GLIMIT * (cx - bx);
    double fu;
    if ((bx - u) * (u - cx) > 0.0) { // parabolic minimum between bx and cx
      fu = func(u);
      if (fu < fc) {
        ax = bx;
        bx = u;
        fa = fb;
        fb = fu;
        return;
      }
      if (fu > fb) {
        cx = u;
        fc = fu;
        return;
      }
      u = cx + GOLD * (cx - bx);
      fu = func(u);
    } else if ((cx - u) * (u - ulim) > 0.0) { // beyond cx, within the limit
      fu = func(u);
      if (fu < fc) {
        bx = cx;
        cx = u;
        u = cx + GOLD * (cx - bx);
        fb = fc;
        fc = fu;
        fu = func(u);
      }
    } else if ((u - ulim) * (ulim - cx) >= 0.0) { // too far: stop at the limit
      u = ulim;
      fu = func(u);
    } else {
      u = cx + GOLD * (cx - bx);
      fu = func(u);
    }
    shift(ax, bx, cx, u);
    shift(fa, fb, fc, fu);
  }
}

double brent(double ax, double bx, double cx, findmin_func1 f, double tol, double &xmin) {
  double a = std::fmin(ax, cx), b = std::fmax(ax, cx);
  double x = bx, w = bx, v = bx;
  double fx = f(x), fw = fx, fv = fx;
  double d = 0.0, e = 0.0; // the last step and the one before it
  for (int iter = 1; iter <= BRENT_ITMAX; iter++) {
    double xm = 0.5 * (a + b);
    double tol1 = tol * std::fabs(x) + ZEPS;
    double tol2 = 2.0 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x;
      return fx;
    }
    bool golden = true;
    if (std::fabs(e) > tol1) {
      double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      double etemp = e;
      e = d;
      // The parabola is trusted only when it moves less than half the step
      // before last and lands inside the bracket.
      if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
        golden = false;
        d = p / q;
        double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = sign(tol1, xm - x);
      }
    }
    if (golden) {
      e = x >= xm ? a - x : b - x;
      d = CGOLD * e;
    }
    double u = std::fabs(d) >= tol1 ? x + d : x + sign(tol1, d);
    double fu = f(u);
    if (fu <= fx) {
      if (u >= x) a = x;
      else b = x;
      shift(v, w, x, u);
      shift(fv, fw, fx, fu);
    } else {
      if (u < x) a = u;
      else b = u;
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  nrerror("Too many iterations in BRENT");
}
