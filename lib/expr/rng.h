// The random numbers of RND and RNDN: the PCG32 generator (O'Neill's
// permuted congruential generator, 64-bit state, XSH RR output), with its
// published multiplier and the seed and stream of its reference demo. The
// sequence starts from that fixed seed, so a script draws the same picture
// every run and on every machine; SET SEED n starts it again from seed n.
#pragma once
#include <cstdint>

constexpr uint64_t rng_multiplier = 6364136223846793005ULL; // the LCG multiplier of PCG
constexpr uint64_t rng_start_seed = 42;                      // the seed at start-up
constexpr uint64_t rng_stream = 54;                          // the one stream used

// One generator.
struct rng_pcg32 {
  uint64_t state; // the LCG state
  uint64_t inc;   // the stream's increment, always odd
};
// pcg32_srandom_r: state from the initial state and the stream number.
void rng_pcg32_seed(rng_pcg32 &g, uint64_t initstate, uint64_t initseq);
// pcg32_random_r: the next 32-bit output.
uint32_t rng_pcg32_next(rng_pcg32 &g);

// The program's sequence: SET SEED, and the numbers RND and RNDN take.
void rng_seed(uint64_t seed);
// Uniform on [0, 1), 53 random bits.
double rng_uniform();
// Standard normal (Box-Muller from two uniforms).
double rng_normal();
