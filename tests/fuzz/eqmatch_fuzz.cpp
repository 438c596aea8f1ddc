// eqmatch fuzz target: the input's first byte chooses the command line's
// options (options_of below); after it come the answers after the first
// (the data file's columns, the equation, the precision and the start
// values, one a line, the output name left out), a zero byte, then the data
// file. The harness answers with the data file fuzz.dat and the script
// out.zat, so that no input writes outside the scratch folder.
// tests/fuzz/replay.py reads an input the same way.
#include <string>
#include <vector>

#include "eqmatch/eqmatch.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"
#include "tests/fuzz/harness.h"

namespace {

// Bits 0: --method=lm, 1-2: --sigma=1..3 (0 none), 3-4: --digits, 5-7:
// --iterations (0 the default). Few iterations keep a slow fit short.
std::vector<std::string> options_of(uint8_t b) {
  std::vector<std::string> o{b & 1 ? "--method=lm" : "--method=powell"};
  if (int sigma = (b >> 1) & 3) o.push_back("--sigma=" + std::to_string(sigma));
  static const char *const digits[] = {"", "1", "17", "3"};
  if (int d = (b >> 3) & 3) o.push_back(std::string("--digits=") + digits[d]);
  static const char *const iterations[] = {"", "1", "2", "5", "10", "50", "200", "1000000"};
  if (int i = (b >> 5) & 7) o.push_back(std::string("--iterations=") + iterations[i]);
  return o;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  fuzz::start(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  std::vector<std::string> options = options_of(data[0]);
  data++, size--;
  std::string answers = fuzz::first_part(data, size);
  fuzz::write_file("fuzz.dat", fuzz::second_part(data, size));
  size_t nl = answers.find('\n');
  size_t nl2 = nl == std::string::npos ? std::string::npos : answers.find('\n', nl + 1);
  std::string columns = answers.substr(0, nl);
  std::string equation = nl == std::string::npos ? "" : answers.substr(nl + 1, nl2 - nl - 1);
  std::string rest = nl2 == std::string::npos ? "" : answers.substr(nl2 + 1);
  fuzz::answer("fuzz.dat" + columns + "\n" + equation + "\nout.zat\n" + rest);
  eqmatch_reset();
  var_reset();
  polish_reset_errors();
  std::vector<char *> argv{const_cast<char *>("eqmatch")};
  for (auto &o : options) argv.push_back(o.data());
  argv.push_back(nullptr);
  fuzz_catching = true;
  try {
    if (eqmatch_parse_options(static_cast<int>(argv.size()) - 1, argv.data()) < 0) {
      general_use_eqmatch(zat_abort);
      eqmatch_main();
    }
  } catch (const FuzzExit &) {
    // the program ended, as its process would
  }
  fuzz_catching = false;
  return 0;
}
