// Placeholder until the executor lands.
#include "kzat/exec/exec.h"

void do_pcode(int &, const int32_t *, int, int &) {}
void exec_reset() {}
void exec_page_reset() {}
