// The font store: the font list read from font.dat, and the metric files
// (.FMT) that the typesetter needs for widths, boxes, interword glue, kerning
// and ligatures. Metrics are loaded the first time a font is used and given
// back when memory runs short; the list is read at the first font operation.
//
// font.dat, one font a line, "!" starts a comment, fields separated by
// blanks, tabs or commas:  NAME  NUMBER  [METRIC-FILE  [VECTOR-FILE  [EXTRA...]]]
//
// Metric file, little-endian, floats 32-bit IEEE, lengths per unit of text
// height:
//   header, 64 bytes: int16 encoding; float f[15]: f0 interword space, f1 its
//     stretch and f2 its shrink (both taken ten times by the typesetter), f4
//     the slant, f7..f10 the font's box x1 y1 x2 y2; 2 bytes unused
//   256 character records of 24 bytes: float advance width, unused, box x1
//     y1 x2 y2 (y1 the depth below the baseline, y2 the height above it)
//   sections until a byte 0 or the end of the file:
//     c, m, m ligature followers, m results, u, u kern followers,
//     u items of 8 bytes (float kern amount, 4 bytes unused)
//
// font_read_list(): reads font.dat into the table (retried on the next use
//   when the file is missing).
// font_load(f) / font_unload(f): loads / frees the metrics of font f.
// font_make_room(): gives metrics and vector data back while memory is short.
// font_make_room(probe): the same, measuring free memory with probe.
// font_simple_mode(): from the next reading of the list on, every font uses
//   PSTR metrics (unless its line names a metric file) and PLSR vectors.
// font_plotter(): fonts 1..8, 40..47 and 82..85 take the plotter font's files.
// font_char_box(f, c, x1, y1, x2, y2): character c's box, 0s when unloadable.
// font_char_width(f, c): character c's advance width, 0 when unloadable.
// font_has_char(f, c): whether the font has character c (a width or a box).
// font_header(f, k): float f_k of the font's metric header (0..14).
// font_encoding(f): the header's encoding word.
// font_vector_file(f) / font_metric_file(f) / font_name(f): the entry's texts.
// font_replace_vector(f): gives font f the vector file of font 1.
// font_ligature(f, c, n): if n follows c in one of c's ligatures, c becomes
//   the ligature's character and it is returned; else 0.
// font_kern(f, c, n): the kern amount of the pair, 0 when none.
// font_highest(): the highest font number of the list, 0 when unread.
// font_loaded(f): whether font f's metrics are in memory.
// font_reset(): forgets the list and every loaded metric.
#pragma once
#include <cstddef>
#include <string>

constexpr int font_table_size = 100;   // font numbers 0..99, 0 never valid
constexpr size_t font_header_bytes = 64;
constexpr int font_header_floats = 15;
constexpr size_t font_char_bytes = 24; // six floats
constexpr int font_chars = 256;
constexpr size_t font_kern_item = 8;   // float amount and 4 unused bytes
constexpr const char *font_plotter_metric = "PLSR.FMT";
constexpr const char *font_plotter_vector = "PLSR.FVE";
constexpr const char *font_simple_metric = "PSTR.FMT";

void font_read_list();
void font_load(int font);
void font_unload(int font);
void font_make_room();
void font_make_room(long long (*probe)());
void font_simple_mode();
void font_plotter();
void font_char_box(int font, int c, double &x1, double &y1, double &x2, double &y2);
double font_char_width(int font, int c);
bool font_has_char(int font, int c);
double font_header(int font, int k);
int font_encoding(int font);
std::string font_vector_file(int font);
std::string font_metric_file(int font);
std::string font_name(int font);
void font_replace_vector(int font);
int font_ligature(int font, int &c, int n);
float font_kern(int font, int c, int n);
int font_highest();
bool font_loaded(int font);
void font_reset();
