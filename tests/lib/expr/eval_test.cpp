/*
 * Drives the evaluator from source text to result: a text is compiled to a vector of words, and
 * eval runs these on a value stack to give a number cell or a string, with type 1 for numbers and
 * 2 for strings. Some tests pass hand-made words instead, to see how broken code is reported.
 * Printed messages gather in one shared string, so a test that provokes several clears it between
 * checks. Variables and hooks are global too, and the fixture renews them before each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "expr_fixture.h"
#include "lib/expr/fn.h"
#include "lib/expr/rng.h"

namespace {

class EvalTest : public ExprTest {};

struct Numeric {
  const char *text;
  double value;
};

// What the random and text-reading functions give, and what they say.
TEST_F(EvalTest, RandomNumbersAndValReportWhatTheyCannotDo) {
  // The same seed must give the same numbers, so after the second rng_seed the two calls are
  // repeated in the same order.
  rng_seed(5);
  double a = run("RND(10)", 1).value;
  double n = run("RNDN(100,0.5)", 1).value;
  rng_seed(5);
  EXPECT_EQ(run("RND(10)", 1).value, a);
  EXPECT_EQ(run("RNDN(100,0.5)", 1).value, n);
  EXPECT_GE(a, 0);
  EXPECT_LT(a, 10);
  EXPECT_NEAR(n, 100, 5);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(run("RND(0)", 1).value, 0);
  EXPECT_EQ(messages, "RND needs a number above 0, got 0 \n");
  messages.clear();
  EXPECT_EQ(run("VAL(\"x1\")", 1).value, 0);
  EXPECT_EQ(messages, "No number at the start of {x1}, VAL gives 0 \n");
  messages.clear();
  // A missing argument is found while compiling. The compiled vector comes back empty, eval has
  // nothing to run and the type stays 0. The 30 characters compared end just after "want=3", which
  // leaves out the text that follows.
  EXPECT_EQ(run("DATE(2024,1)", 1).type, 0);
  EXPECT_EQ(messages.substr(0, 30), "Too few paramters got=2 want=3");
}

TEST_F(EvalTest, OperatorsAndNumericFunctions) {
  int type = 1;
  var_set(var_add("A", &type), 1);
  var_set(var_add("B", &type), 2);
  // Operators of equal rank group from the left, so 2^3^2 is 8^2 = 64, and a sign binds tighter
  // than ^, so -2^2 is 4. Comparisons and .OR. share one rank: A=1 .OR. B=2 is ((A=1) .OR. B)=2,
  // that is 1=2, which gives 0 unless brackets are set. INT cuts towards zero (-2.7 gives -2),
  // while FIX goes down (-2.5 gives -3).
  const Numeric cases[] = {
      {"1+2*3", 7},       {"(1+2)*3", 9},      {"2^3^2", 64},        {"-2^2", 4},
      {"2*-3", -6},       {"10-4-3", 3},       {"8/4/2", 1},         {"1+2=3", 1},
      {"--3", 3},         {"-ABS(-2)", -2},    {"ABS -3", 3},        {"2<3", 1},
      {"3<=3", 1},        {"4>=5", 0},         {"2>1", 1},           {"1<>2", 1},
      {"1 .AND. 0", 0},   {"0 .OR. 2", 1},     {"A=1 .OR. B=2", 0},  {"(A=1) .OR. (B=2)", 1},
      {"1.5E-3*1000", 1.5}, {"2E+3", 2},       {"INT(2.7)", 2},      {"FIX(-2.5)", -3},
      {"SQR(3)", 9},      {"SQRT(16)", 4},     {"SIN(0)", 0},        {"COS(0)", 1},
      {"EXP(0)", 1},      {"LOG10(100)", 2},   {"ATN(0)", 0},        {"LEN(\"ABC\")", 3},
      {"LEN(\"\")", 0},   {"\"A\"=\"A\"", 1},  {"\"A\"=\"B\"", 0},
      {"INT(-2.7)", -2},  {"SGN(-3)", -1},     {"SGN(0)", 0},        {"SGN(0.1)", 1},
      {"NOT(0)", 1},      {"NOT(-2)", 0},      {"VAL(\" 12.5ab\")", 12.5}, {"VAL(\"-.5e1\")", -5},
      {"DATE(2024,1,31)", 1706659200}, {"DATE(2024,1,31,12,30,5)", 1706704205},
      {"LEN(FORMAT$(DATE(2024,3,1),\"%b %Y\"))", 8},
  };
  for (const Numeric &c : cases) {
    Result r = run(c.text, 1);
    EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.type, 1) << c.text;
  }
  // 2E+3 is cut at its "+" and reads as 2: no longer in silence.
  EXPECT_EQ(messages, "Not a number {2E+3}, read as 2 \n");
}

TEST_F(EvalTest, DivideByZeroKeepsTheDividend) {
  // The division is skipped and its left operand stays as the result, so evaluation goes on with 7
  // after the message.
  EXPECT_EQ(run("7/0", 1).value, 7);
  EXPECT_EQ(messages, "Divide by zero 7 0 \n");
}

struct Text {
  const char *text;
  const char *value;
};

TEST_F(EvalTest, StringFunctionsStayInsideTheirString) {
  // Positions count from 1. RIGHT$ takes the position to start from, not a length: 2 in HELLO
  // gives ELLO. SEG$ includes both its ends, and a start past the end, or an end before the start,
  // gives an empty string. 1E30 does not fit an int, so a count has to be limited before it is
  // converted.
  const Text cases[] = {
      {"RIGHT$(\"HELLO\",2)", "ELLO"},     {"LEFT$(\"HELLO\",2)", "HE"},
      {"SEG$(\"HELLO\",2,4)", "ELL"},      {"\"A\"+\"B\"", "AB"},
      {"CHR$(65)", "A"},                   {"NUM$(2.5)", "2.5 "},
      {"NUM1$(2.5)", "2.5"},               {"LEFT$(\"HELLO\",-1)", ""},
      {"LEFT$(\"HELLO\",99)", "HELLO"},    {"LEFT$(\"HELLO\",1E30)", "HELLO"},
      {"RIGHT$(\"HELLO\",0)", "HELLO"},    {"RIGHT$(\"HELLO\",6)", ""},
      {"RIGHT$(\"HELLO\",99)", ""},        {"RIGHT$(\"HELLO\",-1E30)", "HELLO"},
      {"SEG$(\"HELLO\",-3,2)", "HE"},      {"SEG$(\"HELLO\",4,99)", "LO"},
      {"SEG$(\"HELLO\",4,2)", ""},         {"SEG$(\"HELLO\",9,12)", ""},
      {"SEG$(\"\",1,1)", ""},              {"LEFT$(\"AB\"+\"CD\",3)", "ABC"},
  };
  for (const Text &c : cases) {
    Result r = run(c.text, 2);
    EXPECT_EQ(r.text, c.value) << c.text;
    EXPECT_EQ(r.type, 2) << c.text;
  }
  // POS answers with a position in the whole string, not one relative to the start of the search:
  // looking for L from 4 gives 4. A start below 1 acts as 1, and 0 means not found.
  const Numeric positions[] = {
      {"POS(\"HELLO\",\"L\",1)", 3}, {"POS(\"HELLO\",\"L\",4)", 4},  {"POS(\"HELLO\",\"Z\",1)", 0},
      {"POS(\"HELLO\",\"L\",-5)", 3}, {"POS(\"HELLO\",\"L\",99)", 0}, {"POS(\"HELLO\",\"LO\",1)", 4},
  };
  for (const Numeric &c : positions) EXPECT_EQ(run(c.text, 1).value, c.value) << c.text;
  EXPECT_EQ(messages, "");
}

TEST_F(EvalTest, ConversionsCarryA32BitWord) {
  // The 32-bit word travels in the double of a number cell, and eval_cell_word takes it out again.
  // For the grey, 0.5 * 255 = 127.5 is cut to 127, or 7F, in each of the three low bytes. CVTINT
  // rounds down, so -0.5 gives -1 and not 0.
  EXPECT_EQ(eval_cell_word(run("CVTGREY(0.5)", 1).value), 0x017F7F7F);
  EXPECT_EQ(eval_cell_word(run("CVTINT(3.9)", 1).value), 3);
  EXPECT_EQ(eval_cell_word(run("CVTINT(-0.5)", 1).value), -1);

  // A constant outside an expression: eval takes the code 8 and its word, moves cp from 0 to 2 and
  // leaves the 99 unread. Type and text keep what the caller had put in them.
  std::vector<int32_t> constant = {8, 0x01FF0000, 99};
  int cp = 0, type = 5;
  double cell = 0;
  std::string text = "kept";
  eval(constant, cp, cell, text, type);
  EXPECT_EQ(cp, 2);
  EXPECT_EQ(eval_cell_word(cell), 0x01FF0000);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(text, "kept");
}

TEST_F(EvalTest, VariablesAndStringVariables) {
  int type = 0;
  int a = var_add("A", &type), s = var_add("S$", &type);
  var_set(a, 4);
  var_setstr(s, "HELLO");
  EXPECT_EQ(run("A*A+1", 1).value, 17);
  EXPECT_EQ(run("LEFT$(S$,A-1)", 2).text, "HEL");
  EXPECT_EQ(run("S$+\"!\"", 2).text, "HELLO!");
  EXPECT_EQ(run("S$=\"HELLO\"", 1).value, 1);
}

TEST_F(EvalTest, HooksServeKzatBuiltIns) {
  // Static, so that the hook below can reach it without a capture.
  static std::string looked_up;
  ExprVariant v = general_kzat();
  v.hooks.device_type = [] { return std::string("HARDCOPY, HPGL, VAX, PC"); };
  v.hooks.color_by_name = [](const char *name) {
    looked_up = name;
    return int32_t{0x01FF0000};
  };
  v.hooks.map_x = [](double x) { return 10 * x; };
  // The hook hands back y2 before y1. With these numbers the width is x2 - x1 = 3, the depth is y1
  // with its sign, -0.5, and the height is y2 = 2.
  v.hooks.text_measure = [](const char *, double &x1, double &x2, double &y2, double &y1) {
    x1 = 1, x2 = 4, y2 = 2, y1 = -0.5;
  };
  v.hooks.current_point = [](double &x, double &y) { x = 3, y = 7; };
  use(v);
  EXPECT_EQ(run("DEVICE$()", 2).text, "HARDCOPY, HPGL, VAX, PC");
  EXPECT_EQ(eval_cell_word(run("CVTCOLOR(\"red\")", 1).value), 0x01FF0000);
  // The name was quoted in lower case, yet the hook receives it in capitals.
  EXPECT_EQ(looked_up, "RED");
  EXPECT_EQ(run("XG(2)", 1).value, 20);
  EXPECT_EQ(run("TWIDTH(\"x\")+TDEPTH(\"x\")+THEIGHT(\"x\")", 1).value, 3 - 0.5 + 2);
  EXPECT_EQ(run("XPOS()*YPOS()", 1).value, 21);
  // Without hooks the built-ins stay neutral.
  use(general_kzat());
  EXPECT_EQ(run("DEVICE$()", 2).text, "");
  EXPECT_EQ(run("YG(2)", 1).value, 2);
}

TEST_F(EvalTest, DateAndTimeComeFromTheLocalClock) {
  const char *old = std::getenv("TZ");
  // Copied before setenv, which may overwrite or move the text that getenv pointed to.
  std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(fn_date_text(1797861909), "Mon Dec 21 2026");
  EXPECT_EQ(fn_time_text(1797861909), "14:05:09 ");
  EXPECT_EQ(fn_date_text(1796479200), "Sat Dec  5 2026");
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  // The C library reads TZ again at tzset, so the zone is put back before the built-ins are
  // compared with the local clock.
  tzset();

  EXPECT_EQ(run("DATE$()", 2).text, fn_date_text(std::time(nullptr)));
  std::string clock = run("TIME$()", 2).text;
  ASSERT_EQ(clock.size(), 9u);
  // The time moves on between two calls, so only its shape is checked: digits in pairs, two colons
  // and a closing blank.
  for (int i : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(clock[i] >= '0' && clock[i] <= '9') << clock;
  EXPECT_EQ(clock.substr(2, 1) + clock.substr(5, 1) + clock.substr(8), ":: ");
}

TEST_F(EvalTest, StackUnderflowIsReportedAndReset) {
  // An expression with a body of no words leaves no value to return. The run helper also checks
  // that eval_depth is back at 0, so each of these calls shows that the stack was reset for the
  // next one.
  EXPECT_EQ(run(std::vector<int32_t>{1, 0}).type, 0);
  EXPECT_EQ(messages, "Stack stuffed up in EVAL -1 \n");
  messages.clear();
  run(std::vector<int32_t>{1, 5, 13, 13, 13, 13, 62});
  EXPECT_NE(messages.find("Stack stuffed up in EVAL"), std::string::npos);
}

TEST_F(EvalTest, AFullValueStackAbandonsTheExpression) {
  // Sixty numbers of three words each make the body of 180 words, one value more than the stack
  // takes. The run helper still expects cp at the end, so an abandoned expression is stepped over
  // whole.
  std::vector<int32_t> p = {1, 180};
  for (int i = 0; i < 60; i++) {
    int32_t lo, hi;
    polish_split(1.0, lo, hi);
    p.insert(p.end(), {2, lo, hi});
  }
  Result r = run(p);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(messages, "Value stack full in EVAL (more than 59 entries) \n");
}

// Called directly because eval leaves cp at 0 when the first word is not the expression code 1,
// whereas run insists that cp reaches the end.
TEST_F(EvalTest, MalformedPcodeIsReported) {
  std::vector<int32_t> p = {3, 1};
  int cp = 0, type = 0;
  double v = 0;
  std::string s;
  eval(p, cp, v, s, type);
  EXPECT_EQ(cp, 0);
  EXPECT_EQ(messages, "PCODE, Expecting expression, v=3 cp=1 \n");
  messages.clear();
  run(std::vector<int32_t>{1, 2, 2, 0}); // a number item cut off by the body end
  EXPECT_EQ(messages, "PCODE, item at position=2 runs past the end of the expression \n");
  messages.clear();
  // The position counts from word 0 of the vector, header included: the unknown code 30 is word 5.
  run(std::vector<int32_t>{1, 4, 2, 0, 0, 30});
  EXPECT_EQ(messages, "Unrecognezed pcode exp prim 30 at position=5 \n");
}

TEST_F(EvalTest, ListingAndDump) {
  std::vector<int32_t> p = compile("LEFT$(\"AB\",1)", 2);
  // A nested header takes two words besides its body, so the length is (2 + 2) + (2 + 3) + 1 for
  // the function = 10. The dump below goes through the same words in one flat pass and shows the
  // argument headers as expressions of their own.
  EXPECT_EQ(polish_listing(p.data(), static_cast<int>(p.size()), 0), "EXPR 10: ARG 2: STR \"AB\" ARG 3: NUM 1 FN LEFT$");
  debug_polish(p.data(), static_cast<int>(p.size()), 0);
  EXPECT_EQ(messages,
            "Expression length 10 current point 0 \n"
            "Code=1 # Expression, length ??? \n"
            "Code=5 # String constant {AB} \n"
            "Code=1 # Expression, length ??? \n"
            "Code=2 # Floating point number        0 \n"
            "Code=71 # Built in function (with salt) {LEFT$} \n");
}

} // namespace
