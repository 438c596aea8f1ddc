// Palettes: 256 colours that a value from 0 to 1 picks from, for whatever
// paints a grid by its z (colour maps, filled contours, shaded surfaces).
//
// The named palettes are tables (palette_tables.inc, generated from their
// published sources by tools/palettes.py) and two made here: grey, black to
// white, and any list of colours, spread evenly with straight blends between
// them. A name ending in "-r" is the palette reversed.
//
// palette_named(name, p): the palette called name (any case, "-r" allowed)
//   into p; false, p unchanged, for no such name.
// palette_from_colors(stops, p): the list of at least two colours spread
//   over the palette, the first at 0 and the last at 1.
// palette_names(): the names, "viridis, magma, ...", for messages.
// palette_at(p, t): the colour of t (0..1, held there; NaN is a hole, the
//   colour of opacity 0), picking entry floor(256 t) as matplotlib does.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "kzat/device/device.h"

constexpr int palette_size = 256;

struct Palette {
  std::array<d_rgba, palette_size> lut{}; // the colours, from t = 0 to t = 1
};

bool palette_named(const std::string &name, Palette &p);
void palette_from_colors(const std::vector<d_rgba> &stops, Palette &p);
std::string palette_names();
d_rgba palette_at(const Palette &p, double t);
