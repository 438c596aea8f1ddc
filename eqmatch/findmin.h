// The direction-set minimiser behind eqmatch: Powell's method, a sequence of
// one-dimensional minimisations along a set of directions that is renewed as
// the search learns which way the valley runs. Each line minimisation brackets
// the minimum (golden-section growth with parabolic extrapolation) and then
// closes in on it with Brent's method (parabolic steps, golden-section steps
// when the parabola cannot be trusted). Everything is in 64-bit doubles.
//
// Vectors and matrices are addressed from index 1, the way the fitter numbers
// its constants. Every failure (too many iterations, no memory) ends the
// program with a three-line report on standard error and exit status 1.
#pragma once

using findmin_func = double (*)(double *p);  // objective of a point p[1..n]
using findmin_func1 = double (*)(double x);  // objective along a line

// Minimises func from p[1..n] with the directions in the columns of
// xi[1..n][1..n], until one sweep lowers the value by less than the fraction
// ftol. On return p is the best point, xi the directions in use, iter the
// number of sweeps and fret = func(p).
void powell(double *p, double **xi, int n, double ftol, int &iter, double &fret, findmin_func func);

// Minimises func from p along xi; xi becomes the step actually taken, p the
// point reached and fret the value there.
void linmin(double *p, double *xi, int n, double &fret, findmin_func func);

// The objective of the current line minimisation at the point start + x * direction.
double f1dim(double x);

// From the abscissas ax, bx finds ax, bx, cx with f(bx) below f(ax) and not
// above f(cx), so that a minimum lies between ax and cx; fa, fb, fc are the values.
void mnbrak(double &ax, double &bx, double &cx, double &fa, double &fb, double &fc, findmin_func1 func);

// Finds the minimum of f inside the bracket ax, bx, cx (as left by mnbrak) to
// the fractional precision tol; returns the value and the abscissa in xmin.
double brent(double ax, double bx, double cx, findmin_func1 f, double tol, double &xmin);

// Reports a failure of the minimiser on standard error and ends with status 1.
[[noreturn]] void nrerror(const char *text);

// A vector of doubles valid from index nl to nh (nl >= 0). free_vector releases it.
double *vector(int nl, int nh);
void free_vector(double *v, int nl, int nh);

// A matrix of doubles valid for rows nrl..nrh and columns ncl..nch (both
// lower bounds >= 0). free_matrix releases it.
double **matrix(int nrl, int nrh, int ncl, int nch);
void free_matrix(double **m, int nrl, int nrh, int ncl, int nch);
