// The curve fitter's dialogue, data reading, objective and script writer; see eqmatch.h.
#include "eqmatch/eqmatch.h"

#include "eqmatch/batch.h"
#include "eqmatch/findmin.h"
#include "eqmatch/lm.h"
#include "eqmatch/workers.h"
#include "lib/expr/eval.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/token.h"
#include "lib/expr/var.h"
#include "lib/platform/decimal.h"
#include "lib/platform/console.h"
#include "lib/platform/files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>

namespace {

constexpr int NLETTER = 26;             // letters A .. Z
constexpr int LAST_CONST = 'W' - 'A';   // the constants are A .. W
constexpr int LETTER_X = 'X' - 'A';     // the independent variable
constexpr size_t FIRST_ROOM = 30;       // points room is made for before reading
constexpr int PROGRESS_EVERY = 20;      // objective calls between progress lines
constexpr double DEFAULT_TOL = 1e-4;    // precision when none is given

struct eqmatch_state {
  std::string inputfile;       // data file name, without the column suffix
  int col1 = 1;                // x column (1-based)
  int col2 = 2;                // y column (1-based)
  eqmatch_points pts;          // the accepted points and their x range
  size_t xyz_alloc = 0;        // room in both point arrays, in points
  std::string equation;        // the equation as typed, later the fitted one
  std::string outfile;         // name of the script to write
  double anstol = DEFAULT_TOL; // fractional tolerance handed to the minimiser
  std::vector<int32_t> cpcode; // the compiled equation
  int v_idx[NLETTER];          // variable of each letter, -1 when the equation has none
  int naz = 1;                 // constants fitted: a .. 'a' + naz - 1
  std::vector<double> pms;     // the constants, from element 1
  long count = 0;              // objective evaluations so far
  eqmatch_options opt;         // the command line's choices
};
eqmatch_state eq;

constexpr const char *VERSION_TEXT = "EQMATCH V3.2d";
constexpr int DIGITS_MAX = 17; // enough for every double to read back the same
constexpr int THREADS_MAX = 256;
// Threads of a fit unless told: past some 8 the passes wait on memory, not
// on arithmetic, and the machine may have other work.
constexpr unsigned THREADS_DEFAULT_MAX = 8;
constexpr const char *HELP_TEXT =
    "Usage: eqmatch [options]\n"
    "Fits an equation y = f(x) with constants a .. w to x,y points of a data file\n"
    "and writes a ZAT script that plots both; the answers come from standard input.\n"
    "\n"
    "  --method=powell         Powell's direction-set method (the default)\n"
    "  --method=lm             Levenberg-Marquardt on exact derivatives, with the\n"
    "                          standard error of every constant\n"
    "  --digits=N              print the constants with N significant digits (6)\n"
    "  --sigma=COL             column COL of the data file holds the standard\n"
    "                          deviation of each y: residuals are weighted by 1/sigma\n"
    "  --iterations=N          at most N iterations of --method=lm (1000)\n"
    "  --threads=N             share the points of --method=lm among N threads\n"
    "                          (the machine's cores, at most 8); the result is the\n"
    "                          same to the last digit whatever N\n"
    "  --help                  show this text\n"
    "  --version               show the version\n";

int usage_error(const char *fmt, const std::string &what) {
  std::fprintf(stderr, "eqmatch: ");
  std::fprintf(stderr, fmt, what.c_str());
  std::fprintf(stderr, "\nTry 'eqmatch --help' for more information.\n");
  return 2;
}

// A whole decimal number from lo to hi, else -1.
int whole_number(const std::string &text, int lo, int hi) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  int v = std::atoi(text.c_str());
  return v >= lo && v <= hi ? v : -1;
}

// A constant (or the residual printed with them) with the digits asked for.
std::string constant_text(double v) {
  char num[64];
  std::snprintf(num, sizeof num, "%.*g", eq.opt.digits, v);
  return num;
}

