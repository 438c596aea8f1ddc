/*
 * Appends drawing commands to a glyph's byte program. Each point is rounded, written as a step
 * from the pen in g, and then becomes the new pen, so calls must follow drawing order.
 * glyph_program ends a copy, leaving the glyph open for more.
 */
#include "tools/fontc/glyph.h"

#include <cmath>

namespace {

void put_coord(Glyph &g, long v) {
  if (v >= -128 && v < myfont_escape) {
    g.code.push_back(static_cast<uint8_t>(static_cast<int8_t>(v)));
    return;
  }
  // The value is still written, cut to 16 bits, so callers must check overflow before using the
  // program.
  if (v < -32768 || v > 32767) g.overflow = true;
  auto w = static_cast<uint16_t>(static_cast<int16_t>(v));
  // -200 is 0xFF38 in 16 bits, so it goes out as the escape, 38, FF.
  g.code.push_back(myfont_escape);
  g.code.push_back(static_cast<uint8_t>(w & 0xff));
  g.code.push_back(static_cast<uint8_t>(w >> 8));
}

// Steps to the rounded position (x, y) and writes the step.
void step(Glyph &g, double x, double y) {
  long rx = std::lround(x), ry = std::lround(y);
  put_coord(g, rx - g.px);
  put_coord(g, ry - g.py);
  g.px = rx;
  g.py = ry;
}

} // namespace

void glyph_move(Glyph &g, double x, double y) {
  g.code.push_back(myfont_move);
  // A move is measured from the origin, not from the pen.
  g.px = 0;
  g.py = 0;
  step(g, x, y);
}

void glyph_line(Glyph &g, double x, double y) {
  g.code.push_back(myfont_line);
  step(g, x, y);
}

void glyph_bezier(Glyph &g, double x1, double y1, double x2, double y2, double x3, double y3) {
  g.code.push_back(myfont_bezier);
  step(g, x1, y1);
  step(g, x2, y2);
  step(g, x3, y3);
}

void glyph_op(Glyph &g, MyfontCommand command) { g.code.push_back(command); }

std::vector<uint8_t> glyph_program(const Glyph &g) {
  std::vector<uint8_t> p = g.code;
  p.push_back(myfont_end);
  return p;
}
