/*
 * Turns the lines of a raw text block into one string and hands it to text_draw with the
 * justification now set. Plain lines are joined with line feeds, while table lines are rewritten
 * by tab_line as pieces, each moved out to its column and back to the line start. Both ways end in
 * draw_at_lines, which sets the line table for messages just for the length of the draw.
 */
#include "kzat/text/textblock.h"

#include <cstdio>
#include <cstring>

#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/graphics/graphics.h"
#include "kzat/base/utf8.h"
#include "kzat/text/charset.h"
#include "kzat/text/text.h"

namespace {

constexpr int tab_stop = 8;      // columns between tab stops

bool debugging() { return (zat_debug & debug_fonts) != 0; }

std::string fmt_move(double dx) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "\\movexy{%g}{0}", dx);
  return buf;
}

} // namespace

std::string text_block_join(const std::vector<std::string> &lines) {
  std::string buf;
  for (auto &l : lines) {
    if (debugging()) msg_printf("text == %zu {%s} \n", l.size(), l.c_str());
    buf += l;
    buf += '\n';
  }
  if (debugging()) msg_printf("Buffer length %zu %zu \n", buf.size(), lines.size());
  return buf;
}

// Messages about the text name the block line they are about.
void draw_at_lines(const std::string &text, double width, const std::vector<int> &at) {
  MsgAt keep(0);
  text_lines_at(at);
  text_draw(text.c_str(), width, g_get_just());
  // Emptied again, so that messages after this draw are not tied to the block's lines.
  text_lines_at({});
}

void text_block_lines(const std::vector<std::string> &lines, double width, const std::vector<int> &at) {
  draw_at_lines(text_block_join(lines), width, at);
}

void tab_line(const std::string &line, std::string &out, double unit) {
  int a = 0;
  size_t start_len = out.size();
  size_t i = 0, n = line.size();
  bool utf8 = charset_utf8_texts() && utf8_valid(line);
  while (i < n) {
    char c = line[i];
    if (c == '\t') {
      // A tab goes to the next multiple of 8: from column 3 to 8, and from 8 itself to 16.
      a = (a / tab_stop) * tab_stop + tab_stop;
      i++;
      continue;
    }
    if (c == ' ') {
      a++;
      i++;
      continue;
    }
    // A word runs to a tab or two blanks in a row; one blank belongs to it.
    std::string word;
    int b = a;
    for (; i < n && line[i] != '\t' && !(line[i] == ' ' && i + 1 < n && line[i + 1] == ' '); i++) {
      char ch = line[i];
      if (std::strchr("{}_^", ch)) word += '\\';
      word += ch;
      // A UTF-8 character takes one column, however many bytes it has.
      if (!(utf8 && (static_cast<unsigned char>(ch) & 0xC0) == 0x80)) b++;
      if (ch == '\\' && !(i + 1 < n && line[i + 1] == '\\')) b -= 2;
    }
    double w, y;
    {
      MsgMute drawn_later; // the drawn table says the piece's faults, once
      text_end(word.c_str(), w, y);
    }
    if (out.size() > tab_text_max) {
      msg_printf("Too much tabbing text in one go\n");
      return;
    }
    out += fmt_move(a * unit);
    out += word;
    // Taking back the word's width as well as its column returns to the line start, so each piece
    // is placed from there and a wide word does not push the later ones along.
    out += fmt_move(-w - a * unit);
    a = b;
  }
  if (out.size() == start_len) out += "\\movexy{0}{0}";
  out += '\n';
}

void tab_block_lines(const std::vector<std::string> &lines, const std::vector<int> &at) {
  // Measuring in text_end and tab_line can leave another font and height in force, so both are
  // read first and put back before the draw.
  int font = g_get_font();
  double hei = g_get_hei();
  double unit, y;
  text_end("o", unit, y);
  std::string buf;
  for (const std::string &l : lines) tab_line(l, buf, unit);
  if (debugging()) msg_printf("+_+_+_+_+_ %zu {%s} \n", buf.size(), buf.c_str());
  g_set_font(font);
  g_set_hei(hei);
  draw_at_lines(buf, 0, at);
}
