// Placeholder until the statement compiler lands: every line is an empty record.
#include "kzat/compiler/compile.h"

void compile_line(int, const char *, char **, int, std::vector<int32_t> &rec) { rec.assign(1, 0); }
void compile_eof_check() {}
void markers_reset() {}
