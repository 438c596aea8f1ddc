// A fixture for the statement compiler: a fresh variable store, subroutine
// table and marker tables, lines tokenized as the driver does, the record
// listed, and everything msg_printf printed collected (without the source echo).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kzat/compiler/compile.h"
#include "kzat/driver/driver.h"
#include "kzat/driver/exprlink.h"
#include "kzat/base/msg.h"
#include "lib/expr/sub.h"
#include "lib/expr/token.h"
#include "lib/expr/var.h"

class CompileTest : public ::testing::Test {
protected:
  std::string out;          // messages printed while compiling
  std::vector<int32_t> rec; // the last record
  int stored = 0;           // stored line index of the last line compiled

  void SetUp() override {
    exprlink_install();
    compile_set_include(include_open);
    var_reset();
    sub_clear();
    markers_reset();
    compile_eof_check();
    msg_reset();
    zat_debug = 0;
    zat_trace = 1; // no source echo: the text buffer holds no script here
    compile_keep_listing(true);
  }
  void TearDown() override {
    flush();
    compile_eof_check();
    zat_trace = 0;
    compile_keep_listing(false);
  }

  // Compiles one line as the next stored line and returns its listing; the
  // messages are appended to out.
  std::string line(const std::string &text) {
    rec.clear();
    testing::internal::CaptureStdout();
    token_space();
    compile_line(++stored, text.c_str(), token_words(text), rec);
    std::fflush(stdout);
    out += testing::internal::GetCapturedStdout();
    return compile_listing();
  }
  // Compiles lines in order; returns the listing of the last one.
  std::string lines(std::initializer_list<const char *> texts) {
    std::string last;
    for (const char *t : texts) last = line(t);
    return last;
  }
  // Ends a pending message that has no line end of its own.
  void flush() {
    testing::internal::CaptureStdout();
    msg_out("\n");
    std::fflush(stdout);
    out += testing::internal::GetCapturedStdout();
  }
  // The messages of the end-of-file check.
  std::string eof() {
    testing::internal::CaptureStdout();
    compile_eof_check();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

// Listing of a number item, a constant item.
inline std::string num(const char *n) { return std::string("EXPR 3: NUM ") + n; }
inline std::string cst(int64_t v) { return "CONST " + std::to_string(static_cast<int32_t>(v)); }
