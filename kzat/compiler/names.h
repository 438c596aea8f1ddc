// Name tables of the script compiler and the lookups that turn a word into a
// value: colours and fill patterns, justification codes, markers, and the
// option tables behind qualifier areas and keyword choices (record.h).
//
// An entry has a name, a type (how the option's value is compiled), a slot
// (1 up to the highest slot of the table; synonyms share one) and a value.
// Lookups compare names exactly, in table order, first match wins. A table is
// a span: its size is the number of names, which is also the size of the
// qualifier area compiled over it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Option types.
constexpr int16_t opt_number = 1;  // a number expression follows
constexpr int16_t opt_string = 3;  // a string expression follows
constexpr int16_t opt_keyword = 4; // the option itself sets its value
constexpr int16_t opt_color = 6;   // a colour or fill value follows
constexpr int16_t opt_justify = 9; // a justify name follows
constexpr int16_t opt_arrow = 10;  // START, END or BOTH follows

struct NameEntry {
  const char *name; // upper case
  int16_t type;     // opt_* (qualifier areas only)
  int16_t slot;     // slot in the area, from 1 (qualifier areas only)
  int32_t value;    // the value the name stands for
};
using NameTable = std::span<const NameEntry>;

// Justification codes: bits 0-3 vertical (0 bottom, 1 centre, 2 top), 4-7
// horizontal (0 left, 1 centre, 2 right), 8-11 baseline, 12-15 JOIN shape class.
extern const NameTable names_justify;
// Option tables of BOX and CIRCLE.
extern const NameTable names_box;
extern const NameTable names_circle;
// Option tables of the other verbs and blocks.
extern const NameTable names_arrow;       // ALINE, RLINE: ARROW
extern const NameTable names_arrow_ends;  // START 1, END 2, BOTH 3
extern const NameTable names_step;        // FOR: STEP
extern const NameTable names_pie;         // PIE: FILL
extern const NameTable names_size;        // SIZE: BOX
extern const NameTable names_blocks;      // BEGIN and END block types (value = type)
extern const NameTable names_begin_path;  // BEGIN PATH options
extern const NameTable names_begin_box;   // BEGIN BOX options
extern const NameTable names_begin_text;  // BEGIN TEXT options
extern const NameTable names_begin_panels; // BEGIN PANELS options
extern const NameTable names_inset;       // INSET: FILL
extern const NameTable names_join_types;  // JOIN: -> <- <-> - and the elbows -| |- -|- |-|
extern const NameTable names_join;        // JOIN options: ARROW, ROUND
extern const NameTable names_set;         // SET options (value = option type)
extern const NameTable names_set_join;    // SET JOIN: MITRE ROUND BEVEL
extern const NameTable names_set_cap;     // SET CAP: BUTT ROUND SQUARE
extern const NameTable names_set_bool;    // SET MINUS: FALSE TRUE

// Index of the first entry named word, -1 when none.
int names_find(NameTable table, const char *word);
// Value of the entry named word ("Got match {%s} \n" with debug bit 8); without
// a match the table's names are listed and 0 is returned.
int32_t table_lookup(NameTable table, const char *word);
// A colour from a name or "#RRGGBB" (colour_constant), a grey level (".", "("
// or a digit first: CVTGREY), a string variable ("$": CVTCOLOR) or a function
// call such as RGB(1,0,0), evaluated on the spot.
int32_t color_by_name(const char *word);
// The colour a name or a "#RRGGBB"/"#RRGGBBAA" word stands for (the names are
// kzat/device/colour.h's); 0 with a message saying what was expected.
int32_t color_constant(const char *word);
// Whether word is a function call, a name with "(" right after it: RGB(1,0,0).
bool color_call(const char *word);
// A call written with blanks, RGB(1, 0, 0), is several tokens: text := toks[k]
// and the ones after it up to the one that closes its brackets (toks[last]
// at most); returns the index of the last token taken.
int color_call_join(const std::vector<std::string> &toks, int k, int last, std::string &text);
// Justification code of a justify name (0 with the list when unknown).
int32_t just_by_name(const char *word);
// Marker number: subroutine markers first (the i-th is -i), then font markers
// from the newest back (the j-th is j); 0 with "Invalid marker name {%s} \n".
int32_t marker_by_name(const char *word);
