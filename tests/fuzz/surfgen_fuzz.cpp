// surfgen fuzz target: the input's first byte chooses how surfgen is run
// (even: replaying the command file grid.let named on its command line, odd:
// the same lines answered on standard input, as a user types them); after it
// comes a command file without its first line (the x range, the y range,
// then equations until one is taken). The harness puts the base name "grid"
// first, so that no input writes outside the scratch folder, and passes over
// grids of more than grid_max points: a large grid is slow, not wrong.
// tests/fuzz/replay.py reads an input the same way.
#include <string>

#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"
#include "surfgen/surfgen.h"
#include "tests/fuzz/harness.h"

namespace {
constexpr double grid_max = 20000;

// Answer line n (from 0) as surfgen reads it: no carriage return, no comment.
std::string line_of(const std::string &text, int n) {
  size_t start = 0;
  for (int k = 0; k < n && start != std::string::npos; k++) {
    start = text.find('\n', start);
    if (start != std::string::npos) start++;
  }
  if (start == std::string::npos) return "";
  std::string line = text.substr(start, text.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.substr(0, line.find('!'));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  fuzz::start(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  bool replay = data[0] % 2 == 0;
  std::string commands(reinterpret_cast<const char *>(data) + 1, size - 1);
  double min, max, step;
  get_range(line_of(commands, 0), min, max, step);
  double nx = static_cast<double>(surfgen_count(min, max, step));
  get_range(line_of(commands, 1), min, max, step);
  double ny = static_cast<double>(surfgen_count(min, max, step));
  if (nx * ny > grid_max) return 0;
  fuzz::write_file("grid.let", "grid\n" + commands);
  fuzz::answer(replay ? "" : "grid\n" + commands);
  var_reset();
  polish_reset_errors();
  general_use_surfgen(zat_abort);
  surfgen_input(nullptr); // a run the fatal path ended left its command file's stream behind
  std::string name = fuzz::scratch() + "grid.let";
  char arg0[] = "surfgen";
  char *argv[] = {arg0, name.data(), nullptr};
  fuzz_catching = true;
  try {
    surfgen_main(replay ? 2 : 1, argv);
  } catch (const FuzzExit &) {
    // the program ended, as its process would
  }
  fuzz_catching = false;
  return 0;
}
