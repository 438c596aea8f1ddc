// The fitter's data reading, equation handling and fits, checked against
// answers computed independently: exact least squares for linear models and
// gnuplot's fit for nonlinear ones.
#include "eqmatch/eqmatch.h"

#include "lib/expr/general.h"
#include "lib/expr/var.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

// Runs the fitter from data file to fitted constants and compares each stage with an answer worked
// out another way. Text goes through write_file into a temporary file, load_data turns it into the
// points that eqmatch_data hands back, v_polish takes the equation, and eqmatch_fit then moves the
// constants. Points and equation are not arguments of eqmatch_fit, so both must be set before it
// runs. This list is shared too: temp_path adds each path to it, and the fixture's TearDown
// deletes the files and empties it.
std::vector<std::string> written; // files to remove after the test

// A file of the test's own: ctest runs the tests side by side.
std::string temp_path(const std::string &name) {
  // The process id keeps tests running side by side apart. Within one process the same name gives
  // the same path, so a second "fit.dat" replaces the first and is listed twice.
  written.push_back(testing::TempDir() + "eqmatch." + std::to_string(getpid()) + "." + name);
  return written.back();
}

std::string write_file(const std::string &name, const std::string &text) {
  std::string path = temp_path(name);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before anyone gets the path. The text is written by its length, so a NUL inside it
  // reaches the file.
  std::ofstream(path) << text;
  return path;
}

// Points of f at x = 0, step, 2 step ... with a small fixed pseudo-noise, so
// that the best fit is not an exact one.
std::string sample(double (*f)(double), int n, double step) {
  std::ostringstream out;
  // Seventeen significant digits are enough for a double to survive the trip through text
  // unchanged.
  out.precision(17);
  unsigned seed = 12345;
  for (int i = 0; i < n; i++) {
    // Unsigned arithmetic wraps round by definition, so the sequence is the same on each run.
    seed = seed * 1103515245u + 12345u;
    // The remainder is 0 to 2000, so the noise lies between -0.01 and 0.01: a remainder of 0 gives
    // -1000 * 1e-5 = -0.01. The cast comes before the subtraction because an unsigned value would
    // wrap instead of going negative.
    double noise = (static_cast<int>((seed >> 8) % 2001) - 1000) * 1e-5;
    double x = i * step;
    out << x << " " << f(x) + noise << "\n";
  }
  return out.str();
}

class Eqmatch : public testing::Test {
protected:
  void SetUp() override {
    general_use_eqmatch(zat_abort);
    var_reset();
  }
  void TearDown() override {
    // The result of remove is ignored on purpose of the loop's input: a path may be listed twice,
    // or its file may not have been created.
    for (const std::string &f : written) std::remove(f.c_str());
    written.clear();
  }
  // Fits equation to the points of text (x in field 1, y in field 2).
  std::vector<double> fit(const std::string &text, const std::string &equation, std::vector<double> start,
                          double tol) {
    // The points stay loaded after the fit, and callers rely on that when they pass eqmatch_data()
    // to least_squares.
    load_data(write_file("fit.dat", text), 1, 2);
    EXPECT_TRUE(v_polish(equation)) << equation;
    // The constants count from 1, so a dummy goes in front: {1, 7, 1} becomes {0, 1, 7, 1}, with A
    // at index 1 and C at index 3. The vector was passed by value, so the caller's start values
    // keep their places.
    start.insert(start.begin(), 0.0);
    int iter = 0;
    testing::internal::CaptureStdout(); // the progress lines
    eqmatch_fit(start, tol, iter);
    testing::internal::GetCapturedStdout();
    return start;
  }
};

