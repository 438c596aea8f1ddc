// Data sets: DATA files (column choice, missing values, comments, long
// lines, files that cannot be read) and LET formulas (ranges, steps, log
// steps, formulas over other data sets, and the faults they report).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kzat/base/mem.h"
#include "kzat/graph/dataset.h"
#include "tests/kzat/graph/graph_fixture.h"

namespace {

namespace fs = std::filesystem;

class Data : public Graph {
protected:
  fs::path dir;
  void SetUp() override {
    Graph::SetUp();
    // One folder per process: test processes may run side by side.
    dir = fs::temp_directory_path() / ("kg" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    Graph::TearDown();
  }
  std::string file(const std::string &name, const std::string &text) {
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  // A file name as the tokenizer leaves it.
  static std::string upper(std::string s) {
    for (auto &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static std::string let(const std::string &line) {
    testing::internal::CaptureStdout();
    let_run(line);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  static const dataset_rec &ds(int n) { return *graph_get().ds[n]; }
  static std::vector<double> xs(int n) { return ds(n).x; }
  static std::vector<double> ys(int n) { return ds(n).y; }
  static std::vector<int16_t> ms(int n) { return ds(n).miss; }
};

using V = std::vector<double>;
using M = std::vector<int16_t>;

TEST_F(Data, ColumnsWithoutNamesFillTheNextFreeSets) {
  std::string f = file("a.dat", "\" x y z\n"
                                "1 10 100\n"
                                "2,* ,200 ! not read\n"
                                "3 30 - ; nor this\n"
                                "\n"
                                "4\t40\t400\n");
  EXPECT_EQ(run({"D1 LINE", "DATA " + f}), "");
  EXPECT_EQ(xs(1), (V{1, 2, 3, 4}));
  EXPECT_EQ(ys(1), (V{10, 0, 30, 40}));
  EXPECT_EQ(ms(1), (M{0, 1, 0, 0}));
  EXPECT_EQ(ys(2), (V{100, 200, 0, 400}));
  EXPECT_EQ(ms(2), (M{0, 0, 1, 0}));
  EXPECT_EQ(g().ndata, 2);
  EXPECT_EQ(ds(1).line, 1);
  // Missing points are not part of the data range.
  EXPECT_EQ(g().dxmin, 1);
  EXPECT_EQ(g().dymin, 10);
  EXPECT_EQ(g().dymax, 400);
  // The next DATA line goes on after them.
  EXPECT_EQ(run({"DATA " + f}), "");
  EXPECT_EQ(g().ndata, 4);
  EXPECT_EQ(ys(3), ys(1));
}

TEST_F(Data, NamedSetsTakeTheColumnsInTurnOrAsAssigned) {
  std::string f = file("b.dat", "1 2 3 4 5\n6 7 8 9 10\n");
  EXPECT_EQ(run({"DATA " + f + " D5 D2"}), "");
  EXPECT_EQ(ys(5), (V{2, 7}));
  EXPECT_EQ(ys(2), (V{3, 8}));
  EXPECT_EQ(g().ds[1], nullptr);
  EXPECT_EQ(run({"DATA " + f + " D3=C2,C4"}), "");
  EXPECT_EQ(xs(3), (V{2, 7}));
  EXPECT_EQ(ys(3), (V{4, 9}));
  EXPECT_EQ(run({"DATA " + f + " D1=C1,*"}), "");
  EXPECT_EQ(xs(1), (V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(ys(1), xs(1));
}

TEST_F(Data, ColumnsBeyondTheFileReadAsMissing) {
  std::string f = file("c.dat", "1 2\n3 4\n");
  std::string out = run({"DATA " + f + " D1=C1,C3"});
  EXPECT_EQ(out, "0: Warning, expecting 3 coloumns in data file {" + upper(f) + "} found 2 \n");
  EXPECT_EQ(ms(1), (M{1, 1}));
  EXPECT_EQ(run({"DATA " + f + " D1=C0,C2"}), "0: Expecting Dn=Ca,Cb   (no spaces) {D1=C0,C2}\n");
}

TEST_F(Data, InconsistentLinesAreReportedAndReadInFileOrder) {
  std::string f = file("d.dat", "1 2\n3 4 5\n6\n");
  std::string out = run({"DATA " + f});
  EXPECT_EQ(out, "0: MUST FIX *** Inconsistent columns in {" + upper(f) + "} 3 2 \n"
                 "0: MUST FIX *** Inconsistent columns in {" + upper(f) + "} 1 2 \n");
  EXPECT_EQ(xs(1), (V{1, 3, 5}));
  EXPECT_EQ(ys(1), (V{2, 4, 6}));
}

TEST_F(Data, OnlyDecimalNumbersAreReadAndTheRestIsMissing) {
  // A word that is no decimal number is missing, never 0 nor the number it
  // starts with, and said once per column with its line; a value too large
  // for a double would wreck the graph range, so its point is missing too.
  std::string f = file("n.dat", "1 nan\n2 inf\n3 0x10\n4 1e999\n5 2.5e1x\n6 1.2.3\n7 12abc\n1.5e1x 2\n9 25\n");
  // (A message is cut at 80 characters: the second one loses its end to the long name.)
  std::string out = run({"DATA " + f});
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "0: Not a number {inf} in column 2 of " + upper(f) + ", line 2, read as missing\n");
  EXPECT_EQ(out.find("0: Not a number {1.5e1x} in column 1 of " + upper(f) + ", line 8, read"), out.find('\n') + 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_EQ(ms(1), (M{1, 1, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(ys(1)[2], 0);
  EXPECT_EQ(g().dymax, 25);
}

// Numbers are converted without strtod, and must be the very same doubles:
// awkward decimals, a leading "+", underflow and overflow included.
TEST_F(Data, ValuesAreTheDoublesStrtodGives) {
  const std::vector<std::string> words = {
      "0.1", "+5", "-.5", "1.", "3.14159265358979323846", "123456789012345678901234567890",
      "2.2250738585072011e-308", "4.9e-324", "1e-320", "1e-400", "1.7976931348623157e308",
      "-0", "7E+2", "7e-2"};
  std::string text;
  for (auto &w : words) text += w + "\n";
  std::string f = file("s.dat", text);
  EXPECT_EQ(run({"DATA " + f + " D1=C1,*"}), "");
  ASSERT_EQ(ys(1).size(), words.size());
  for (size_t i = 0; i < words.size(); i++) {
    double want = std::strtod(words[i].c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&ys(1)[i], &want, sizeof want), 0) << words[i];
  }
}

// DATA is not bounded by a count: a file of more values than the old limit of
// 2,000,000 is read whole.
TEST_F(Data, AFileOfMillionsOfValuesIsReadWhole) {
  std::string text;
  const int n = 1000001;
  for (int i = 0; i < n; i++) text += std::to_string(i) + " 2\n";
  std::string f = file("big.dat", text);
  EXPECT_EQ(run({"DATA " + f}), "");
  ASSERT_EQ(ds(1).np(), n);
  EXPECT_EQ(xs(1).back(), n - 1);
  EXPECT_EQ(g().dxmax, n - 1);
}

// Only when memory runs out does reading stop, with the message; the points
// read so far are kept. Run in a child whose address space is capped (the
// sanitizers need the whole address space, so not under them).
TEST_F(Data, RunningOutOfMemoryStopsReadingWithTheMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space cap is no use under AddressSanitizer";
#else
  std::string text;
  for (int i = 0; i < 2000000; i++) text += "1 2\n";
  std::string f = file("huge.dat", text);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        mem_install({}); // as in kzat, where a failed allocation is otherwise fatal
        struct rlimit r {};
        getrlimit(RLIMIT_AS, &r);
        std::ifstream st("/proc/self/statm");
        size_t pages = 0;
        st >> pages;
        r.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + (24u << 20);
        setrlimit(RLIMIT_AS, &r);
        graph_command("DATA " + f);
        std::fflush(stdout);
        const dataset_rec *d = graph_get().ds[1].get();
        std::_Exit(d && d->np() > 0 && d->np() < 2000000 && d->y.size() == d->x.size() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "Too many points in \\{.*HUGE.DAT\\}, reduce points");
#endif
}

TEST_F(Data, ALongLineIsReadWhole) {
  std::string f = file("e.dat", "1" + std::string(5000, ' ') + "2 3\n4 5 6\n");
  EXPECT_EQ(run({"DATA " + f}), "");
  EXPECT_EQ(ys(1), (V{2, 5}));
  EXPECT_EQ(ys(2), (V{3, 6}));
}

TEST_F(Data, AMissingFileGivesNoPoints) {
  std::string f = (dir / "none.dat").string();
  EXPECT_EQ(run({"DATA " + f + " D1"}), "0: Unable to open data file {" + upper(f) + "} \n"
                                         "0: Reason: No such file or directory\n");
  EXPECT_EQ(g().ds[1], nullptr);
}

TEST_F(Data, LetFromToMakesAHundredAndOneSteps) {
  run({"LET D1 = SIN(X) FROM 0 TO 10"});
  EXPECT_EQ(let(g().lets[0].text), "");
  ASSERT_EQ(ds(1).np(), 101);
  EXPECT_DOUBLE_EQ(xs(1)[1], 0.1);
  EXPECT_DOUBLE_EQ(xs(1)[100], 10);
  EXPECT_DOUBLE_EQ(ys(1)[50], std::sin(5.0));
  EXPECT_DOUBLE_EQ(g().dxmax, 10);
  EXPECT_EQ(let("LET D1 = X*2 FROM 1 TO 2 STEP 0.5"), "0: Over Writing DATASET 1 \n");
  EXPECT_EQ(ys(1), (V{2, 3, 4}));
}

TEST_F(Data, LetOverADataSetFollowsItsPresentPoints) {
  std::string f = file("f.dat", "1 5\n2 *\n3 7\n");
  run({"DATA " + f});
  EXPECT_EQ(let("LET D2 = D1*2"), "");
  EXPECT_EQ(xs(2), (V{1, 3}));
  EXPECT_EQ(ys(2), (V{10, 14}));
  // A set with fewer points leaves the rest out instead of reading past it.
  let("LET D3 = X FROM 0 TO 1 STEP 1");
  EXPECT_EQ(let("LET D4 = D1+D3"), "");
  EXPECT_EQ(xs(4), (V{1}));
  EXPECT_EQ(ys(4), (V{5}));
}

TEST_F(Data, LetOnALogAxisCountsSteps) {
  run({"XAXIS LOG"});
  EXPECT_EQ(let("LET D1 = X FROM 1 TO 1000 STEP 50"), "");
  const V x = xs(1);
  ASSERT_GE(x.size(), 2u);
  EXPECT_LE(x.size(), 100u);
  EXPECT_NEAR(x[1] / x[0], 1.18, 1e-12);
  EXPECT_DOUBLE_EQ(x.back(), 1000);
  EXPECT_LT(x[x.size() - 2], 1000);
  EXPECT_EQ(let("LET D2 = X FROM 1 TO 10 STEP 4"),
            "0: Due to LOG xaxis stepsize is taken as number of steps (set to 60)\n");
  EXPECT_DOUBLE_EQ(xs(2).back(), 10);
  EXPECT_EQ(let("LET D3 = X FROM 5 TO 5 STEP 50"), "");
  EXPECT_EQ(xs(3), (V{5}));
}

TEST_F(Data, LetPointsWithoutAValueAreMissing) {
  // Outside the domain of the formula there is a gap, not a line along the edge.
  EXPECT_EQ(let("LET D1 = SQRT(X) FROM -1 TO 1 STEP 1"), "");
  EXPECT_EQ(xs(1), (V{-1, 0, 1}));
  EXPECT_EQ(ms(1), (M{1, 0, 0}));
  EXPECT_EQ(ys(1)[2], 1);
  EXPECT_EQ(g().dxmin, 0);
  EXPECT_EQ(let("LET D2 = SQRT(D1-1)"), "");
  EXPECT_EQ(xs(2), (V{0, 1}));
  EXPECT_EQ(ms(2), (M{1, 0}));
}

TEST_F(Data, ALetStepOfZeroEnds) {
  EXPECT_EQ(let("LET D1 = X FROM 2 TO 2"), "");
  EXPECT_EQ(xs(1), (V{2}));
  EXPECT_EQ(let("LET D2 = X FROM 0 TO 1 STEP 0"), "0: LET step does not lead from 0 to 1 {LET D2 = X FROM 0 TO 1 STEP 0}\n");
  EXPECT_EQ(g().ds[2], nullptr);
  // A step away from the end makes no points (and no endless walk).
  EXPECT_EQ(let("LET D2 = X FROM 0 TO 1 STEP -1"), "");
  EXPECT_EQ(ds(2).np(), 0);
  EXPECT_EQ(let("LET D2 = X FROM 0 TO 1E30 STEP 1"),
            "0: Too many points in LET (at most 2000000) {LET D2 = X FROM 0 TO 1E30 STEP 1}\n");
}

TEST_F(Data, FaultyLetLinesAreReported) {
  EXPECT_EQ(let("LET D1 X"), "0: LET D1 X\n0: Found {X} When expecting {=} at token 3 \n");
  EXPECT_EQ(let("LET D1 = X FROM 0 UPTO 1"), "0: Found token {UPTO} Wanted {TO} \n");
  EXPECT_EQ(let("LET D1 = 3"), "0: Expecting    FROM exp TO exp [ STEP exp] \n"
                               "0: or expression containing Dataset d1,d2 etc\n"
                               "0: But only got {LET D1 = 3}\n");
  EXPECT_EQ(let("LET D0 = X FROM 0 TO 1"), "0: Data set number 0 out of range 1..100, LET ignored \n");
  EXPECT_EQ(g().ndata, 0);
}

// Points a BIGFILE argument streams, "*" for a missing one.
std::string stream(const std::string &arg) {
  std::string out;
  if (!bigfile_open(arg)) return "unopened";
  double x, y;
  int m;
  char buf[64];
  while (bigfile_next(x, y, m)) {
    if (m) out += "* ";
    else {
      std::snprintf(buf, sizeof buf, "%g,%g ", x, y);
      out += buf;
    }
  }
  bigfile_close();
  return out;
}

TEST_F(Data, BigfileStreamsColumnsCountsAndSeries) {
  std::string f = file("g.dat", "\" comment\n1 10 100\n2 *\n3\n4 40 400 ! four\n");
  EXPECT_EQ(stream(f), "1,10 * 4,40 "); // the short line is passed over
  EXPECT_EQ(stream(f + ",1,3"), "1,100 4,400 ");
  EXPECT_EQ(stream(f + ",0,2"), "1,10 * 3,40 ");
  EXPECT_EQ(stream(f + ",1,*"), "1,1 2,10 3,100 4,2 * 6,3 7,4 8,40 9,400 ");
  testing::internal::CaptureStdout();
  EXPECT_EQ(stream(f + ",1,0"), "unopened");
  EXPECT_EQ(stream(f + "x"), "unopened");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "0: Expecting \"file.name,xcoloumn,ycolumn\" found [" + f + ",1,0] \n"
            "0: Unable to open data file {" + f + "x} \n");
}

// BIGFILE reads by the same rule as DATA: its header is no point, its
// columns may be named, and every missing mark (not only a leading "*") is a gap.
TEST_F(Data, BigfileTakesHeadersNamesAndTheMissingMarks) {
  std::string f = file("h.csv", "t,level,flow\n1,10,-\n2,NA,20\n3,-,30\n4,,40\n5,50,x\n");
  EXPECT_EQ(stream(f), "1,10 * * * 5,50 ");
  EXPECT_EQ(stream(f + ",t,flow"), "* 2,20 3,30 4,40 * ");
  testing::internal::CaptureStdout();
  EXPECT_EQ(stream(f + ",t,height"), "unopened");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Column {height} is not in the header"), std::string::npos) << out;
  EXPECT_NE(out.find("The header names: t, level, flow"), std::string::npos) << out;
}


// A CSV file as spreadsheets write it (byte-order mark, CRLF, a header with
// quoted names, NA and empty gaps, a quoted number) reads by column names as
// the header-less numeric file does by numbers.
TEST_F(Data, CsvWithAHeaderReadsByColumnNames) {
  std::string csv = file("t.csv", "\xEF\xBB\xBF\"Time (s)\",\"Height\",err\r\n"
                                  "1,10,0.5\r\n2,NA,0.5\r\n3,\"30\",\r\n4,,1\r\n");
  std::string dat = file("t.dat", "1 10 0.5\n2 * 0.5\n3 30 -\n4 - 1\n");
  EXPECT_EQ(run({"DATA " + csv + " D1=\"Time (s)\",\"height\" D2=\"time (s)\",ERR"}), "");
  EXPECT_EQ(run({"DATA " + dat + " D3=C1,C2 D4=C1,C3"}), "");
  EXPECT_EQ(ys(1), ys(3));
  EXPECT_EQ(ms(1), (M{0, 1, 0, 1}));
  EXPECT_EQ(ms(1), ms(3));
  EXPECT_EQ(ys(2), ys(4));
  EXPECT_EQ(ms(2), ms(4));
  EXPECT_EQ(xs(2), (V{1, 2, 3, 4}));
  // Unnamed sets take the columns after the first, the header not a point.
  EXPECT_EQ(run({"DATA " + csv}), "");
  EXPECT_EQ(ds(5).np(), 4);
  EXPECT_EQ(ys(5), ys(1));
}

TEST_F(Data, SeparatorsAndHeadersAreFoundFromTheFirstLine) {
  struct Case {
    const char *text;
    V y;
    M m;
  };
  const Case cases[] = {
      {"x;y\n1;2,5\n2;\n", {2.5, 0}, {0, 1}},      // semicolon, with a decimal comma
      {"x\ty\n1\t2\n2\t\t\n", {2, 0}, {0, 1}},   // tab: an empty field is a gap
      {"time value\n1 2\n2 NaN\n", {2, 0}, {0, 1}}, // blanks
      {"! notes\n\"quoted comment\n1,,3\n4,5,6\n", {0, 5}, {1, 0}}, // comma, no header
      {"1,2\n3,4 5\n", {2, 4}, {0, 0}},             // numbers the classic way stay classic
      {"2024-01-01,3\n2024-01-02T12:00Z,4\n", {3, 4}, {0, 0}},
  };
  for (const Case &c : cases) {
    std::string f = file("s.dat", c.text);
    run({"DATA " + f + " D1=C1,C2"});
    EXPECT_EQ(ys(1), c.y) << c.text;
    EXPECT_EQ(ms(1), c.m) << c.text;
  }
  std::string f = file("d.dat", "day value\n2024-01-01 12:00 3\n2024-01-02 4\n");
  EXPECT_EQ(run({"DATA " + f + " D1=day,value"}), "");
  EXPECT_EQ(xs(1), (V{1704110400, 1704153600}));
  EXPECT_EQ(ys(1), (V{3, 4}));
}

TEST_F(Data, AColumnNameNotInTheHeaderIsReportedWithTheNames) {
  std::string f = file("n.csv", "time,value\n1,2\n");
  EXPECT_EQ(run({"DATA " + f + " D1=time,height D2=time,value"}),
            "0: Column {HEIGHT} is not in the header of {" + upper(f) + "}\n0: The header names: time, value\n");
  EXPECT_EQ(g().ds[1], nullptr);
  EXPECT_EQ(ys(2), (V{2}));
  std::string plain = file("p.dat", "1 2\n");
  EXPECT_EQ(run({"DATA " + plain + " D1=time,value"}).substr(0, 50),
            std::string("0: Column {TIME}: data file {" + upper(plain) + "} has no header").substr(0, 50));
  // The older letter-and-number form still names a column number.
  EXPECT_EQ(run({"DATA " + plain + " D3=X1,Y2"}), "");
  EXPECT_EQ(ys(3), (V{2}));
}

} // namespace
