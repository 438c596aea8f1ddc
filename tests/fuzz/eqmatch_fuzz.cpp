// eqmatch fuzz target: the input is the answers after the first (the data
// file's columns, the equation, the precision and the start values, one a
// line, the output name left out), a zero byte, then the data file. The
// harness answers with the data file fuzz.dat and the script out.zat, so
// that no input writes outside the scratch folder.
#include <string>

#include "eqmatch/eqmatch.h"
#include "lib/expr/general.h"
#include "lib/expr/polish.h"
#include "lib/expr/var.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  fuzz::start(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string answers = fuzz::first_part(data, size);
  fuzz::write_file("fuzz.dat", fuzz::second_part(data, size));
  size_t nl = answers.find('\n');
  size_t nl2 = nl == std::string::npos ? std::string::npos : answers.find('\n', nl + 1);
  std::string columns = answers.substr(0, nl);
  std::string equation = nl == std::string::npos ? "" : answers.substr(nl + 1, nl2 - nl - 1);
  std::string rest = nl2 == std::string::npos ? "" : answers.substr(nl2 + 1);
  fuzz::answer("fuzz.dat" + columns + "\n" + equation + "\nout.zat\n" + rest);
  var_reset();
  polish_reset_errors();
  general_use_eqmatch(zat_abort);
  fuzz_catching = true;
  try {
    eqmatch_main();
  } catch (const FuzzExit &) {
    // the program ended, as its process would
  }
  fuzz_catching = false;
  return 0;
}
