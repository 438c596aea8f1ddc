// The grid generator's dialogue and its two files; see surfgen.h.
#include "surfgen/surfgen.h"

#include "lib/expr/eval.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/token.h"
#include "lib/expr/var.h"
#include "lib/platform/console.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr const char *RANGE_SEPARATORS = ", :\n\t";
constexpr double DEFAULT_MAX = 30.0;   // max of a range answer without one
constexpr double DEFAULT_STEPS = 30.0; // steps of a range answer without a step
constexpr double PI_VALUE = 3.141592654;

struct surfgen_state {
  std::istream *in = nullptr; // the command file answers come from, null for standard input
  std::string datafile;       // base name + ".z"
  std::string cmdfile;        // base name + ".let"
  double xmin = 0, xmax = 0, xstep = 0; // the x range
  double ymin = 0, ymax = 0, ystep = 0; // the y range
  std::string equation;       // the function as typed, blanks and tabs removed
  std::vector<int32_t> code;  // the compiled equation
  bool evaluating = false;    // the equation is being evaluated: its messages are faults
  long faults = 0;            // evaluations that gave a message other than a domain note
  bool fault_seen = false;    // the evaluation under way gave one
  double first_value = 0;     // the equation at (xmin, ymin), computed when it was checked
  bool holding = false;       // messages are kept in held instead of printed
  std::string held;           // the first point's messages, printed where the grid reaches it
};
surfgen_state sg;

// A message of the evaluator that is about one point's arithmetic, not about
// the equation: the point still has its value.
constexpr const char *domain_notes[] = {"Divide by zero"};

// The library's messages, to the console as before; a message while the
// equation is evaluated marks that evaluation as failed.
void console_counting(const char *text) {
  if (sg.holding) sg.held += text;
  else {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
  if (!sg.evaluating) return;
  for (const char *note : domain_notes)
    if (std::strncmp(text, note, std::strlen(note)) == 0) return;
  sg.fault_seen = true;
}

// The first "." of the last path component: a "." in a folder name such as
// "../" starts no extension. npos when there is none.
size_t extension_dot(const std::string &name) {
  size_t slash = name.rfind('/');
  return name.find('.', slash == std::string::npos ? 0 : slash + 1);
}

// ".let" is added to a command file name without an extension.
std::string with_let(const std::string &name) {
  return extension_dot(name) == std::string::npos ? name + ".let" : name;
}

// A number for the command file: as "%g" writes it when that reads back as
// the same double, else with as many more digits as it takes, so that a
// replay computes the very same grid (a default step such as 10/30 is no
// six-digit number).
std::string exact(double v) {
  char buf[40];
  for (int digits = 6; digits <= 17; digits++) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

// A range that gives no grid ends the program: a step of 0 would divide by 0
// and a step leading away from max would give no line at all.
void check_range(const char *axis, double min, double max, double step) {
  if (surfgen_count(min, max, step) > 0) return;
  std::printf("Unable to make a grid, %s from %g to %g in steps of %g \n", axis, min, max, step);
  std::exit(1);
}

// Compiles the equation; false after the compiler's messages when it failed.
// An empty answer compiles to nothing at all and is asked again too.
bool compile_equation() {
  polish_reset_errors();
  int plen = 0, rtype = 1;
  polish(sg.equation.c_str(), sg.code, plen, rtype);
  return polish_errors() == 0 && plen > 2;
}

double value_at(double x, double y) {
  eval_setxy(x, y);
  sg.evaluating = true;
  sg.fault_seen = false;
  double v = eval_number(sg.code);
  sg.evaluating = false;
  if (sg.fault_seen) sg.faults++;
  return v;
}

// An equation that compiles may still not evaluate ("x+y+" leaves an
// operator without its operand): it is tried at the first grid point and
// refused like one that does not compile. The value is kept for the grid, so
// an equation using RND gives the grid it gave before.
bool evaluates() {
  sg.faults = 0;
  sg.held.clear();
  sg.holding = true;
  sg.first_value = value_at(sg.xmin, sg.ymin);
  sg.holding = false;
  if (sg.faults == 0) return true; // its messages come out with the grid, where they always did
  std::fputs(sg.held.c_str(), stdout);
  sg.held.clear();
  std::printf("Unable to evaluate the equation at x = %g, y = %g \n", sg.xmin, sg.ymin);
  return false;
}

} // namespace

[[noreturn]] void zat_abort(const char *message) {
  std::printf("Aborting %s\n", message);
  std::exit(1);
}

void surfgen_input(std::istream *in) { sg.in = in; }

std::string get_line() {
  std::string line;
  bool got = sg.in ? static_cast<bool>(std::getline(*sg.in, line)) : con_read_line(line);
  if (!got) {
    std::printf("\nERROR, End of input file \n");
    std::exit(1);
  }
  // Lines of any length are read whole; DOS text mode dropped the \r.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.substr(0, line.find('!'));
}

void get_range(const std::string &text, double &min, double &max, double &step) {
  std::string buf = text;
  double v[3] = {0, DEFAULT_MAX, 0};
  int n = 0;
  for (char *w = std::strtok(buf.data(), RANGE_SEPARATORS); w && n < 3; w = std::strtok(nullptr, RANGE_SEPARATORS)) {
    v[n++] = std::atof(w);
    if (token_lookalike(w)) std::printf("Not a number {%s}, read as %g \n", w, v[n - 1]);
  }
  min = v[0];
  max = v[1];
  step = n == 3 ? v[2] : (max - min) / DEFAULT_STEPS;
}

void stripblank(std::string &text) { std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; }); }

