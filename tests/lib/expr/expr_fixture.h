// A fixture for the expression library: a chosen program variant whose
// messages are collected, a fresh variable store and subroutine table, and
// short ways to compile and evaluate.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/expr/eval.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/sub.h"
#include "lib/expr/var.h"

class ExprTest : public ::testing::Test {
protected:
  static inline std::string messages; // everything the library printed

  static void collect(const char *text) { messages += text; }

  void use(ExprVariant v) {
    v.message = collect;
    general_install(v);
  }
  void SetUp() override {
    messages.clear();
    var_reset();
    sub_clear();
    polish_reset_errors();
    use(general_kzat());
  }
  void TearDown() override { general_install(general_kzat()); }

  // Compiles text at word 0 with the expected type; *type receives the compiled type.
  std::vector<int32_t> compile(const char *text, int expect = 1, int *type = nullptr) {
    std::vector<int32_t> p;
    int plen = 0;
    polish(text, p, plen, expect);
    EXPECT_EQ(plen, static_cast<int>(p.size()));
    if (type) *type = expect;
    return p;
  }
  std::string listing(const char *text, int expect = 1) {
    std::vector<int32_t> p = compile(text, expect);
    return polish_listing(p.data(), static_cast<int>(p.size()), 0);
  }

  struct Result {
    double value = 0; // the result cell
    std::string text; // the string result
    int type = 0;     // the result type
  };
  Result run(const std::vector<int32_t> &p) {
    Result r;
    int cp = 0;
    eval(p, cp, r.value, r.text, r.type);
    EXPECT_EQ(cp, static_cast<int>(p.size()));
    EXPECT_EQ(eval_depth(), 0);
    return r;
  }
  Result run(const char *text, int expect = 0) { return run(compile(text, expect)); }
};
