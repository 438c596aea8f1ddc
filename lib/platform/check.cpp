/*
 * Reports a broken invariant, then ends the process.
 */
#include "lib/platform/check.h"

#include <cstdio>
#include <cstdlib>

void check_failed(const char *file, int line, const char *what, const char *cond) {
  // abort may drop buffered output, so flush first.
  std::fflush(stdout);
  std::fprintf(stderr, "internal check failed: %s:%d: %s (%s)\n", file, line, what, cond);
  std::abort();
}
