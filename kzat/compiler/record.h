// Statement pcode: the compiled form of one script line, as the statement
// compiler writes it and the executor reads it. One record is an array of
// 32-bit words; word 0 is the command code of the line's verb (0 for an empty
// line or an unrecognised verb, which the executor passes over).
//
// Elements after the code word:
//
//   expression     1 N body...        N + 2 words (lib/expr/polish.h); a missing or
//                                     failed argument is the empty expression 1 0
//   constant item  8 value            a colour, fill, marker or font given by name
//   text           chars 0 pad        (length + 1 + 3) / 4 words, no length word
//   code word      v                  block type, keyword value, variable or subroutine index
//   x y            expr expr          two numeric expressions
//   area           n words            qualifier area over a table of n option names:
//                                     slot k is word k - 1 and holds 0 (option absent),
//                                     a keyword / justify / arrow value, or, for an option
//                                     with an argument, the distance from the slot to that
//                                     argument's item; arguments follow the area in the
//                                     order they were written
//
// Layout per verb (n number expression, s string expression, ? any type):
//
//   ALINE / RLINE   x y area[1]            slot 1 arrow: 1 start, 2 end, 3 both
//   AMOVE RMOVE ICON SCALE TRAN   x y
//   ARC / NARC      n(radius) x y(angles)
//   ARCTO           x y x y n(radius)
//   BEZIER RBEZIER  x y x y x y
//   PRINT           count ?...             one expression per item, count of them first
//   BOX             x y area[7]            slots: 1 justify, 2 nostroke, 3 fill, 4 name(s)
//   CIRCLE          n area[5]              slots as BOX
//   CLOSEPATH       [n]
//   CURVE           (111 x y)... 999
//   DFONT           s                      the rest of the line, for g_dfont
//   END             area[21]               slot 1 the block type
//   FOR / FOPEN     var n(start) n(limit) area[1]   slot 1 step (n)
//   IF              n
//   INSET           x y x y area[1]        slot 1 FILL
//   PANEL           x y (0 | 1 x y)        row and column, then 1 and the SPAN when given
//   JOIN / INPUT    s word(join type) s area[2]   1 "->", 2 "<-", 3 "<->", 4 "-",
//                                     5 "-|", 6 "|-", 7 "-|-", 8 "|-|"; slots 1 ARROW, 2 ROUND (n)
//   MARKER          marker-item (n | 0)    a size factor expression, or the word 0
//   MOVE SAVE DRAW BIGFILE   s
//   NEXT ROT RETURN n
//   PIE             n x y area[1]          slot 1 fill
//   POSTSCRIPT      s x y
//   SET             (500+type value)...    see set_* below
//   SIZE            x y area[1]            slot 1: 1 = BOX
//   SUB             subroutine index
//   TEXT / TEXTDEF  text
//   WRITE           (49 type ?)...         type 1 number, 2 string, 0 failed
//   assignment 51   var-index ?            typed by the variable
//   CALL 52         ?                      NAME(arg,...) as one expression
//   BEGIN 5         block type, then by type:
//     PATH 1     area[3]: 1 stroke, 2 fill, 3 clip
//     BOX 2      area[6]: 1 add (n), 2 fill, 3 nostroke, 4 name (s)
//     SCALE 3, TRANSLATE 5   x y        ROTATE 4   n        NAME 8   s
//     TEXT 9     area[2]: 1 width (n), 2 depth (n); then the word 0
//     GRAPH 10, XAXIS 11 .. Y2AXIS 14, KEY 16, TABLE 18   the word 0
//     PANELS 21  x y (rows, columns) area[8]: 1 GAP, 2 HGAP, 3 VGAP (n), 4 SHAREX,
//                5 SHAREY, 6 LABELS (s), 7 WIDTH, 8 HEIGHT (n)
//     IF 6, SUB 7, CURVE 15, ORIGIN 17, CLIP 19, unknown 0   nothing
//   Lines inside a raw-text block (TEXT, GRAPH, axes, KEY, TABLE):  5 type text;
//   the line ending the block: 5 0.
#pragma once
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "kzat/compiler/verbs.h"
#include "lib/expr/polish.h"

