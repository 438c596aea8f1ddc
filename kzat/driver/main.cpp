/*
 * Passes the process arguments to zat_main and returns its result as exit status.
 */
#include "kzat/driver/startup.h"

int main(int argc, char **argv) { return zat_main(argc, argv); }
