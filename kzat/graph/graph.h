// Graph blocks: the block runner. The statement compiler stores a BEGIN GRAPH
// block's lines verbatim; the executor reads them (exec_block) and hands them
// to graph_block, which tokenizes each one again and records its settings in
// the graph state (gstate.h). Nothing is drawn before END GRAPH: then the LET
// lines run and the whole graph is drawn (gdraw.h), after which the state's
// data are freed.
#pragma once
#include <string>

#include "kzat/base/program.h"

// BEGIN GRAPH: runs the block's lines (read by the executor from the stored
// program), then draws the graph, its messages about the block's end line.
void graph_block(const ProgramBlock &block);
// The block's lines into a reset state, nothing drawn; msg_line is left on
// the block's end line, which drawing messages are about.
void graph_read(const ProgramBlock &block);
// Whether a graph is being read or drawn (then a block met meanwhile, from a
// subroutine the graph calls, is refused: true, and said so); graph_hold(on)
// marks one so for a caller that reads and draws graphs itself.
bool graph_busy();
void graph_hold(bool on);

// Runs one block line as a graph sub-command (the block runner's dispatch).
void graph_command(const std::string &line);
