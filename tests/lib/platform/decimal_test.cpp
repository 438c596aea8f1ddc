// The fast decimal reading against from_chars: the same value and the same
// end wherever it answers, and no answer where it could not be exact.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "lib/platform/decimal.h"

namespace {

void expect_as_from_chars(const std::string &t) {
  double fast = 0, full = 0;
  const char *end = decimal_exact(t.data(), t.data() + t.size(), fast);
  ASSERT_NE(end, nullptr) << t;
  auto [at, ec] = std::from_chars(t.data(), t.data() + t.size(), full);
  ASSERT_EQ(ec, std::errc()) << t;
  EXPECT_EQ(end, at) << t;
  EXPECT_EQ(fast, full) << t;
  EXPECT_EQ(std::signbit(fast), std::signbit(full)) << t;
}

TEST(DecimalExact, ReadsWhatFromCharsReads) {
  for (const char *t : {"0", "-0", "0.155832", "-12.5", ".5", "5.", "9999", "1e5", "1E-5", "2.5e+3", "-7e22",
                        "1e-22", "9007199254740992", "0.000123456789012345", "12abc", "1.2.3", "3,4", "4 5",
                        "1e5x", "0x10"})
    expect_as_from_chars(t);
  // Up to 15 digits with the point anywhere: always within the exact reading.
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    std::string digits = std::to_string(rng() % 1000000000000000ULL);
    size_t point = rng() % (digits.size() + 1);
    std::string t = (rng() % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
    if (rng() % 4 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 15) - 7);
    expect_as_from_chars(t);
  }
}

TEST(DecimalExact, LeavesTheRestToTheFullReading) {
  for (const char *t : {"", "-", ".", "e5", "1e", "1.5e+", "9007199254740993", "12345678901234567890", "1e23",
                        "1e-23", "1e99999", "inf", "nan", "+1", "0.0000001234567890123456"}) {
    double v = 0;
    EXPECT_EQ(decimal_exact(t, t + std::char_traits<char>::length(t), v), nullptr) << t;
  }
}

}  // namespace
