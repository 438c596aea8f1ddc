// Forced into every source of the fuzz build (-include): the programs end by
// calling exit, which would end the fuzzer with them. While a fuzz target
// runs an input, exit throws instead, so that the target can reset the
// program's state and go on with the next input; anywhere else (kzat and
// fontc making the data files of the build) it is the real exit.
#pragma once
#ifdef __cplusplus
#include <cstdlib>

struct FuzzExit {
  int status; // what the program would have ended with
};
inline bool fuzz_catching = false; // a fuzz target is running an input

[[noreturn]] inline void fuzz_exit(int status) {
  if (fuzz_catching) throw FuzzExit{status};
  (exit)(status); // the brackets keep the macro below away: the real exit
}
namespace std {
using ::fuzz_exit;
}
#define exit(status) fuzz_exit(status)
#endif
