/*
 * One file-local generator feeds both distributions: a uniform takes two 32-bit outputs and a
 * normal takes two uniforms, so each draw shifts all later ones.
 */
#include "lib/expr/rng.h"

#include <cmath>

namespace {

rng_pcg32 seq = [] {
  rng_pcg32 g{};
  rng_pcg32_seed(g, rng_start_seed, rng_stream);
  return g;
}();

} // namespace

void rng_pcg32_seed(rng_pcg32 &g, uint64_t initstate, uint64_t initseq) {
  g.state = 0;
  // The low bit is forced to 1, so stream 54 gives increment 109.
  g.inc = initseq << 1u | 1u;
  rng_pcg32_next(g);
  g.state += initstate;
  rng_pcg32_next(g);
}

uint32_t rng_pcg32_next(rng_pcg32 &g) {
  uint64_t old = g.state;
  g.state = old * rng_multiplier + g.inc;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns rot 0 into a left shift by 0, not an undefined one by 32.
  return xorshifted >> rot | xorshifted << ((-rot) & 31u);
}

void rng_seed(uint64_t seed) { rng_pcg32_seed(seq, seed, rng_stream); }

double rng_uniform() {
  uint64_t hi = rng_pcg32_next(seq) >> 5, lo = rng_pcg32_next(seq) >> 6; // 27 + 26 bits
  // The joined integer is at most 2^53 - 1, so it converts exactly and stays below 1.
  return static_cast<double>(hi << 26 | lo) * 0x1p-53;
}

double rng_normal() {
  double u1 = 1 - rng_uniform(); // (0, 1]: its logarithm is finite
  double u2 = rng_uniform();
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.14159265358979323846 * u2);
}
