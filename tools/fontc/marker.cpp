/*
 * Turns a table of shape and paint pairs into glyph programs that need no source font. For each
 * row the closed path is laid down first, the painting operators follow, and the result is stored
 * in the font under the row's code. Paths are in grid units, while widths and boxes are in ems.
 */
#include "tools/fontc/marker.h"

#include <array>
#include <cmath>

#include "tools/fontc/glyph.h"

namespace {

enum Shape { triangle, square, diamond, circle };
enum Paint { outline, filled, white_outlined };

struct Marker {
  int code;
  Shape shape;
  Paint paint;
};

constexpr std::array<Marker, 12> markers = {{
    {1, triangle, outline},
    {2, square, outline},
    {3, diamond, outline},
    {4, circle, filled},
    {5, triangle, filled},
    {6, square, filled},
    {7, diamond, filled},
    {8, circle, white_outlined},
    {9, triangle, white_outlined},
    {10, square, white_outlined},
    {11, diamond, white_outlined},
    {12, circle, outline},
}};

constexpr double g = myfont_grid;
const double tri_h = std::sqrt(3.0) / 2; // height of a triangle of side one
constexpr double diamond_h = 1.4;
// Control-point distance of a quarter circle drawn as one Bezier curve.
constexpr double kappa = 0.5522847498;

void path(Glyph &gl, Shape s) {
  auto poly = [&](std::initializer_list<std::array<double, 2>> pts) {
    bool first = true;
    for (auto p : pts) {
      if (first) glyph_move(gl, p[0] * g, p[1] * g);
      else glyph_line(gl, p[0] * g, p[1] * g);
      first = false;
    }
  };
  switch (s) {
  case triangle: poly({{0, 0}, {1, 0}, {0.5, tri_h}}); break;
  case square: poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}); break;
  case diamond: poly({{0.5, 0}, {1, diamond_h / 2}, {0.5, diamond_h}, {0, diamond_h / 2}}); break;
  case circle: {
    // With a grid of 1000, c and r are 500 and k is about 276, so the first quarter runs from
    // (1000, 500) to (500, 1000) with control points (1000, 776) and (776, 1000).
    double c = 0.5 * g, r = 0.5 * g, k = kappa * r;
    glyph_move(gl, c + r, c);
    glyph_bezier(gl, c + r, c + k, c + k, c + r, c, c + r);
    glyph_bezier(gl, c - k, c + r, c - r, c + k, c - r, c);
    glyph_bezier(gl, c - r, c - k, c - k, c - r, c, c - r);
    glyph_bezier(gl, c + k, c - r, c + r, c - k, c + r, c);
    break;
  }
  }
  // The polygons do not repeat their first point, so this close supplies their last side.
  glyph_op(gl, myfont_close);
}

} // namespace

void marker_build(FontData &font) {
  for (const Marker &m : markers) {
    Glyph gl;
    path(gl, m.shape);
    if (m.paint == filled) glyph_op(gl, myfont_fill);
    // White goes down before the stroke, or it would cover the inner half of the outline.
    if (m.paint == white_outlined) glyph_op(gl, myfont_fill_white);
    if (m.paint != filled) glyph_op(gl, myfont_stroke);
    FontChar ch;
    ch.program = glyph_program(gl);
    ch.width = 1;
    ch.x2 = 1;
    ch.y2 = static_cast<float>(m.shape == triangle ? tri_h : m.shape == diamond ? diamond_h : 1.0);
    font.chars[m.code] = ch;
  }
  font.header[0] = 0.5f;
}