TEST_F(Eqmatch, ReadsTheColumnsAskedForAndSkipsWhatIsNoNumber) {
  // Five of the seven lines give a point. The first is a comment and "3" has no second or third
  // field. The others cover a sign, a trailing comment, a comma before a carriage return,
  // exponents, and words in a field nobody asked for, which are still reported.
  std::string path = write_file("cols.dat", "! x in 3, y in 2\n"
                                            "1 10 -1.5\n"
                                            "2 20 +2 ! comment 99 99\n"
                                            "3\n"
                                            "abc 40 4\n"
                                            "5 .5e1 5,\r\n"
                                            "xyz 60 6e0 7\n");
  testing::internal::CaptureStdout();
  load_data(path, 3, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not a number {abc} \nNot a number {xyz} \n");
  const eqmatch_points &p = eqmatch_data();
  // "abc" still counts as field 1, so that line gives x = 4, y = 40.
  EXPECT_EQ(p.x, (std::vector<double>{-1.5, 2, 4, 5, 6}));
  EXPECT_EQ(p.y, (std::vector<double>{10, 20, 40, 5, 60}));
  EXPECT_EQ(p.xmin, -1.5);
  EXPECT_EQ(p.xmax, 6);
}

TEST_F(Eqmatch, ReadsEveryWordToTheValueTheCLibraryGivesIt) {
  // Plain decimals take a faster road than the rest: both must give strtod's
  // value, and the odd words keep what is said of them.
  const char *words[] = {"0.1", "-.5", "1e-320", "2.2250738585072011e-308", "9007199254740993",
                         "1.7976931348623157e308", "1e400", "-1e400", "0x10", "1.2.3", "7e", "-0", "3.14159265358979323846"};
  std::string text;
  for (const char *w : words) text += std::string("1 ") + w + "\n";
  // The explicit length of 7 is needed because building the string from a plain C text would stop
  // at the NUL and lose the newline as well.
  text += std::string("2 5\0 6\n", 7); // a NUL ends the line as it ends a C text
  testing::internal::CaptureStdout();
  load_data(write_file("words.dat", text), 2, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Not a number {0x10}, read as 16 \nNot a number {1.2.3}, read as 1.2 \nNot a number {7e}, read as 7 \n");
  const eqmatch_points &p = eqmatch_data();
  // This has to be an ASSERT, since the loop below indexes p.x by word and would run past the end
  // if a line had been dropped.
  ASSERT_EQ(p.x.size(), std::size(words) + 1);
  for (size_t i = 0; i < std::size(words); i++) {
    double want = std::strtod(words[i], nullptr);
    EXPECT_EQ(std::memcmp(&p.x[i], &want, sizeof want), 0) << words[i]; // -0 stays -0
  }
  EXPECT_EQ(p.x.back(), 5);
  EXPECT_EQ(p.y.back(), 2);
}

TEST_F(Eqmatch, ReadsRandomDecimalsToTheLastBit) {
  // Decimals of every length and power of ten, around the ends of the exact
  // road (2^53, 10^22) and past them.
  std::mt19937_64 rng(20270103);
  std::vector<std::string> words;
  std::string text;
  for (int i = 0; i < 20000; i++) {
    std::string w = rng() % 4 == 0 ? "-" : "";
    // There are 1 to 20 digits, and point may fall anywhere from 0 to digits. Three digits with
    // point 1 give "d.dd"; point 0 or point 3 gives no full stop at all.
    int digits = 1 + static_cast<int>(rng() % 20), point = static_cast<int>(rng() % (digits + 1));
    for (int d = 0; d < digits; d++) {
      if (d == point && d > 0) w += '.';
      w += static_cast<char>('0' + rng() % 10);
    }
    // About half the words get an exponent, from -30 to 30. The cast keeps the subtraction from
    // wrapping in the generator's unsigned type.
    if (rng() % 2) w += "e" + std::to_string(static_cast<int>(rng() % 61) - 30);
    words.push_back(w);
    text += "1 " + w + "\n";
  }
  load_data(write_file("random.dat", text), 2, 1);
  const eqmatch_points &p = eqmatch_data();
  ASSERT_EQ(p.x.size(), words.size());
  size_t wrong = 0;
  for (size_t i = 0; i < words.size(); i++) {
    double want = std::strtod(words[i].c_str(), nullptr);
    // The counter is touched only on a mismatch, so the first wrong word is named and later ones
    // are just counted, not printed by the thousand.
    if (std::memcmp(&p.x[i], &want, sizeof want) != 0 && wrong++ == 0) ADD_FAILURE() << words[i];
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(Eqmatch, ReadsManyThousandPointsAndLinesOfAnyLength) {
  std::string text, longline(5000, ' ');
  for (int i = 0; i < 10000; i++) text += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  // One line of 5002 characters before its newline, with the two fields at its far ends, shows
  // that neither is lost to a line length limit.
  text += "7" + longline + "8\n";
  load_data(write_file("many.dat", text), 1, 2);
  const eqmatch_points &p = eqmatch_data();
  ASSERT_EQ(p.x.size(), 10001u);
  EXPECT_EQ(p.y[9999], 19998);
  EXPECT_EQ(p.x[10000], 7);
  EXPECT_EQ(p.y[10000], 8);
}

TEST_F(Eqmatch, CountsConstantsUpToTheHighestLetterUsed) {
  struct Case {
    const char *equation;
    int naz;
  } cases[] = {
      {"B*X+A", 2}, {"A+C*X", 3}, {"X", 1}, {"SIN(X)*W", 23}, {"A+Y+Z*X", 1}, {"10^E", 5},
  };
  for (const Case &c : cases) {
    var_reset();
    EXPECT_TRUE(v_polish(c.equation)) << c.equation;
    // The count is a position in the alphabet, not a number of letters: A+C*X gives 3 though B is
    // absent, and W alone gives 23. X, Y and Z do not raise it, and an equation with no constant
    // still counts 1.
    EXPECT_EQ(eqmatch_nconst(), c.naz) << c.equation;
  }
  testing::internal::CaptureStdout();
  for (const char *bad : {"SIN X", "", "LEFT$(A,1)"}) EXPECT_FALSE(v_polish(bad)) << bad;
  testing::internal::GetCapturedStdout();
}

TEST_F(Eqmatch, WritesTheConstantsIntoTheEquation) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"a+b*x", "1.5+-2*X"},
      {"sin(x)*c+a", "SIN(X)*0.001+1.5"},
      {"1.5E-3*b+exp(x)", "1.5E-3*-2+EXP(X)"},
      {"(a+b)/ab", "(1.5+-2)/AB"},
  };
  // Index 0 is a filler, so A is 1.5, B is -2 and C is 0.001. The replacement is textual and adds
  // no brackets, hence "1.5+-2*X"; a longer name such as AB is left whole.
  std::vector<double> values = {0, 1.5, -2, 0.001};
  for (const Case &c : cases) {
    std::string text = c.in;
    build_equation(text, values);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(EqmatchScriptName, CutsTheDataFileNameAtItsFirstFullStop) {
  struct Case {
    const char *data, *script;
  } cases[] = {
      {"test.dat", "test.zat"},   {"mydata", "mydata.zat"},           {"old.run\\file.dat", "old.zat"},
      {"run.1.dat", "run.zat"},   {"../data/run.1.dat", "../data/run.zat"}, {"./x", "./x.zat"},
  };
  // Full stops in folder names before a slash are passed over, as in "../data/run.1.dat". A
  // backslash does not count as a separator, so "old.run\file.dat" is cut inside its first part.
  for (const Case &c : cases) EXPECT_EQ(eqmatch_script_name(c.data), c.script) << c.data;
}

// The least-squares polynomial through the points, from the normal equations.
std::vector<double> least_squares(const eqmatch_points &p, int terms) {
  // Row r holds the sums of x^(r+c), and column terms holds the right-hand side. The array allows
  // at most 4 terms. Long double leaves room for the digits that normal equations lose.
  long double m[4][5] = {};
  for (size_t i = 0; i < p.x.size(); i++)
    for (int r = 0; r < terms; r++) {
      for (int c = 0; c < terms; c++) m[r][c] += std::pow((long double)p.x[i], r + c);
      m[r][terms] += std::pow((long double)p.x[i], r) * p.y[i];
    }
  // Elimination without row exchanges. It needs at least as many distinct x values as terms,
  // otherwise a pivot m[k][k] can become zero and the division fails.
  for (int k = 0; k < terms; k++)
    for (int r = k + 1; r < terms; r++) {
      // The factor is saved first because the loop below overwrites m[r][k] on its first pass.
      long double f = m[r][k] / m[k][k];
      for (int c = k; c <= terms; c++) m[r][c] -= f * m[k][c];
    }
  std::vector<double> s(terms + 1);
  // Solved from the last row up, so each s[c + 1] used is already known. Results start at index 1,
  // matching the vector that fit returns.
  for (int r = terms - 1; r >= 0; r--) {
    long double v = m[r][terms];
    for (int c = r + 1; c < terms; c++) v -= m[r][c] * s[c + 1];
    s[r + 1] = static_cast<double>(v / m[r][r]);
  }
  return s;
}

TEST_F(Eqmatch, LinearFitsMatchTheExactLeastSquaresSolution) {
  struct Case {
    const char *equation;
    double (*f)(double);
    int terms;
  } cases[] = {
      {"a + b*x", [](double x) { return 3 - 0.7 * x; }, 2},
      {"a + b*x + c*x^2", [](double x) { return 1 + 2 * x - 0.25 * x * x; }, 3},
      {"c*x^2 + b*x + a + 0*d", [](double x) { return -4 + 0.5 * x + 0.1 * x * x; }, 3},
      // a string inside keeps the fit on the evaluator, one point at a time
      {"len(\"ab\")*0 + a + b*x", [](double x) { return 0.5 + 4 * x; }, 2},
  };
  for (const Case &c : cases) {
    var_reset();
    // Four start values are passed for every case, though some equations have just two constants;
    // the comparison stops at c.terms.
    std::vector<double> got = fit(sample(c.f, 40, 0.25), c.equation, {1, 1, 1, 1}, 1e-14);
    std::vector<double> want = least_squares(eqmatch_data(), c.terms);
    // The absolute part, 1e-9, keeps the tolerance from vanishing when a coefficient is close to
    // 0. For a value of 3 the margin is 3.01e-7.
    for (int j = 1; j <= c.terms; j++) EXPECT_NEAR(got[j], want[j], 1e-7 * std::fabs(want[j]) + 1e-9) << c.equation;
  }
}

TEST_F(Eqmatch, AConstantTheEquationDoesNotUseLeavesTheFitAlone) {
  // b is asked for and moved along its direction like any other, but the
  // residual does not depend on it.
  std::vector<double> got = fit(sample([](double x) { return 2 + 3 * x; }, 20, 0.5), "a+c*x", {1, 7, 1}, 1e-12);
  ASSERT_EQ(eqmatch_nconst(), 3);
  std::vector<double> want = least_squares(eqmatch_data(), 2);
  // The reference line has two coefficients, so its slope want[2] is compared with C at got[3]. B,
  // at got[2], is left unchecked.
  EXPECT_NEAR(got[1], want[1], 1e-6);
  EXPECT_NEAR(got[3], want[2], 1e-6);
}

bool have_gnuplot() { return std::system("command -v gnuplot >/dev/null 2>&1") == 0; }

// gnuplot's fit of the same points and model, to many digits; empty when it failed.
std::map<char, double> gnuplot_fit(const std::string &data, const std::string &model, const std::string &letters,
                                   const std::vector<double> &start) {
  // Sending the log to /dev/null stops gnuplot from leaving a fit.log in the working directory.
  std::string gp = "set fit quiet\nset fit logfile '/dev/null'\nFIT_LIMIT = 1e-14\nFIT_MAXITER = 1000\n";
  std::string via;
  for (size_t i = 0; i < letters.size(); i++) {
    // Here start counts from 0, in step with letters. std::to_string writes six decimals, so start
    // values finer than that would be rounded.
    gp += std::string(1, letters[i]) + " = " + std::to_string(start[i]) + "\n";
    via += (i ? "," : "") + std::string(1, letters[i]);
  }
  // Only the name is reserved here, and listed for removal; gnuplot itself creates the file.
  std::string result = temp_path("gnuplot.out");
  gp += "f(x) = " + model + "\nfit f(x) '" + data + "' using 1:2 via " + via + "\n";
  gp += "set print '" + result + "'\n";
  for (char l : letters) gp += "print sprintf('" + std::string(1, l) + " %.17g', " + l + ")\n";
  std::string script = write_file("fit.gp", gp);
  if (std::system(("gnuplot " + script + " 2>/dev/null").c_str()) != 0) return {};
  std::map<char, double> out;
  std::ifstream in(result);
  char l;
  double v;
  while (in >> l >> v) out[l] = v;
  return out;
}

TEST_F(Eqmatch, NonlinearFitsAgreeWithGnuplot) {
  struct Case {
    const char *equation, *gnuplot, *letters;
    double (*f)(double);
    std::vector<double> start;
  } cases[] = {
      {"a*exp(-b*x)+c", "a*exp(-b*x)+c", "abc", [](double x) { return 4 * std::exp(-0.8 * x) + 0.5; }, {1, 1, 1}},
      {"a*(1-exp(-b*x))", "a*(1-exp(-b*x))", "ab", [](double x) { return 240 * (1 - std::exp(-0.3 * x)); },
       {200, 0.5}},
      {"a/(1+exp(b-c*x))", "a/(1+exp(b-c*x))", "abc", [](double x) { return 70 / (1 + std::exp(2.5 - 0.7 * x)); },
       {60, 2, 1}},
  };
  if (!have_gnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  for (const Case &c : cases) {
    var_reset();
    std::string text = sample(c.f, 60, 0.2);
    std::map<char, double> want = gnuplot_fit(write_file("gp.dat", text), c.gnuplot, c.letters, c.start);
    // Checked before any lookup, because want[l] on a missing letter would quietly insert 0 and
    // compare against that.
    ASSERT_EQ(want.size(), std::string(c.letters).size()) << "gnuplot failed on " << c.gnuplot;
    // The same text goes to both programs, so they fit identical noisy points and the agreement
    // does not depend on recovering the constants in c.f.
    std::vector<double> got = fit(text, c.equation, c.start, 1e-14);
    for (char l : std::string(c.letters))
      EXPECT_NEAR(got[l - 'a' + 1], want[l], 1e-5 * std::fabs(want[l])) << c.equation << " constant " << l;
  }
}

} // namespace
