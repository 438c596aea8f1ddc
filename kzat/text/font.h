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
//   a math font then holds its typesetting parameters and size variants:
//     "MATH", uint16 n, n floats (FONT_MATH_PARAMS below, lengths per em,
//     the percentages as they stand), uint16 v, v records of 6 bytes
//     {uint32 Unicode character, uint8 first code, uint8 count}: the codes
//     of the glyphs of growing size that stand for the character
//   a math font's character records hold the italic correction in their
//   second value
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
// font_math(f, k): math parameter k of font f, 0 when the font has none.
// font_has_math(f): whether font f holds math parameters.
// font_variants(f, u, first, count): the size variants of character u in
//   font f (false when it has none).
// font_char_italic(f, c): the italic correction of character c.
#pragma once
#include <cstddef>
#include <cstdint>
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

// The math parameters, in the order of the OpenType MATH table's constants.
#define FONT_MATH_PARAMS(X) \
  X(script_percent_scale_down) X(script_script_percent_scale_down) \
  X(delimited_sub_formula_min_height) X(display_operator_min_height) X(math_leading) X(axis_height) \
  X(accent_base_height) X(flattened_accent_base_height) X(subscript_shift_down) \
  X(subscript_top_max) X(subscript_baseline_drop_min) X(superscript_shift_up) \
  X(superscript_shift_up_cramped) X(superscript_bottom_min) X(superscript_baseline_drop_max) \
  X(sub_superscript_gap_min) X(superscript_bottom_max_with_subscript) X(space_after_script) \
  X(upper_limit_gap_min) X(upper_limit_baseline_rise_min) X(lower_limit_gap_min) \
  X(lower_limit_baseline_drop_min) X(stack_top_shift_up) X(stack_top_display_style_shift_up) \
  X(stack_bottom_shift_down) X(stack_bottom_display_style_shift_down) X(stack_gap_min) \
  X(stack_display_style_gap_min) X(stretch_stack_top_shift_up) X(stretch_stack_bottom_shift_down) \
  X(stretch_stack_gap_above_min) X(stretch_stack_gap_below_min) X(fraction_numerator_shift_up) \
  X(fraction_numerator_display_style_shift_up) X(fraction_denominator_shift_down) \
  X(fraction_denominator_display_style_shift_down) X(fraction_numerator_gap_min) \
  X(fraction_num_display_style_gap_min) X(fraction_rule_thickness) X(fraction_denominator_gap_min) \
  X(fraction_denom_display_style_gap_min) X(skewed_fraction_horizontal_gap) \
  X(skewed_fraction_vertical_gap) X(overbar_vertical_gap) X(overbar_rule_thickness) \
  X(overbar_extra_ascender) X(underbar_vertical_gap) X(underbar_rule_thickness) \
  X(underbar_extra_descender) X(radical_vertical_gap) X(radical_display_style_vertical_gap) \
  X(radical_rule_thickness) X(radical_extra_ascender) X(radical_kern_before_degree) \
  X(radical_kern_after_degree) X(radical_degree_bottom_raise_percent)
enum FontMathParam : int {
#define FONT_MATH_ENUM(name) fm_##name,
  FONT_MATH_PARAMS(FONT_MATH_ENUM)
#undef FONT_MATH_ENUM
  fm_count
};
static_assert(fm_count == 56);
constexpr const char font_math_tag[] = "MATH";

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
double font_math(int font, FontMathParam k);
bool font_has_math(int font);
bool font_variants(int font, uint32_t u, int &first, int &count);
double font_char_italic(int font, int c);
