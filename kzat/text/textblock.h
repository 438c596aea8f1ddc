// The two raw-text blocks: BEGIN TEXT, whose lines are set as one text (as
// lines without a width, as a flowing paragraph with one), and BEGIN TABLE,
// whose lines are laid out in columns like a typewriter table, tab stops
// every 8 columns. The executor reads the block's lines from the stored
// program (kzat/base/program.h) and hands them over.
//
// text_block_lines(lines, width, at): joins the block lines and draws them
//   with text_draw at the current point; at[i], when given, is the script line
//   of lines[i], which messages about it name.
// tab_block_lines(lines, at): the same for a table block (width 0).
// text_block_join(lines): the lines, each followed by a line feed.
// tab_line(line, out, unit): appends the positioned form of one table line
//   to out, unit the width of one column.
#pragma once
#include <string>
#include <vector>

void text_block_lines(const std::vector<std::string> &lines, double width, const std::vector<int> &at = {});
void tab_block_lines(const std::vector<std::string> &lines, const std::vector<int> &at = {});
std::string text_block_join(const std::vector<std::string> &lines);
void tab_line(const std::string &line, std::string &out, double unit);

constexpr size_t tab_text_max = 3000; // table text beyond this is dropped with a message
