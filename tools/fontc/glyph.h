// Glyph programs as the vector files hold them (the layout is drawn in
// kzat/text/myfont.h). Points are given in grid units (1000 per unit of text
// height) as absolute positions from the glyph origin; the writer turns them
// into the relative, rounded coordinates of the program, rounding positions
// rather than steps so that long outlines do not drift.
//
// glyph_move/line/bezier(g, ...): append a move, a line or a Bezier curve.
// glyph_op(g, command): append a command without coordinates (close, fill,
//   stroke, fill white).
// glyph_program(g): the program with its end command.
#pragma once
#include <cstdint>
#include <vector>

#include "kzat/text/myfont.h"

struct Glyph {
  std::vector<uint8_t> code; // commands so far, without the end command
  long px = 0, py = 0;       // pen position after the rounded coordinates
  bool overflow = false;     // a coordinate did not fit in 16 bits
};

void glyph_move(Glyph &g, double x, double y);
void glyph_line(Glyph &g, double x, double y);
void glyph_bezier(Glyph &g, double x1, double y1, double x2, double y2, double x3, double y3);
void glyph_op(Glyph &g, MyfontCommand command);
std::vector<uint8_t> glyph_program(const Glyph &g);
