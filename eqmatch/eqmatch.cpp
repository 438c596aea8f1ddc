// The curve fitter's dialogue, data reading, objective and script writer; see eqmatch.h.
#include "eqmatch/eqmatch.h"

#include "eqmatch/batch.h"
#include "eqmatch/findmin.h"
#include "lib/expr/eval.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/token.h"
#include "lib/expr/var.h"
#include "lib/platform/console.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

namespace {

constexpr int NLETTER = 26;             // letters A .. Z
constexpr int LAST_CONST = 'W' - 'A';   // the constants are A .. W
constexpr int LETTER_X = 'X' - 'A';     // the independent variable
constexpr size_t FIRST_ROOM = 30;       // points room is made for before reading
constexpr int PROGRESS_EVERY = 20;      // objective calls between progress lines
constexpr double DEFAULT_TOL = 1e-4;    // precision when none is given
constexpr const char *FIELD_SEPARATORS = " \t\n\r,"; // DOS text mode dropped the \r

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
};
eqmatch_state eq;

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

void write_script(double fret) {
  FILE *f = std::fopen(eq.outfile.c_str(), "w");
  if (!f) {
    std::printf("Unable to open output file %s \n", eq.outfile.c_str());
    std::exit(1);
  }
  const eqmatch_points &p = eq.pts;
  const char *e = eq.equation.c_str();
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

void load_data(const std::string &name, int xcol, int ycol) {
  eq.pts = eqmatch_points{};
  eq.xyz_alloc = 0;
  pnt_alloc(FIRST_ROOM);
  std::ifstream f(name);
  if (!f) {
    std::printf("Unable to open data file %s \n", name.c_str());
    std::exit(1);
  }
  std::string line; // read whole, however long
  while (std::getline(f, line)) {
    line = line.substr(0, line.find('!'));
    double x = 0, y = 0;
    bool gotx = false, goty = false;
    int field = 0;
    for (char *w = std::strtok(line.data(), FIELD_SEPARATORS); w; w = std::strtok(nullptr, FIELD_SEPARATORS)) {
      field++;
      double v = std::atof(w);
      pnt_alloc(eq.pts.x.size());
      if (!is_number_start(w[0])) {
        std::printf("Not a number {%s} \n", w);
        continue;
      }
      if (field == xcol) x = v, gotx = true;
      if (field == ycol) y = v, goty = true;
    }
    if (gotx && goty) {
      eq.pts.x.push_back(x);
      eq.pts.y.push_back(y);
      if (x > eq.pts.xmax) eq.pts.xmax = x;
      if (x < eq.pts.xmin) eq.pts.xmin = x;
    }
  }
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
  if (!batch_sum(pt.x.data(), pt.y.data(), pt.x.size(), sum)) {
    sum = 0;
    for (size_t i = 0; i < pt.x.size(); i++) {
      if (vx != -1) var_set(vx, pt.x[i]);
      sum += std::pow(pt.y[i] - v_eval(), 2.0);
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

void dofit() {
  std::vector<double> pms(eq.naz + 1, 0.0);
  for (int j = 1; j <= eq.naz; j++) {
    std::printf("Initial value for constant %c [1.0] ? ", 'a' + j - 1);
    std::string a = answer();
    pms[j] = a.empty() ? 1.0 : std::atof(a.c_str());
  }
  int iter = 0;
  double fret = eqmatch_fit(pms, eq.anstol, iter);
  for (int j = 1; j <= eq.naz; j++) std::printf("%c = %g ", 'a' + j - 1, pms[j]);
  std::printf("\n");
  build_equation(eq.equation, pms);
  stringlower(eq.equation);
  std::printf("%d Iterations, sum of squares devided by n = %g\n", iter, fret);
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
      char num[64];
      std::snprintf(num, sizeof num, "%g", values[t[0] - 'A' + 1]);
      out += num;
    } else if (!t.empty() && t[0] != ' ') {
      out += t;
    }
  }
  text = out;
}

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
  eq.anstol = std::atof(answer().c_str());
  if (eq.anstol == 0) eq.anstol = DEFAULT_TOL;

  // The text stays as typed for build_equation; the compiler only reads it.
  if (!v_polish(eq.equation)) {
    std::printf("Unable to fit, the equation does not compile {%s} \n", eq.equation.c_str());
    return 1;
  }
  dofit();
  return 0;
}