long surfgen_count(double min, double max, double step) {
  double n = std::trunc((max - min) / step + 1);
  if (!(n >= 1) || n > INT_MAX) return -1; // also a NaN from 0 / 0
  return static_cast<long>(n);
}

int surfgen_main(int argc, char **argv) {
  ExprVariant variant = general_variant();
  variant.message = console_counting;
  general_install(variant);
  std::ifstream in;
  if (argc > 1) {
    std::string name = with_let(argv[1]);
    in.open(name);
    if (!in) {
      std::printf("Unable to open let file {%s} \n", name.c_str());
      return 1;
    }
    surfgen_input(&in);
  }

  std::string answer;
  do {
    std::printf("File to store data in ? ");
    answer = get_line();
    // Blanks around the name (before a "!" comment, say) are no part of it.
    answer.erase(answer.find_last_not_of(" \t") + 1);
    answer.erase(0, answer.find_first_not_of(" \t"));
  } while (answer.empty());
  std::string base = answer.substr(0, extension_dot(answer));
  sg.cmdfile = base + ".let";
  sg.datafile = base + ".z";
  std::printf("Storing data in {%s} and commands in {%s} \n", sg.datafile.c_str(), sg.cmdfile.c_str());

  std::printf("Enter xmin,xmax,xstep (on one line) [0,30,1] ? ");
  get_range(get_line(), sg.xmin, sg.xmax, sg.xstep);
  std::printf("Enter ymin,ymax,ystep [0,30,1] ? ");
  get_range(get_line(), sg.ymin, sg.ymax, sg.ystep);
  std::printf("\nFor y = %g to %g step %g\n", sg.ymin, sg.ymax, sg.ystep);
  std::printf("For x = %g to %g step %g\n", sg.xmin, sg.xmax, sg.xstep);
  check_range("x", sg.xmin, sg.xmax, sg.xstep);
  check_range("y", sg.ymin, sg.ymax, sg.ystep);

  std::printf("Valid funtions:  (trig functions use radians)\n");
  std::printf("\tabs(), atn(), cos(), exp(), fix(),\n");
  std::printf("\tint(), log(), log10(), rnd(), sgn(), sin(),\n");
  std::printf("\tsqr(), sqrt(), tan(), PI, (x^3 = x*x*x) \n");
  std::printf("\te.g.\t3*x^2+sin(y*180/pi)\n");

  // X, Y and PI are the first variables, indexes 0, 1 and 2.
  int type = 0;
  var_findadd("X", &type);
  var_findadd("Y", &type);
  var_set(var_findadd("PI", &type), PI_VALUE);
  do {
    std::printf("Enter equation:   \n ? ");
    sg.equation = get_line();
    stripblank(sg.equation);
    std::printf("z = %s \n", sg.equation.c_str());
  } while (!compile_equation() || !evaluates());

  FILE *out = std::fopen(sg.datafile.c_str(), "w");
  if (!out) {
    std::printf("Unable to open {%s} \n", sg.datafile.c_str());
    return 1;
  }
  std::printf("\n");
  long nx = surfgen_count(sg.xmin, sg.xmax, sg.xstep);
  long ny = surfgen_count(sg.ymin, sg.ymax, sg.ystep);
  std::fprintf(out, "! nx %ld ny %ld xmin %g xmax %g ymin %g ymax %g \n", nx, ny, sg.xmin, sg.xmax, sg.ymin,
               sg.ymax);
  std::printf("Y = ");
  // The coordinates are accumulated by repeated addition, not computed as
  // min + i * step, so the grids match those of earlier versions digit for digit.
  double y = sg.ymin;
  for (long j = 0; j < ny; j++) {
    std::printf("%g ", y);
    double x = sg.xmin;
    for (long i = 0; i < nx; i++) {
      if (i == 0 && j == 0) std::fputs(sg.held.c_str(), stdout);
      std::fprintf(out, "%g ", i == 0 && j == 0 ? sg.first_value : value_at(x, y));
      x += sg.xstep;
    }
    std::fprintf(out, "\n");
    // A full disk is noticed at the line it fails on, not after the whole
    // grid has been computed.
    if (std::ferror(out)) break;
    y += sg.ystep;
  }
  bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::printf("\nUnable to write {%s} \n", sg.datafile.c_str());
    std::remove(sg.datafile.c_str()); // a part of a grid is no grid
    return 1;
  }
  int status = 0;
  if (sg.faults > 0) {
    std::printf("\n%ld grid points could not be evaluated \n", sg.faults);
    status = 1;
  }
  surfgen_input(nullptr);
  in.close();
  std::printf("\n");

  FILE *cmd = std::fopen(sg.cmdfile.c_str(), "w");
  if (!cmd) {
    std::printf("Unable to open cmd file {%s} \n", sg.cmdfile.c_str());
    return 1;
  }
  std::fprintf(cmd, "%s\n", sg.datafile.c_str());
  std::fprintf(cmd, "%s, %s, %s\n", exact(sg.xmin).c_str(), exact(sg.xmax).c_str(), exact(sg.xstep).c_str());
  std::fprintf(cmd, "%s, %s, %s\n", exact(sg.ymin).c_str(), exact(sg.ymax).c_str(), exact(sg.ystep).c_str());
  std::fprintf(cmd, "%s\n", sg.equation.c_str());
  failed = std::ferror(cmd) != 0;
  if (std::fclose(cmd) != 0 || failed) {
    std::printf("Unable to write cmd file {%s} \n", sg.cmdfile.c_str());
    return 1;
  }
  std::printf("Use   SURFGEN %s   to remake the same data file\n", sg.cmdfile.c_str());
  return status;
}
