// The tagged allocator and its fatal path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "kzat/base/mem.h"

namespace {

TEST(Mem, BlocksCarryTheirHeaderAndZeroFill) {
  auto *p = static_cast<unsigned char *>(mem_allocz(64));
  // The header is two 32-bit words just before the pointer handed out: the tag 1234, then the
  // block's size with the header counted, so 64 bytes asked for give 64 + 8 = 72.
  const auto *h = reinterpret_cast<const int32_t *>(p - 8);
  EXPECT_EQ(h[0], 1234);
  EXPECT_EQ(h[1], 72);
  for (int i = 0; i < 64; i++) ASSERT_EQ(p[i], 0);
  mem_free(p, "test");
  char *s = mem_strdup("abc");
  EXPECT_STREQ(s, "abc");
  mem_free(s);
}

using MemDeath = ::testing::Test;

// The block is built by hand with 99 where the tag 1234 belongs, so mem_free must refuse it, name
// the caller's gpcode and exit with status 1.
TEST(MemDeath, ForeignBlockIsFatalNamingTheTag) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1); // the fatal text goes to the console; let the test read it
        auto *raw = static_cast<int32_t *>(std::malloc(32));
        raw[0] = 99;
        raw[1] = 40;
        mem_free(raw + 2, "gpcode");
      },
      ::testing::ExitedWithCode(1), "Free memory \\(gpcode\\) not mine 40  40");
}

TEST(MemDeath, ZeroSizedRequestsAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test matches what the child writes to standard error, hence the dup2 before the
  // call.
  EXPECT_EXIT((dup2(2, 1), mem_alloc(0)), ::testing::ExitedWithCode(1),
              "error, attempt to allocate ZERO memory");
  EXPECT_EXIT((dup2(2, 1), mem_allocz(0)), ::testing::ExitedWithCode(1),
              "zerror, attempt to allocate ZERO memory");
}

} // namespace