// One answer line; the end of input ends the program rather than leaving a
// question unanswered for ever.
std::string answer() {
  std::string line;
  if (!con_read_line(line)) {
    std::printf("\nNo answer (end of input)\n");
    std::exit(2);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back(); // DOS text mode dropped it
  return line;
}

void no_room(size_t bytes) { std::printf("Unable to allocate storage for data %zu\n", bytes); }

bool is_number_start(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

// head: lines written before the script itself (the comments of a fit with errors).
void write_script(double fret, const std::vector<std::string> &head = {}) {
  FILE *f = std::fopen(eq.outfile.c_str(), "w");
  if (!f) {
    std::printf("Unable to open output file %s \n", eq.outfile.c_str());
    std::exit(1);
  }
  const eqmatch_points &p = eq.pts;
  const char *e = eq.equation.c_str();
  for (const std::string &line : head) std::fprintf(f, "! %s\n", line.c_str());
  std::fprintf(f, "size 24 18\n");
  std::fprintf(f, "begin graph\n");
  std::fprintf(f, "\tsize 24 18\n");
  std::fprintf(f, "\ttitle \"y = %s, fit = %g\" hei .4\n", e, fret);
  std::fprintf(f, "\tdata %s d1=c%d,c%d \n", eq.inputfile.c_str(), eq.col1, eq.col2);
  std::fprintf(f, "\td1 marker dot \n");
  std::fprintf(f, "\tlet d2 = %s from %g to %g step %g \n", e, p.xmin, p.xmax, (p.xmax - p.xmin) / 100.0);
  std::fprintf(f, "\td2 line \n");
  std::fprintf(f, "end graph\n");
  bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) {
    std::printf("Unable to write output file %s \n", eq.outfile.c_str());
    std::exit(1);
  }
}

} // namespace

[[noreturn]] void zat_abort(const char *message) {
  std::printf("Abort {%s} \n", message);
  std::exit(1);
}

std::string eqmatch_script_name(const std::string &datafile) {
  // A "." in a folder name such as "../" starts no extension.
  size_t slash = datafile.rfind('/');
  size_t dot = datafile.find('.', slash == std::string::npos ? 0 : slash + 1);
  return datafile.substr(0, dot) + ".zat";
}

const eqmatch_points &eqmatch_data() { return eq.pts; }

int eqmatch_nconst() { return eq.naz; }

void stripspace(std::string &text) { std::erase(text, ' '); }

void stringlower(std::string &text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void pnt_alloc(size_t n) {
  if (n + 10 < eq.xyz_alloc) return;
  // The arrays hold any number of points that fits in memory.
  size_t room = 2 * n > FIRST_ROOM ? 2 * n : FIRST_ROOM;
  bool failed = false;
  for (std::vector<double> *v : {&eq.pts.x, &eq.pts.y}) {
    try {
      v->reserve(room);
    } catch (const std::exception &) { // no memory, or more than a vector can hold
      no_room(room * sizeof(double));
      failed = true;
    }
  }
  if (failed) std::exit(1);
  eq.xyz_alloc = room;
}

namespace {

// What parts the fields of a data line; DOS text mode dropped the \r. A "!"
// starts a comment and a NUL ends the line as it ends a C text.
enum CharKind : uint8_t { other, part, end_of_line };
constexpr std::array<CharKind, 256> CHAR_KINDS = [] {
  std::array<CharKind, 256> t{};
  for (unsigned char c : {' ', '\t', '\n', '\r', ','}) t[c] = part;
  t[static_cast<unsigned char>('!')] = t[0] = end_of_line;
  return t;
}();
inline CharKind char_kind(char c) { return CHAR_KINDS[static_cast<unsigned char>(c)]; }

// w as a plain decimal read exactly (decimal_exact), whole.
inline bool exact_decimal(std::string_view w, double &v) {
  const char *end = w.data() + w.size();
  return decimal_exact(w.data(), end, v) == end;
}

// A word as atof reads it, with what it says of words that are no number.
// Plain decimals, nearly every word of a big file, take exact_decimal or
// from_chars: the same correctly rounded value without a pass through the C
// library's locale.
bool field_value(std::string_view w, double &v) {
  if (exact_decimal(w, v)) return true;
  size_t lead = !w.empty() && w[0] == '-' ? 1 : 0;
  if (lead < w.size() && (std::isdigit(static_cast<unsigned char>(w[lead])) || w[lead] == '.')) {
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec == std::errc() && end == w.data() + w.size()) return true;
  }
  std::string word(w);
  v = std::atof(word.c_str());
  if (!is_number_start(word[0])) {
    std::printf("Not a number {%s} \n", word.c_str());
    return false;
  }
  // 1.2.3 is read as 1.2, as ever, but said.
  if (token_lookalike(word)) std::printf("Not a number {%s}, read as %g \n", word.c_str(), v);
  return true;
}

} // namespace

