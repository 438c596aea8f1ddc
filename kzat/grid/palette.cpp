/*
 * Colour tables, a grey ramp or a list of colour stops are turned into 256-entry lookup tables,
 * which palette_at then reads by value. palette_named lowers the name, strips a reversing suffix,
 * fills a local Palette and copies it out only on success. palette_from_colors writes straight
 * into its target.
 */
#include "kzat/grid/palette.h"

#include <algorithm>
#include <cmath>

#include "lib/platform/format.h"

namespace {

struct PaletteTable {
  const char *name;                              // lower case
  std::array<std::array<double, 3>, palette_size> rgb; // red, green, blue from 0 to 1
};

constexpr PaletteTable tables[] = {
#include "kzat/grid/palette_tables.inc"
};
static_assert(std::size(tables) == 6, "viridis, magma, inferno, plasma, cividis, coolwarm");

// The palettes made here rather than tabled, after the tables in the name list.
constexpr const char *grey_name = "grey";

// Clamping first keeps the result within a byte; 0.5 gives 127.5, rounded to 128.
uint8_t byte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

} // namespace

bool palette_named(const std::string &name, Palette &p) {
  std::string n = ascii_lower(name);
  // The length test keeps a bare "-r" from becoming an empty name.
  bool reversed = n.size() > 2 && n.compare(n.size() - 2, 2, "-r") == 0;
  if (reversed) n.resize(n.size() - 2);
  Palette r;
  if (n == grey_name || n == "gray") {
    for (int i = 0; i < palette_size; i++) r.lut[size_t(i)] = d_pixel(uint8_t(i), uint8_t(i), uint8_t(i), 255);
  } else {
    auto t = std::find_if(std::begin(tables), std::end(tables), [&](const PaletteTable &e) { return n == e.name; });
    if (t == std::end(tables)) return false;
    for (size_t i = 0; i < palette_size; i++)
      r.lut[i] = d_pixel(byte(t->rgb[i][0]), byte(t->rgb[i][1]), byte(t->rgb[i][2]), 255);
  }
  if (reversed) std::reverse(r.lut.begin(), r.lut.end());
  p = r;
  return true;
}

void palette_from_colors(const std::vector<d_rgba> &stops, Palette &p) {
  // With fewer than two stops p stays as it was.
  if (stops.size() < 2) return;
  double pieces = double(stops.size() - 1);
  for (int i = 0; i < palette_size; i++) {
    double t = double(i) / (palette_size - 1) * pieces;
    // The cap keeps stops[k + 1] in range: with three stops the last entry has t = 2, so k = 1 and
    // f = 1, exactly the last colour.
    size_t k = std::min(size_t(t), stops.size() - 2);
    double f = t - double(k);
    auto mix = [&](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * f)); };
    const d_rgba &a = stops[k], &b = stops[k + 1];
    p.lut[size_t(i)] = d_pixel(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
  }
}

std::string palette_names() {
  std::string s;
  for (auto &t : tables) {
    // grey is listed just before coolwarm, so it depends on that table being present.
    if (std::string(t.name) == "coolwarm") s += std::string(grey_name) + ", ";
    s += std::string(t.name) + ", ";
  }
  return s.substr(0, s.size() - 2);
}

d_rgba palette_at(const Palette &p, double t) {
  if (std::isnan(t)) return d_pixel(0, 0, 0, 0);
  double k = std::floor(t * palette_size);
  // t = 1 gives 256, held to 255; clamping before the cast keeps negative and huge values valid.
  return p.lut[size_t(std::clamp(k, 0.0, double(palette_size - 1)))];
}
