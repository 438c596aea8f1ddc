/*
 * Checks the colour tables and the way a grid value becomes a pixel. A scale turns the value into
 * a fraction from 0 to 1, and the fraction picks one of the palette's 256 entries. NaN passes
 * through both steps and ends as a pixel of alpha 0, so holes stay transparent in the image.
 */
#include "kzat/grid/palette.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kzat/grid/cellmap.h"

namespace {

bool same(d_rgba a, d_rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Entries of the published tables, rounded to 8 bits: viridis 0, 128 and
// 255, magma 0 and cividis 255 (matplotlib's _cm_listed).
TEST(Palette, NamedTablesAndReversal) {
  // Names match in any case, and -r turns a table round: entry 255 of Viridis-R is entry 0 of
  // viridis.
  struct Case {
    const char *name;
    int entry;
    double r, g, b;
  } cases[] = {
      {"viridis", 0, 0.267004, 0.004874, 0.329415},   {"VIRIDIS", 128, 0.127568, 0.566949, 0.550556},
      {"viridis", 255, 0.993248, 0.906157, 0.143936}, {"magma", 0, 0.001462, 0.000466, 0.013866},
      {"cividis-r", 0, 0.995737, 0.909344, 0.217772}, {"Viridis-R", 255, 0.267004, 0.004874, 0.329415},
  };
  for (auto &c : cases) {
    Palette p;
    ASSERT_TRUE(palette_named(c.name, p)) << c.name;
    d_rgba want = d_pixel(uint8_t(std::lround(c.r * 255)), uint8_t(std::lround(c.g * 255)),
                          uint8_t(std::lround(c.b * 255)), 255);
    EXPECT_TRUE(same(p.lut[size_t(c.entry)], want)) << c.name << " " << c.entry;
  }
  Palette grey;
  ASSERT_TRUE(palette_named("grey", grey));
  EXPECT_TRUE(same(grey.lut[0], d_pixel(0, 0, 0, 255)));
  EXPECT_TRUE(same(grey.lut[255], d_pixel(255, 255, 255, 255)));
  Palette cool;
  ASSERT_TRUE(palette_named("coolwarm", cool));
  EXPECT_GT(cool.lut[0].b, cool.lut[0].r);     // cool end blue
  EXPECT_GT(cool.lut[255].r, cool.lut[255].b); // warm end red
  // An unknown name must leave the caller's palette as it was, so keep starts as a copy of grey.
  Palette keep = grey;
  EXPECT_FALSE(palette_named("jet", keep));
  EXPECT_TRUE(same(keep.lut[0], grey.lut[0]));
  EXPECT_EQ(palette_names(), "viridis, magma, inferno, plasma, cividis, grey, coolwarm");
}

TEST(Palette, ListOfColoursAndLookup) {
  Palette p;
  palette_from_colors({d_pixel(0, 0, 255, 255), d_pixel(255, 255, 255, 255), d_pixel(255, 0, 0, 255)}, p);
  EXPECT_TRUE(same(p.lut[0], d_pixel(0, 0, 255, 255)));
  EXPECT_TRUE(same(p.lut[255], d_pixel(255, 0, 0, 255)));
  // White is midway, at 127.5 of 255, so entry 127 is almost white: its green is about 254.
  EXPECT_GT(p.lut[127].g, 250);
  // Entry floor(256 t), the top end in the last entry; NaN is a hole.
  EXPECT_TRUE(same(palette_at(p, 1), p.lut[255]));
  EXPECT_TRUE(same(palette_at(p, 0.5), p.lut[128]));
  EXPECT_TRUE(same(palette_at(p, 0.5 - 1e-9), p.lut[127]));
  EXPECT_TRUE(same(palette_at(p, -3), p.lut[0]));
  EXPECT_EQ(palette_at(p, NAN).a, 0);
}

TEST(CellMap, FractionAndImage) {
  CellScale lin{0, 10, false}, lg{1, 100, true};
  EXPECT_DOUBLE_EQ(cellmap_fraction(2.5, lin), 0.25);
  EXPECT_DOUBLE_EQ(cellmap_fraction(20, lin), 1);
  // On the log scale 10 is halfway from 1 to 100. Zero has no logarithm and gives NaN, and a scale
  // of no width gives 0.5 instead of dividing by zero.
  EXPECT_DOUBLE_EQ(cellmap_fraction(10, lg), 0.5);
  EXPECT_TRUE(std::isnan(cellmap_fraction(0, lg)));
  EXPECT_DOUBLE_EQ(cellmap_fraction(3, CellScale{3, 3, false}), 0.5);

  Grid g;
  g.nx = 3;
  g.ny = 2;
  g.xmin = 0;
  g.xmax = 2;
  g.ymin = 0;
  g.ymax = 1;
  // Rows run from ymin upwards: 0, 5, 10 at the bottom, then the hole, 10, 0.
  g.z = {0, 5, 10, NAN, 10, 0};
  Palette grey;
  palette_named("grey", grey);
  d_image img;
  cellmap_image(g, grey, lin, 0, 3, 0, 2, 1, img);
  ASSERT_EQ(img.width, 3);
  ASSERT_EQ(img.height, 2);
  // The top row is the grid's last.
  EXPECT_EQ(img.pixels[0].a, 0);
  EXPECT_EQ(img.pixels[1].r, 255);
  EXPECT_EQ(img.pixels[3].r, 0);
  // Bottom row, middle: 5 is the fraction 0.5, which picks entry 128.
  EXPECT_EQ(img.pixels[4].r, 128);
  double x1, x2, y1, y2;
  // Points are the centres of their cells, so the edges lie half a step of 1 beyond them.
  cellmap_edges(g, x1, x2, y1, y2);
  EXPECT_DOUBLE_EQ(x1, -0.5);
  EXPECT_DOUBLE_EQ(x2, 2.5);
  EXPECT_DOUBLE_EQ(y1, -0.5);
  EXPECT_DOUBLE_EQ(y2, 1.5);
  // Two pixels a cell: between points 0 and 5 (bottom row, at u = 0.25) z is 1.25.
  cellmap_image(g, grey, lin, 0, 3, 0, 2, 2, img);
  ASSERT_EQ(img.width, 6);
  // Row 3 is the lowest of four. The second pixel's centre is 0.75 cells from the left edge, so
  // 0.25 past the first point; 1.25 of 10 is 0.125.
  EXPECT_EQ(img.pixels[3 * 6 + 1].r, palette_at(grey, 0.125).r);
}

} // namespace