void load_data(const std::string &name, int xcol, int ycol) {
  eq.pts = eqmatch_points{};
  eq.xyz_alloc = 0;
  pnt_alloc(FIRST_ROOM);
  FILE *f = std::fopen(name.c_str(), "r");
  if (!f) {
    std::printf("Unable to open data file %s \n", name.c_str());
    std::exit(1);
  }
  InputLines lines(f); // read whole, however long
  std::string_view line;
  long lineno = 0;
  int scol = eq.opt.sigma_col;
  while (lines.next(line)) {
    lineno++;
    if (lineno == 1) skip_utf8_mark(line);
    double x = 0, y = 0, sigma = 0;
    bool gotx = false, goty = false, gots = false;
    int field = 0;
    for (size_t k = 0, n = line.size();;) {
      while (k < n && char_kind(line[k]) == part) k++;
      if (k == n || char_kind(line[k]) == end_of_line) break;
      size_t e = k;
      while (e < n && char_kind(line[e]) == other) e++;
      std::string_view w = line.substr(k, e - k);
      k = e;
      field++;
      double v = 0;
      if (!field_value(w, v)) continue;
      if (field == xcol) x = v, gotx = true;
      if (field == ycol) y = v, goty = true;
      if (field == scol) sigma = v, gots = true;
    }
    if (gotx && goty) {
      if (scol) {
        // A point without a usable sigma cannot be weighted: stop rather than fit it wrongly.
        if (!gots) {
          std::fprintf(stderr, "eqmatch: missing sigma (column %d) on line %ld of %s\n", scol, lineno, name.c_str());
          std::exit(1);
        }
        if (!(sigma > 0) || !std::isfinite(sigma)) {
          std::fprintf(stderr, "eqmatch: sigma %g (column %d) on line %ld of %s is not above 0\n", sigma, scol,
                       lineno, name.c_str());
          std::exit(1);
        }
        eq.pts.sigma.push_back(sigma);
      }
      pnt_alloc(eq.pts.x.size());
      eq.pts.x.push_back(x);
      eq.pts.y.push_back(y);
      if (x > eq.pts.xmax) eq.pts.xmax = x;
      if (x < eq.pts.xmin) eq.pts.xmin = x;
    }
  }
  std::fclose(f);
}

bool v_polish(const std::string &equation) {
  for (int &i : eq.v_idx) i = -1;
  int rtype = 1, plen = 0;
  polish(equation.c_str(), eq.cpcode, plen, rtype);
  // An empty equation compiles to a header without a body: nothing to fit.
  if (rtype == 0 || plen <= 2) {
    batch_compile({}, -1); // no earlier equation stays prepared
    return false;
  }
  var_find_az(eq.v_idx);
  eq.naz = 1;
  for (int p = 0; p <= LAST_CONST; p++)
    if (eq.v_idx[p] != -1) eq.naz = p + 1;
  batch_compile(eq.cpcode, eq.v_idx[LETTER_X]);
  return true;
}

double v_eval() { return eval_number(eq.cpcode); }

double myfunc(double *p) {
  for (int j = 0; j < eq.naz; j++)
    if (eq.v_idx[j] != -1) var_set(eq.v_idx[j], p[j + 1]);
  // An equation without x is a constant; there is then no x to set.
  int vx = eq.v_idx[LETTER_X];
  const eqmatch_points &pt = eq.pts;
  double sum = 0;
  // The block-wise run gives the same sum faster; what it cannot do the
  // evaluator does, point by point.
  const double *sigma = pt.sigma.empty() ? nullptr : pt.sigma.data();
  if (!batch_sum(pt.x.data(), pt.y.data(), pt.x.size(), sum, sigma)) {
    sum = 0;
    for (size_t i = 0; i < pt.x.size(); i++) {
      if (vx != -1) var_set(vx, pt.x[i]);
      if (sigma) sum += std::pow((pt.y[i] - v_eval()) / sigma[i], 2.0);
      else sum += std::pow(pt.y[i] - v_eval(), 2.0);
    }
  }
  double f = sum / static_cast<double>(pt.x.size());
  if (eq.count % PROGRESS_EVERY == 0) {
    std::printf("%ld evaluations, ", eq.count);
    for (int j = 1; j <= eq.naz; j++) std::printf("%g ", eq.pms[j]);
    std::printf(", fit = %g \n", f);
  }
  eq.count++;
  return f;
}

