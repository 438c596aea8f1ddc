// The executor's entry points as the driver uses them.
//
// do_pcode(line, rec, len, pos): runs one statement record; may move the line
//   counter (the driver continues at line + 1).
// exec_reset(): clears the run-time flags before compiling.
// exec_page_reset(): the next executed line opens the picture again.
#pragma once
#include <cstdint>

void do_pcode(int &line, const int32_t *rec, int len, int &pos);
void exec_reset();
void exec_page_reset();
