#include "eqmatch/eqmatch.h"
#include "lib/expr/general.h"

int main() {
  general_use_eqmatch(zat_abort);
  return eqmatch_main();
}
