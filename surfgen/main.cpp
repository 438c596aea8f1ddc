#include "lib/expr/general.h"
#include "surfgen/surfgen.h"

int main(int argc, char **argv) {
  general_use_surfgen(zat_abort);
  return surfgen_main(argc, argv);
}