double eqmatch_fit(std::vector<double> &pms, double tol, int &iter) {
  int n = eq.naz;
  pms.resize(n + 1);
  eq.pms = pms;
  double **xi = matrix(1, n, 1, n);
  for (int i = 1; i <= n; i++)
    for (int j = 1; j <= n; j++) xi[i][j] = i == j ? 1.0 : 0.0;
  double fret = 0;
  eq.count = 0;
  powell(eq.pms.data(), xi, n, tol, iter, fret, myfunc);
  free_matrix(xi, 1, n, 1, n);
  pms = eq.pms;
  return fret;
}

namespace {

// The letters fitted by --method=lm (positions 1 .. naz), in the solver's order.
std::vector<int> lm_letters;

void lm_report(int iteration, const std::vector<double> &p, double msr) {
  std::vector<double> shown = eq.pms;
  for (size_t i = 0; i < lm_letters.size(); i++) shown[static_cast<size_t>(lm_letters[i])] = p[i];
  std::printf("%d iterations, ", iteration);
  for (int j = 1; j <= eq.naz; j++) std::printf("%g ", shown[static_cast<size_t>(j)]);
  std::printf(", fit = %g \n", msr);
}

[[noreturn]] void lm_stop(const std::string &why) {
  std::fprintf(stderr, "eqmatch: %s\n", why.c_str());
  std::exit(1);
}

// How the fit's steps were solved, for the script's comments: the normal
// equations suit a tall, thin Jacobian; QR was used where that was too
// ill-conditioned for them, and for every fit of a few thousand points.
std::string solver_line(const lm_outcome &r) {
  std::string line = "solver: ";
  if (r.cholesky_steps > 0) {
    line += "normal equations by Cholesky (" + std::to_string(r.cholesky_steps) + " Jacobians)";
    if (r.qr_steps > 0) line += ", QR where ill-conditioned (" + std::to_string(r.qr_steps) + ")";
  } else {
    line += "QR (" + std::to_string(r.qr_steps) + " Jacobians)";
    if (r.by_blocks) line += ", too ill-conditioned for the normal equations";
  }
  char condition[64];
  std::snprintf(condition, sizeof condition, ", condition number %.3g", r.condition);
  return line + condition;
}

// The Levenberg-Marquardt fit: the result, each constant's standard error,
// their correlations and the degrees of freedom; a fit that ends any other
// way than converged is reported on standard error with exit status 1.
void dofit_lm(std::vector<double> &pms) {
  const eqmatch_points &pt = eq.pts;
  lm_problem pb;
  pb.pcode = &eq.cpcode;
  pb.xvar = eq.v_idx[LETTER_X];
  pb.x = pt.x.data();
  pb.y = pt.y.data();
  pb.sigma = pt.sigma.empty() ? nullptr : pt.sigma.data();
  pb.n = pt.x.size();
  std::vector<double> start;
  lm_letters.clear();
  // A letter the equation does not use has no effect: it keeps its start value.
  for (int j = 1; j <= eq.naz; j++)
    if (eq.v_idx[j - 1] != -1) {
      pb.vars.push_back(eq.v_idx[j - 1]);
      start.push_back(pms[static_cast<size_t>(j)]);
      lm_letters.push_back(j);
    }
  if (pb.vars.empty()) lm_stop("the equation has no constant a .. w to fit");
  eq.pms = pms;
  pb.iteration_max = eq.opt.iterations;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  workers_set(eq.opt.threads ? eq.opt.threads : static_cast<int>(std::min(cores, THREADS_DEFAULT_MAX)));
  lm_outcome r = lm_fit(pb, start, eq.anstol, lm_report);
  if (r.plateau) {
    // Long first steps can end on a plateau where some constant does nothing
    // (an exponential run flat); short ones may find the way down instead.
    std::printf("No minimum there; starting again with short steps\n");
    r = lm_fit(pb, start, eq.anstol, lm_report, true);
  }
  switch (r.end) {
  case lm_end::converged: break;
  case lm_end::iteration_limit:
    lm_stop("the fit did not converge: iteration limit of " + std::to_string(eq.opt.iterations) + " reached");
  case lm_end::failed: lm_stop("the fit failed: " + r.why);
  case lm_end::singular:
    if (r.no_effect >= 0)
      lm_stop(std::string("the fit did not converge: the Jacobian is singular at the minimum, constant ") +
              static_cast<char>('a' + lm_letters[static_cast<size_t>(r.no_effect)] - 1) + " has no effect on the data");
    lm_stop("the fit did not converge: the Jacobian is singular at the minimum, the constants depend on each other");
  case lm_end::no_freedom:
    lm_stop("no degrees of freedom left for the standard errors: " + std::to_string(pb.n) +
            (pb.n == lm_letters.size() ? std::string(" points for as many constants")
                                       : " points for " + std::to_string(lm_letters.size()) + " constants"));
  case lm_end::no_derivative:
    lm_stop("--method=lm needs an equation of numbers, x, constants, operators and numeric functions");
  }
  for (size_t i = 0; i < lm_letters.size(); i++) pms[static_cast<size_t>(lm_letters[i])] = r.p[i];
  double fret = r.wssr / static_cast<double>(pb.n);
  for (int j = 1; j <= eq.naz; j++) std::printf("%c = %s ", 'a' + j - 1, constant_text(pms[static_cast<size_t>(j)]).c_str());
  std::printf("\n");
  build_equation(eq.equation, pms);
  stringlower(eq.equation);
  std::printf("%d Iterations, sum of squares devided by n = %s\n", r.iterations, constant_text(fret).c_str());
  std::printf("y = %s\n", eq.equation.c_str());
  std::vector<std::string> head;
  size_t fitted = 0;
  for (int j = 1; j <= eq.naz; j++) {
    std::string line = std::string(1, static_cast<char>('a' + j - 1)) + " = " + constant_text(pms[static_cast<size_t>(j)]);
    if (fitted < lm_letters.size() && lm_letters[fitted] == j) line += " +/- " + constant_text(r.err[fitted++]);
    else line += " not fitted";
    std::printf("%s\n", line.c_str());
    head.push_back(line);
  }
  std::printf("correlation matrix\n ");
  for (int j : lm_letters) std::printf("%8c", 'a' + j - 1);
  std::printf("\n");
  size_t k = lm_letters.size();
  for (size_t i = 0; i < k; i++) {
    std::printf("%c", 'a' + lm_letters[i] - 1);
    for (size_t j = 0; j <= i; j++) std::printf(" %7.4f", r.corr[i * k + j]);
    std::printf("\n");
  }
  std::printf("degrees of freedom = %ld\n", r.dof);
  char msr[64];
  std::snprintf(msr, sizeof msr, "sum of squares devided by n = %s", constant_text(fret).c_str());
  head.push_back(msr);
  head.push_back(solver_line(r));
  write_script(fret, head);
}

} // namespace

