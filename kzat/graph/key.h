// The key of a graph: a boxed list of entries, each a marker, a line sample
// and a fill sample next to a text. key_draw makes the entries from the data
// sets of the graph just drawn; key_block reads them from a BEGIN KEY block.
// Both hand the list to one renderer. Columns line up across the entries: an
// entry without a marker still leaves room for one when another has one.
// Entry 1 is at the top; a key holds at most key_max_entries.
#pragma once
#include <string>
#include <vector>

#include "kzat/base/program.h"
#include "kzat/graphics/graphics.h"

constexpr int key_max_entries = 99; // later entries are left out (BEGIN KEY says so once)

// One entry of a key.
struct key_entry {
  std::string lstyle;  // line style of the line sample; empty = none
  colortyp color = 0;  // colour of marker and line sample; 0 = current
  colortyp fill = 0;   // colour of the fill sample; 0 = none
  int marker = 0;      // marker number; 0 = none
  double msize = 0;    // marker size; 0 = the key's text height
  double lwidth = 0;   // line width of the line sample
  std::string text;    // the entry's text; empty = none
  int line = 0;        // the line that gave the text: messages about it name it
  double alpha = 1;    // opacity of marker and line sample
};

// Draws the key of the current graph's data sets that have a KEY text, at
// pos (TL TR BL BR of the axes box) or, when an offset is not 0, at the
// current point plus the offset; hei the text height, nobox 1 = no frame.
void key_draw(double offx, double offy, const char *pos, double hei, int nobox);
// BEGIN KEY: reads the entries from the block's lines (read by the executor
// from the stored program) and draws them.
void key_block(const ProgramBlock &block);
// The renderer of both: entries (entry 1 first) placed as key_draw says; hei
// 0 = the current text height. The current point is the same on return; the
// text height and justification are the key's.
void key_render(const std::vector<key_entry> &entries, double offx, double offy, const char *pos,
                double hei, int nobox);
