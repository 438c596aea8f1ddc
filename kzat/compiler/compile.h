// The statement compiler's entry points as the driver uses them.
//
// compile_line(stored, source, tok, ntok, rec): compiles the tokens tok[1..ntok]
//   of one line (source is its unjoined text) into rec, which ends up holding
//   at least one word (0 for an empty line).
// compile_eof_check(): reports a block left open at the end of the script.
// markers_reset(): forgets the markers a previous compile defined.
#pragma once
#include <cstdint>
#include <vector>

void compile_line(int stored, const char *source, char **tok, int ntok, std::vector<int32_t> &rec);
void compile_eof_check();
void markers_reset();
