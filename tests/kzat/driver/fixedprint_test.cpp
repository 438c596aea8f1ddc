// kzat's own snprintf and localeconv, linked into this test as into kzat: the
// C library's answers, whatever the locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>

namespace {

using LocaleRecord = struct lconv *(*)();
LocaleRecord library() { return reinterpret_cast<LocaleRecord>(dlsym(RTLD_NEXT, "localeconv")); }

void expect_same_record(const lconv &a, const lconv &b) {
  for (auto field : {&lconv::decimal_point, &lconv::thousands_sep, &lconv::grouping, &lconv::int_curr_symbol,
                     &lconv::currency_symbol, &lconv::mon_decimal_point, &lconv::mon_thousands_sep,
                     &lconv::mon_grouping, &lconv::positive_sign, &lconv::negative_sign})
    EXPECT_STREQ(a.*field, b.*field);
  for (auto field : {&lconv::int_frac_digits, &lconv::frac_digits, &lconv::p_cs_precedes, &lconv::p_sep_by_space,
                     &lconv::n_cs_precedes, &lconv::n_sep_by_space, &lconv::p_sign_posn, &lconv::n_sign_posn})
    EXPECT_EQ(a.*field, b.*field);
}

TEST(FixedPrint, LocaleRecordFollowsTheLocale) {
  ASSERT_NE(library(), nullptr);
  // The C locale: the record read once, the C library's values.
  lconv ours = *localeconv();
  expect_same_record(ours, *library()());
  EXPECT_STREQ(ours.decimal_point, ".");
  // Another locale (C.UTF-8 is on every machine): the C library's own record.
  if (!std::setlocale(LC_NUMERIC, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(localeconv(), library()());
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_NE(localeconv(), library()());
}

TEST(FixedPrint, SameBytesAsTheLibrary) {
  char ours[64], theirs[64];
  for (double d : {0.285156, -509.953125, 1e-7, 123456.5, 0.0}) {
    for (const char *fmt : {"%f", "%.3f", "%g"}) {
      int n = std::snprintf(ours, sizeof ours, fmt, d);
      auto real = reinterpret_cast<int (*)(char *, size_t, const char *, ...)>(dlsym(RTLD_NEXT, "snprintf"));
      ASSERT_NE(real, nullptr);
      EXPECT_EQ(n, real(theirs, sizeof theirs, fmt, d));
      EXPECT_STREQ(ours, theirs) << fmt << " " << d;
    }
  }
}

}  // namespace
