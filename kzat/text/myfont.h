// Vector glyph rendering. Every character that reaches the page, in text and
// in font markers, is drawn from a glyph program held in the font's vector
// file (.FVE), found through a small cache, scaled to the current text height
// and drawn at the current point through the graphics core.
//
// Vector file, little-endian:
//   uint16 index[256]      index[0]: length in bytes of the glyph data block;
//                          index[c]: offset of character c's program in it
//   uint8  data[index[0]]  the glyph programs
//
// Glyph program: one-byte commands, each followed by its coordinates, on a
// grid of 1000 units per unit of text height, the origin at the current point:
//   1 x y                        move to origin + (x, y)
//   2 dx dy                      line by (dx, dy) from the last point
//   3 dx1 dy1 dx2 dy2 dx3 dy3    Bezier; each point relative to the one before
//   4 close   5 fill   6 stroke   7 fill in white, the state kept
//   8 w                          line width w
//   15 (or 0)                    end of the glyph
// A coordinate is one signed byte -128..126, or the escape byte 127 followed
// by a signed 16-bit little-endian value.
//
// myfont_draw_char(font, c): draws character c of the font at the current
//   point at the current height; the current point is left where the glyph's
//   last move or line put it.
// myfont_free(): frees the loaded vector data block (the cache stays).
// myfont_glyph(font, c): the cached program of character c (loading the
//   font's vector file on a cache miss); empty when the font has no glyph.
// myfont_loaded_font(): the font whose data block is held, 0 for none.
// myfont_measure(p, n, ended): length of the program at p up to and
//   including its end command, never more than n; *ended (when given) tells
//   whether an end command, rather than the n bytes, ended it.
// myfont_run(p, n, h, ox, oy, pen): runs a program of n bytes at text height
//   h from origin (ox, oy), handing each operation to pen.
// myfont_reset(): empties the cache and frees the data block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

enum MyfontCommand : uint8_t {
  myfont_stop = 0, // ends a program like myfont_end
  myfont_move = 1,
  myfont_line = 2,
  myfont_bezier = 3,
  myfont_close = 4,
  myfont_fill = 5,
  myfont_stroke = 6,
  myfont_fill_white = 7,
  myfont_width = 8,
  myfont_end = 15,
};
constexpr uint8_t myfont_escape = 127;  // a 16-bit coordinate follows
constexpr double myfont_grid = 1000.0;  // units per unit of text height
constexpr int myfont_index_words = 256; // the index at the start of a file
constexpr int myfont_cache_slots = 79;

// Where a glyph program's operations go: the graphics core when drawing,
// a recording in the tests.
struct MyfontPen {
  void (*move)(double x, double y);
  void (*line)(double x, double y);
  void (*bezier)(double x1, double y1, double x2, double y2, double x3, double y3);
  void (*close)();
  void (*fill)();
  void (*stroke)();
  void (*fill_white)();
  void (*line_width)(double w);
};

void myfont_draw_char(int font, int c);
void myfont_free();
std::basic_string_view<uint8_t> myfont_glyph(int font, int c);
int myfont_loaded_font();
void myfont_cache_counts(long &hits, long &misses); // glyph lookups since the start (benchmark)
size_t myfont_measure(const uint8_t *p, size_t n, bool *ended = nullptr);
void myfont_run(const uint8_t *p, size_t n, double h, double ox, double oy, const MyfontPen &pen);
void myfont_reset();