void dofit() {
  std::vector<double> pms(eq.naz + 1, 0.0);
  for (int j = 1; j <= eq.naz; j++) {
    std::printf("Initial value for constant %c [1.0] ? ", 'a' + j - 1);
    std::string a = answer();
    pms[j] = a.empty() ? 1.0 : std::atof(a.c_str());
    if (token_lookalike(a)) std::printf("Not a number {%s}, read as %g \n", a.c_str(), pms[j]);
  }
  if (eq.opt.method == eqmatch_method::lm) {
    dofit_lm(pms);
    return;
  }
  int iter = 0;
  double fret = eqmatch_fit(pms, eq.anstol, iter);
  for (int j = 1; j <= eq.naz; j++) std::printf("%c = %s ", 'a' + j - 1, constant_text(pms[j]).c_str());
  std::printf("\n");
  build_equation(eq.equation, pms);
  stringlower(eq.equation);
  std::printf("%d Iterations, sum of squares devided by n = %s\n", iter, constant_text(fret).c_str());
  std::printf("y = %s\n", eq.equation.c_str());
  write_script(fret);
}

void build_equation(std::string &text, const std::vector<double> &values) {
  token_norm();
  std::vector<std::string> tok = token_words(text);
  std::string out;
  for (size_t i = 1; i < tok.size(); i++) {
    const std::string &t = tok[i];
    if (t.size() == 1 && t[0] >= 'A' && t[0] - 'A' <= LAST_CONST &&
        static_cast<size_t>(t[0] - 'A' + 1) < values.size()) {
      out += constant_text(values[t[0] - 'A' + 1]);
    } else if (!t.empty() && t[0] != ' ') {
      out += t;
    }
  }
  text = out;
}

