// The two raw-text blocks: BEGIN TEXT, whose lines are set as one text (as
// lines without a width, as a flowing paragraph with one), and BEGIN TABLE,
// whose lines are laid out in columns like a typewriter table, tab stops
// every 8 columns. The statement compiler stores each block line as the
// record {5, block type, text}; the block ends with the record {5, 0}.
//
// text_block_lines(line, width): joins the block lines after stored line
//   `line` and draws them with text_draw at the current point; line is left
//   on the end record.
// tab_block_lines(line): the same for a table block (width 0).
// text_block_join(lines): the lines, each followed by a line feed.
// tab_line(line, out, unit): appends the positioned form of one table line
//   to out, unit the width of one column.
#pragma once
#include <string>
#include <vector>

void text_block_lines(int &line, double width);
void tab_block_lines(int &line);
std::string text_block_join(const std::vector<std::string> &lines);
void tab_line(const std::string &line, std::string &out, double unit);

constexpr size_t tab_text_max = 3000; // table text beyond this is dropped with a message
