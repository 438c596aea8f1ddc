// The executor: runs one statement record at a time. It owns the run-time
// control state of a script: skipping for IF/ELSE/END IF, the FOR loop stack,
// the open BEGIN PATH and BEGIN BOX levels, and the opening of the picture (a
// first line other than SIZE opens a default 10 by 10 cm page instead of
// running). Of the stored program's readers it alone moves the caller's line
// counter: control statements move it, and the BEGIN of a raw-text block
// (TEXT, TABLE, GRAPH, KEY) reads the block from the stored program
// (kzat/base/program.h), leaves the counter on its END line and hands the
// block's lines to the block's runner.
//
// Depth limits: 29 nested FOR loops, 3 nested paths, 9 nested boxes. A level
// beyond them is refused with a message; a refused FOR passes over its body to
// its NEXT, a refused BEGIN PATH or BOX draws nothing and its END is absorbed.
// BEGIN GRAPH and BEGIN KEY hand their blocks to the graph module.
//
// do_pcode(line, rec, len, pos): runs one record of len words; may move the
//   line counter (the caller continues at line + 1); pos gets the word reached.
// exec_reset(): clears the skip flags, the pending NEXT, the loop skipping and
//   the FOR, path and box levels; the next executed line opens the picture again.
// exec_page_reset(): the next executed line opens the picture again.
// exec_set_bigfile(fn): BIGFILE hands its file name to fn, the driver's big
//   file runner (installed at start-up); without one BIGFILE runs nothing.
#pragma once
#include <cstdint>

void do_pcode(int &line, const int32_t *rec, int len, int &pos);
void exec_reset();
void exec_page_reset();
void exec_set_bigfile(void (*fn)(const char *name));