static_assert(sizeof(int32_t) == 4, "a pcode word is 32 bits");

// Command codes (word 0): cmd_empty for an empty line or an unknown verb,
// then one a verb, from the verb list.
constexpr int32_t cmd_empty = 0;
#define ZAT_VERB_CODE(id, code, name, compile, run) constexpr int32_t cmd_##id = code;
ZAT_VERBS(ZAT_VERB_CODE)
#undef ZAT_VERB_CODE

namespace verbs_detail {
#define ZAT_VERB_CODE(id, code, name, compile, run) code,
constexpr int32_t codes[] = {ZAT_VERBS(ZAT_VERB_CODE)};
#undef ZAT_VERB_CODE
constexpr bool in_order() {
  for (size_t k = 0; k < std::size(codes); k++)
    if (codes[k] != static_cast<int32_t>(k) + 1) return false;
  return true;
}
} // namespace verbs_detail
static_assert(verbs_detail::in_order(), "the verb codes run 1, 2, 3, ... in the order of the list");
// The number of verbs: codes 1 .. cmd_count are commands, tables indexed by
// code have cmd_count + 1 entries.
constexpr int32_t cmd_count = static_cast<int32_t>(std::size(verbs_detail::codes));

// Block types (BEGIN's word 1, END's slot 1, a block line's word 1).
constexpr int32_t blk_none = 0, blk_path = 1, blk_box = 2, blk_scale = 3, blk_rotate = 4,
                  blk_translate = 5, blk_if = 6, blk_sub = 7, blk_name = 8, blk_text = 9,
                  blk_graph = 10, blk_xaxis = 11, blk_yaxis = 12, blk_x2axis = 13, blk_y2axis = 14,
                  blk_curve = 15, blk_key = 16, blk_origin = 17, blk_table = 18, blk_clip = 19,
                  blk_surface = 20, blk_panels = 21;

// Element markers.
constexpr int32_t rec_expression = pcode_expression; // an expression: 1, body length, body
constexpr int32_t rec_constant = pcode_constant;     // a constant item: 8, value
// A raw-text block line starts with BEGIN's code: program.h tells the two
// apart by where they stand.
constexpr int32_t rec_block_line = cmd_begin; // word 0 of a raw-text block line
constexpr int rec_block_text = 2;     // where a block line's text starts
constexpr int rec_end_area = 1;       // where END's area starts

// Qualifier area sizes (names in the option table, synonyms counted) and slots.
constexpr int area_arrow = 1;      // ALINE, RLINE: slot 1 arrow ends
constexpr int area_box = 8;        // BOX
constexpr int area_circle = 6;     // CIRCLE
constexpr int area_step = 1;       // FOR, FOPEN: slot 1 STEP
constexpr int area_pie = 1;        // PIE: slot 1 FILL
constexpr int area_size = 1;       // SIZE: slot 1 BOX
constexpr int area_end = 23;       // END: slot 1 block type
constexpr int area_begin_path = 3; // BEGIN PATH: 1 STROKE, 2 FILL, 3 CLIP
constexpr int area_begin_box = 6;  // BEGIN BOX: 1 ADD, 2 FILL, 3 NOSTROKE, 4 NAME
constexpr int area_begin_text = 2; // BEGIN TEXT: 1 WIDTH, 2 DEPTH
constexpr int area_join = 2;       // JOIN, INPUT: 1 ARROW, 2 ROUND
constexpr int area_begin_panels = 8; // BEGIN PANELS: GAP HGAP VGAP SHAREX SHAREY LABELS WIDTH HEIGHT
constexpr int area_inset = 1;      // INSET: 1 FILL
// The slots, from 1, as the option tables (names.cpp) place the options and
// the executor reads them. BEGIN BOX orders its slots otherwise than BOX:
// ADD comes first and FILL before NOSTROKE.
constexpr int slot_just = 1, slot_nostroke = 2, slot_fill = 3, slot_name = 4, slot_alpha = 5; // BOX and CIRCLE
constexpr int slot_arrow = 1;    // ALINE, RLINE: ARROW
constexpr int slot_step = 1;     // FOR, FOPEN: STEP
constexpr int slot_pie_fill = 1; // PIE: FILL
constexpr int slot_size_box = 1; // SIZE: BOX
constexpr int slot_end_type = 1; // END: the block type
constexpr int slot_path_stroke = 1, slot_path_fill = 2, slot_path_clip = 3; // BEGIN PATH
constexpr int slot_bbox_add = 1, slot_bbox_fill = 2, slot_bbox_nostroke = 3, slot_bbox_name = 4; // BEGIN BOX
constexpr int slot_text_width = 1, slot_text_depth = 2; // BEGIN TEXT
constexpr int slot_join_arrow = 1, slot_join_round = 2;  // JOIN
constexpr int slot_pan_gap = 1, slot_pan_hgap = 2, slot_pan_vgap = 3, slot_pan_sharex = 4,
              slot_pan_sharey = 5, slot_pan_labels = 6, slot_pan_width = 7, slot_pan_height = 8;