int eqmatch_parse_options(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    size_t eqpos = a.find('=');
    std::string name = a.substr(0, eqpos), value = eqpos == std::string::npos ? "" : a.substr(eqpos + 1);
    bool has_value = eqpos != std::string::npos;
    if (a == "--help") {
      std::printf("%s", HELP_TEXT);
      return 0;
    } else if (a == "--version") {
      std::printf("%s\n", VERSION_TEXT);
      return 0;
    } else if (name == "--method" && has_value) {
      if (value == "powell") eq.opt.method = eqmatch_method::powell;
      else if (value == "lm") eq.opt.method = eqmatch_method::lm;
      else return usage_error("unknown method '%s' (powell or lm)", value);
    } else if (name == "--digits" && has_value) {
      int d = whole_number(value, 1, DIGITS_MAX);
      if (d < 0) return usage_error("--digits wants a whole number from 1 to 17, not '%s'", value);
      eq.opt.digits = d;
    } else if (name == "--sigma" && has_value) {
      int c = whole_number(value, 1, 1000000);
      if (c < 0) return usage_error("--sigma wants a column number from 1, not '%s'", value);
      eq.opt.sigma_col = c;
    } else if (name == "--iterations" && has_value) {
      int n = whole_number(value, 1, 1000000);
      if (n < 0) return usage_error("--iterations wants a whole number from 1 to 1000000, not '%s'", value);
      eq.opt.iterations = n;
    } else if (name == "--threads" && has_value) {
      int n = whole_number(value, 1, THREADS_MAX);
      if (n < 0) return usage_error("--threads wants a whole number from 1 to 256, not '%s'", value);
      eq.opt.threads = n;
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option '%s'", a);
    } else {
      return usage_error("unexpected argument '%s' (the answers come from standard input)", a);
    }
  }
  return -1;
}

const eqmatch_options &eqmatch_options_in_force() { return eq.opt; }

void eqmatch_reset() { eq = eqmatch_state{}; }

int eqmatch_main() {
  std::printf("Input data file (x and y columns optional) [test.dat,1,2] ? ");
  std::string file = answer();
  if (file.empty()) file = "test.dat,1,2";
  int xcol = 1, ycol = 2;
  size_t comma = file.find(',');
  if (comma != std::string::npos) {
    xcol = std::atoi(file.c_str() + comma + 1);
    size_t second = file.find(',', comma + 1);
    ycol = second == std::string::npos ? 2 : std::atoi(file.c_str() + second + 1);
    if (xcol == 0 || ycol == 0) std::printf("Expecting filename.dat,xcol,ycol\n");
    file.resize(comma);
  }
  std::printf("Loading data from file, %s,  xcolumn=%d, ycolumn=%d\n", file.c_str(), xcol, ycol);
  eq.col1 = xcol;
  eq.col2 = ycol;
  eq.inputfile = file;
  load_data(file, xcol, ycol);
  // Without a point there is nothing to fit and the mean would divide by 0.
  if (eq.pts.x.empty()) {
    std::printf("No x,y points found in data file %s \n", file.c_str());
    return 1;
  }

  std::printf("Valid operators: +, -, *, /, ^ (power) \n");
  std::printf("Valid functions:\n");
  std::printf("\t abs(), atn(), cos(), exp(), fix(), int()\n");
  std::printf("\t log(), log10(), not(), rnd(), sgn(), sin()\n");
  std::printf("\t sqr(), sqrt(), tan()\n");
  std::printf("\n Enter a function of 'x' using constants 'a'...'z' \n");
  std::printf(" e.g.\t a + b*x   (standard linear least squares fit) \n");
  std::printf("     \t sin(x)*a+b \n");
  std::printf("     \t a + b*x + c*x^2 + d*x^3  \n");
  std::printf("     \t log(a*x)+(b+x)*c+a \n");
  std::printf("\nEquation ? ");
  eq.equation = answer();
  stripspace(eq.equation);

  std::string script = eqmatch_script_name(file);
  std::printf("Output file name to write zat file [%s] ?", script.c_str());
  eq.outfile = answer();
  if (eq.outfile.empty()) eq.outfile = script;

  std::printf("Precision of fit required, [1e-4] ?");
  std::string tol = answer();
  eq.anstol = std::atof(tol.c_str());
  if (token_lookalike(tol)) std::printf("Not a number {%s}, read as %g \n", tol.c_str(), eq.anstol);
  if (eq.anstol == 0) eq.anstol = DEFAULT_TOL;

  // The text stays as typed for build_equation; the compiler only reads it.
  if (!v_polish(eq.equation)) {
    std::printf("Unable to fit, the equation does not compile {%s} \n", eq.equation.c_str());
    return 1;
  }
  dofit();
  return 0;
}
