// The random generator: PCG32 against the published reference outputs, and
// the sequence the language draws from.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/expr/rng.h"

namespace {

// The first outputs of the PCG reference demo (pcg32-demo, seeded with 42
// on stream 54).
TEST(Rng, Pcg32GivesThePublishedReferenceOutputs) {
  rng_pcg32 g{};
  rng_pcg32_seed(g, 42, 54);
  const uint32_t want[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (uint32_t w : want) EXPECT_EQ(rng_pcg32_next(g), w);
}

TEST(Rng, ASeedStartsTheSequenceAgain) {
  rng_seed(7);
  double a = rng_uniform(), b = rng_normal();
  rng_seed(7);
  EXPECT_EQ(rng_uniform(), a);
  EXPECT_EQ(rng_normal(), b);
  // Uniform numbers stay in [0, 1) and normal ones have mean 0 and spread 1.
  double sum = 0, sq = 0;
  const int n = 100000;
  for (int i = 0; i < n; i++) {
    double u = rng_uniform();
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 1);
    double z = rng_normal();
    sum += z;
    sq += z * z;
  }
  EXPECT_NEAR(sum / n, 0, 0.02);
  EXPECT_NEAR(sq / n, 1, 0.02);
}

} // namespace