constexpr int slot_inset_fill = 1; // INSET
// What a keyword option without a value of its own (STROKE, CLIP, NOSTROKE,
// BOX) leaves in its slot; an absent option leaves 0.
constexpr int32_t slot_on = 1;

// Arrow ends (ALINE / RLINE slot 1), a bit set.
constexpr int32_t arrow_start = 1, arrow_end = 2, arrow_both = 3;
// JOIN types: straight lines, then the elbows (-| first along x, then y; |-
// first along y; -|- and |-| turn twice, through the middle).
constexpr int32_t join_right = 1, join_left = 2, join_both = 3, join_plain = 4, join_hv = 5,
                  join_vh = 6, join_hvh = 7, join_vhv = 8;
// CURVE point marker and end word.
constexpr int32_t curve_point = 111, curve_end = 999;
// SET items: the word set_item + option type, then the option's value.
constexpr int32_t set_item = 500;
constexpr int32_t set_hei = 1, set_font = 2, set_just = 3, set_color = 4, set_dashlen = 5,
                  set_lstyle = 6, set_lwidth = 7, set_join = 8, set_cap = 9, set_fontlwidth = 10,
                  set_minus = 11, set_seed = 12, set_alpha = 13;
// WRITE item: cmd_write, the compiled type, the expression.

// Word pos of a record, 0 past its end.
inline int32_t rec_word(const int32_t *rec, int len, int pos) {
  return pos >= 0 && pos < len ? rec[pos] : 0;
}
// Slot k (from 1) of the area starting at word area.
inline int32_t rec_slot(const int32_t *rec, int len, int area, int k) {
  return rec_word(rec, len, area + k - 1);
}
// Word index of the argument of option slot k (slot + distance), -1 when
// absent; len when the distance points past the record (nothing to read there).
inline int rec_option_pos(const int32_t *rec, int len, int area, int k) {
  int32_t d = rec_slot(rec, len, area, k);
  if (d <= 0) return -1;
  int slot = area + k - 1;
  return d < len - slot ? slot + d : len;
}
// Words a text of n characters occupies.
constexpr int rec_text_words(size_t n) { return static_cast<int>((n + 1 + 3) / 4); }
// The text stored from word pos on (never reads past the record).
inline std::string rec_text(const int32_t *rec, int len, int pos) {
  if (pos < 0 || pos >= len) return {};
  const char *p = reinterpret_cast<const char *>(rec + pos);
  return std::string(p, strnlen(p, static_cast<size_t>(len - pos) * 4));
}
// Words of the expression or constant item at pos (1 for anything else).
inline int rec_item_words(const int32_t *rec, int len, int pos) {
  int32_t w = rec_word(rec, len, pos);
  if (w == rec_expression) return 2 + pcode_body_length(rec_word(rec, len, pos + 1));
  if (w == rec_constant) return 2;
  return 1;
}
