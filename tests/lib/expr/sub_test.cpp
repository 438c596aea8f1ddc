/*
 * Checks calls of user subroutines from compiled expressions, with plain functions in the place of
 * stored program lines. A test defines a name with its parameters and a range of lines, puts
 * functions at the lines of the body and evaluates a call. The evaluator then binds the arguments
 * in a new local frame and runs the lines through the run_line hook, where the functions read
 * their parameters and set the return value. A body may evaluate again, so value stack and frames
 * have to survive nesting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "expr_fixture.h"

namespace {

// A stand-in executor: stored line n runs lines[n].
class SubTest : public ExprTest {
protected:
  // Static because the run_line hook is a lambda without captures.
  static inline std::map<int, std::function<void()>> lines;

  void SetUp() override {
    ExprTest::SetUp();
    // The functions of the previous test hold references to its local variables, which are gone by
    // now.
    lines.clear();
    ExprVariant v = general_kzat();
    v.hooks.run_line = [](int &line) {
      auto it = lines.find(line);
      if (it != lines.end()) it->second();
    };
    use(v);
  }

  // Defines name(params) on lines start .. start + body + 1, as the statement compiler does.
  int define(const char *name, std::vector<const char *> params, int start, int body) {
    int n = sub_def(name);
    var_set_local();
    for (const char *p : params) sub_param(n, p);
    var_set_global();
    sub_set_startend(n, start, start + body + 1);
    return n;
  }
  void end_definition() { var_clear_local(); }
  // Evaluates p on top of whatever the stack holds, as a body line does.
  static double nested(const std::vector<int32_t> &p) {
    int cp = 0, type = 0;
    double v = 0;
    std::string s;
    eval(p, cp, v, s, type);
    return v;
  }
};

TEST_F(SubTest, ArgumentsBindToLocalsInOrder) {
  double x = 0;
  std::string n;
  define("F", {"X", "N$"}, 10, 1);
  end_definition();
  lines[11] = [&] {
    // Local variables are numbered from 200 in the order of the parameters.
    x = var_get(200);
    var_getstr(201, n);
    sub_set_return(x * 2);
  };
  EXPECT_EQ(run("F(2,\"A\")", 1).value, 4);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(n, "A");
  EXPECT_EQ(var_frame_depth(), 0);
  EXPECT_EQ(messages, "");
}

TEST_F(SubTest, RecursionKeepsEachLevelsParameters) {
  define("FACT", {"N"}, 1, 1);
  std::vector<int32_t> step = compile("N*FACT(N-1)");
  end_definition();
  std::vector<double> seen_after;
  lines[2] = [&] {
    if (var_get(200) <= 1) {
      sub_set_return(1);
      return;
    }
    double v = nested(step);
    // Read after the inner call has returned, so the values appear from the innermost level
    // outwards; a shared parameter would show the same number each time.
    seen_after.push_back(var_get(200));
    sub_set_return(v);
  };
  EXPECT_EQ(run("FACT(5)+1", 1).value, 121);
  EXPECT_EQ(seen_after, (std::vector<double>{2, 3, 4, 5}));
  EXPECT_EQ(messages, "");
}

TEST_F(SubTest, EveryReturnRunsAndTheLastWins) {
  define("G", {}, 20, 2);
  end_definition();
  lines[21] = [] { sub_set_return(1); };
  lines[22] = [] { sub_set_return(2); };
  EXPECT_EQ(run("G()", 1).value, 2);
}

TEST_F(SubTest, MissingArgumentsAreReported) {
  define("H", {"A", "B"}, 30, 1);
  end_definition();
  lines[31] = [] { sub_set_return(var_get(200) + var_get(201)); };
  // Too few arguments pass the compiler and are noticed only at the call. B then reads as 0, which
  // gives 5 + 0.
  EXPECT_EQ(run("H(5)", 1).value, 5);
  EXPECT_EQ(messages, "parameters in sub_call, not enough **\n");
}

TEST_F(SubTest, RedefinitionHidesTheOldEntry) {
  int first = define("F", {}, 1, 1);
  end_definition();
  std::vector<int32_t> old_call = compile("F()");
  int second = define("F", {}, 5, 1);
  end_definition();
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(sub_name(first), "^");
  lines[2] = [] { sub_set_return(1); };
  lines[6] = [] { sub_set_return(2); };
  EXPECT_EQ(run(old_call).value, 1);
  EXPECT_EQ(run("F()", 1).value, 2);
  int typ = 0, np = 0;
  EXPECT_EQ(sub_find("F", &typ, &np), second);
  EXPECT_EQ(sub_find("G", &typ, &np), 0);
}

TEST_F(SubTest, RunawayRecursionStopsWithAMessage) {
  define("LOOP", {"N"}, 40, 1);
  std::vector<int32_t> again = compile("LOOP(N+1)");
  end_definition();
  int calls = 0;
  lines[41] = [&] {
    calls++;
    nested(again);
  };
  EXPECT_EQ(run("LOOP(1)", 1).value, 0);
  // The frame limit lets 100 calls run their body. The next one is refused, and all frames must be
  // released on the way back.
  EXPECT_EQ(calls, 100);
  EXPECT_NE(messages.find("Too many nested local frames (at most 100) \n"), std::string::npos);
  EXPECT_EQ(var_frame_depth(), 0);
}

TEST_F(SubTest, ARangeForAMissingEntryIsRefused) {
  sub_set_startend(3, 1, 2);
  sub_set_startend(-1, 1, 2);
  EXPECT_EQ(messages, "idx is out of range \nidx is out of range \n");
}

} // namespace
