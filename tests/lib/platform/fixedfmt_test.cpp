// The fixed formatter against the C library's printf: the same bytes for the
// numbers the picture writers pass, ties and cut buffers included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "lib/platform/fixedfmt.h"

namespace {

std::string by_printf(double d, int prec) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*f", prec, d);
  return buf;
}

std::string by_fixed(double d, int prec) {
  char buf[128];
  EXPECT_GE(fixed_write(buf, sizeof buf, d, prec), 0) << d;
  return buf;
}

TEST(FixedFormat, SpecsOfOneFixedConversionOnly) {
  const struct { const char *fmt; int prec; } cases[] = {
      {"%f", 6}, {"%.3f", 3}, {"%.18f", 18}, {"%.f", 0}, {"%.*f", fixed_star},
      {"%g", -1}, {"%f ", -1}, {"x%f", -1}, {"%5f", -1}, {"%.123f", -1}, {"%.*g", -1}, {"%lf", -1}, {"", -1}};
  for (const auto &c : cases) EXPECT_EQ(fixed_spec(c.fmt), c.prec) << c.fmt;
}

TEST(FixedFormat, SameDigitsAsPrintf) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> any(-2000.0, 2000.0);
  for (int i = 0; i < 20000; ++i) {
    // Coordinates in 1/256 steps round at exact ties; the others do not.
    double tie = static_cast<double>(static_cast<long>(rng() % 2000000) - 1000000) / 256.0;
    double d = any(rng);
    double small = d * 1e-9;
    for (int prec : {0, 3, 6, 18}) {
      ASSERT_EQ(by_fixed(tie, prec), by_printf(tie, prec)) << tie << " " << prec;
      ASSERT_EQ(by_fixed(d, prec), by_printf(d, prec)) << d << " " << prec;
      ASSERT_EQ(by_fixed(small, prec), by_printf(small, prec)) << small << " " << prec;
    }
  }
  // Whole numbers of 2^-k on either side of the exact path's 2^-16, carries
  // into the whole part (1023/1024 to two places) among them.
  for (int k = 0; k <= 18; ++k)
    for (int i = 0; i < 400; ++i) {
      double d = std::ldexp(static_cast<double>(static_cast<long>(rng() % (1L << 40)) - (1L << 39)), -k);
      double near = std::ldexp(static_cast<double>((1L << k) - 1 - i % 3), -k);
      for (int prec : {0, 1, 2, 5, 6, 15, 16, 17, 30}) {
        ASSERT_EQ(by_fixed(d, prec), by_printf(d, prec)) << d << " " << prec;
        ASSERT_EQ(by_fixed(near, prec), by_printf(near, prec)) << near << " " << prec;
      }
    }
  for (double d : {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.0078125, 1e16, -9.999999e16, 1e-300, 68719476735.5, 68719476736.5, -1e-7})
    for (int prec : {0, 1, 6, 18, 60}) EXPECT_EQ(by_fixed(d, prec), by_printf(d, prec)) << d << " " << prec;
}

TEST(FixedFormat, CutsAndCountsAsSnprintf) {
  char buf[8] = "xxxxxxx";
  EXPECT_EQ(fixed_write(buf, 5, 123.456, 6), 10);
  EXPECT_STREQ(buf, "123.");
  EXPECT_EQ(fixed_write(buf, 0, 1.0, 6), 8);
  EXPECT_STREQ(buf, "123.");  // nothing written into no room
}

TEST(FixedFormat, LeavesToPrintfWhatItDoesNotWrite) {
  char buf[128];
  for (double d : {double(NAN), double(INFINITY), -double(INFINITY), 1e17, 1e300}) EXPECT_EQ(fixed_write(buf, sizeof buf, d, 6), -1) << d;
  EXPECT_EQ(fixed_write(buf, sizeof buf, 1.0, 61), -1);
  EXPECT_EQ(fixed_write(buf, sizeof buf, 1.0, -1), -1);
}

}  // namespace
