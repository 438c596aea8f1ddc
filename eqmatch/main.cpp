/*
 * Runs eqmatch_main unless option parsing already returned a non-negative exit status.
 */
#include "eqmatch/eqmatch.h"
#include "lib/expr/general.h"

int main(int argc, char **argv) {
  int status = eqmatch_parse_options(argc, argv);
  if (status >= 0) return status;
  general_use_eqmatch(zat_abort);
  return eqmatch_main();
}
