// The curve fitter: a console dialogue that reads x, y points from a text
// file, compiles an equation y = f(x) whose free constants are the letters
// a .. w, finds the constants that minimise the mean squared residual with
// the direction-set minimiser (findmin.h), or with --method=lm by
// Levenberg-Marquardt with standard errors (lm.h), prints them and writes a
// ZAT script that plots the points as dots and the fitted curve as a line for
// kzat.
//
// Answers are read one line each from standard input; end of input at a
// question ends the program with exit status 2. A data file that cannot be
// read or holds no point, an equation that does not compile and a script that
// cannot be written end it with a message and exit status 1.
#pragma once
#include "eqmatch/lm.h"

#include <string>
#include <vector>

// The accepted points of the data file and the range of their x.
struct eqmatch_points {
  std::vector<double> x;  // pntx: x of each point
  std::vector<double> y;  // pnty: y of each point
  std::vector<double> sigma; // standard deviation of each y (--sigma), else empty
  double xmin = 1e11;     // smallest x accepted
  double xmax = -1e11;    // largest x accepted
};

// The command line's choices.
enum class eqmatch_method { powell, lm };
struct eqmatch_options {
  eqmatch_method method = eqmatch_method::powell; // --method: the minimiser
  int digits = 6;                                 // --digits: significant digits of the constants
  int sigma_col = 0;                              // --sigma: column of the y standard deviations, 0 none
  int iterations = lm_iteration_max;              // --iterations: the limit of --method=lm
  int threads = 0;                                // --threads: of --method=lm, 0 the machine's (at most 8)
};

// Reads the options argv[1 .. argc-1] into the program's choices. Returns -1
// to go on with the dialogue, else the exit status to end with: 0 after
// --help or --version, 2 after a usage error (reported on standard error).
int eqmatch_parse_options(int argc, char **argv);
const eqmatch_options &eqmatch_options_in_force();

// Runs the whole dialogue; returns the program's exit status.
int eqmatch_main();
// Back to the state a new process starts in, options too (the fuzz target
// runs many inputs in one process).
void eqmatch_reset();

// The default script name for a data file: its name cut at the first "." of
// the last path component, with ".zat" appended.
std::string eqmatch_script_name(const std::string &datafile);

// Reads the points of file name, x from field xcol and y from field ycol
// (numbered from 1), replacing those held; a file that cannot be opened ends
// the program (status 1). Words that are no number are reported and skipped.
// With --sigma each point also takes its sigma from that column; a point
// whose sigma is missing, 0 or negative ends the program (status 1) with a
// message naming the line.
void load_data(const std::string &name, int xcol, int ycol);
const eqmatch_points &eqmatch_data();

// Makes room for point n (0-based) and a margin in both point arrays.
void pnt_alloc(size_t n);

// Compiles equation; fills the letter table and the number of constants.
// Returns false, after the compiler's messages, when it did not compile.
bool v_polish(const std::string &equation);
int eqmatch_nconst(); // naz: constants fitted, a .. 'a' + naz - 1

// Minimises the mean squared residual from the constants pms[1..naz] to the
// fractional tolerance tol; leaves the best constants in pms and returns
// the residual there, with the number of sweeps in iter.
double eqmatch_fit(std::vector<double> &pms, double tol, int &iter);

// Asks the starting values, fits, prints the result and writes the script,
// all from the answers of the dialogue.
void dofit();

// The objective: the mean squared residual with the constants p[1..naz].
// Every 20th call prints a progress line with the minimiser's base point.
double myfunc(double *p);

// The value of the compiled equation for the variables as they stand.
double v_eval();

// Rewrites text with every constant letter a .. w replaced by values[letter
// position + 1] with the significant digits of --digits ("%g" by default);
// other words are kept, blanks dropped.
void build_equation(std::string &text, const std::vector<double> &values);

// Removes every space (tabs stay) / turns every character to lower case.
void stripspace(std::string &text);
void stringlower(std::string &text);

// The library's fatal path here: prints "Abort {message} " and ends with status 1.
[[noreturn]] void zat_abort(const char *message);
