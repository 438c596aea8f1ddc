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
// exec_finish(aborted): the end of a run: what a block left open still holds
//   is drawn (a figure of panels without END PANELS), unless the run aborted.
// exec_set_bigfile(fn): BIGFILE hands its file name to fn, the driver's big
//   file runner (installed at start-up); without one BIGFILE runs nothing.
// exec_record_kind(line): the kind of the stored record at line (below).
// exec_block(line): the block lines after stored line `line` (a BEGIN), read
//   up to and including the end record, to the last stored line, or up to (not
//   onto) a statement record, whichever comes first; the counter is not moved.
//
// The kinds of stored record a block reader tells apart:
//
//   block text   rec_block_line, block type, text   a line inside a raw-text block
//   block end    rec_block_line, blk_none           the line that ends the block
//   statement    anything else
//   past end     no record: before line 1 or after the last stored line
//
// The kinds mean what they say on the lines after the BEGIN of a raw-text
// block, which is where the readers look: rec_block_line is cmd_begin, so a
// BEGIN record has the shape of a block line itself. Inside a block every
// stored line is a block line up to its end record (the compiler stores them
// so); a block left open runs to the last stored line.
#pragma once
#include <cstdint>

#include "kzat/base/program.h"

enum class RecordKind { past_end, statement, block_text, block_end };

void do_pcode(int &line, const int32_t *rec, int len, int &pos);
void exec_reset();
void exec_page_reset();
void exec_finish(bool aborted);
void exec_set_bigfile(void (*fn)(const char *name));
RecordKind exec_record_kind(int line);
ProgramBlock exec_block(int line);
