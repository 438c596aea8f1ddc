// Compiling and evaluating a typical expression of a script or a fitted
// equation: eqmatch and surfgen evaluate one compiled equation per data or
// grid point, kzat every expression of every line it runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lib/expr/eval.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"

namespace {

const char *typical = "A+B*X+C*X^2+SIN(X*3.14159/180)*2.5E-1";

void quiet(const char *) {}

void setup() {
  ExprVariant v = general_kzat();
  v.message = quiet;
  general_install(v);
  var_reset();
  int type = 0;
  for (const char *name : {"A", "B", "C", "X"}) var_set(var_add(name, &type), 1.5);
}

void BM_Compile(benchmark::State &state) {
  setup();
  std::vector<int32_t> p;
  for (auto _ : state) {
    int plen = 0, type = 1;
    polish(typical, p, plen, type);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_Compile);

void BM_Evaluate(benchmark::State &state) {
  setup();
  std::vector<int32_t> p;
  int plen = 0, type = 1;
  polish(typical, p, plen, type);
  double x = 0;
  for (auto _ : state) {
    var_set(3, x);
    x += 0.5;
    benchmark::DoNotOptimize(eval_number(p));
  }
}
BENCHMARK(BM_Evaluate);

void BM_EvaluateStrings(benchmark::State &state) {
  setup();
  std::vector<int32_t> p;
  int plen = 0, type = 2;
  polish("LEFT$(\"HELLO WORLD\",5)+NUM1$(X)", p, plen, type);
  for (auto _ : state) {
    int cp = 0, otyp = 0;
    double v = 0;
    std::string s;
    eval(p, cp, v, s, otyp);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_EvaluateStrings);

} // namespace
