// The key of a graph: a boxed list of entries, each a marker, a line sample
// and a fill sample next to a text. key_draw makes the entries from the data
// sets of the graph just drawn; key_block reads them from a BEGIN KEY block.
#pragma once

// Draws the key of the current graph's data sets that have a KEY text, at
// pos (TL TR BL BR of the axes box) or, when an offset is not 0, at the
// current point plus the offset; hei the text height, nobox 1 = no frame.
void key_draw(double offx, double offy, const char *pos, double hei, int nobox);
// BEGIN KEY: reads the block after stored line `line` and draws its entries;
// line is left on the end record.
void key_block(int &line);
