// Colour values: what a colour word, a grey level or RGB() stands for, and
// what it paints. Every module that holds a colour holds a colortyp; devices
// and colour maps ask this module what it paints, so that none of them reads
// the bytes itself.
//
// A colortyp is 32 bits: byte 0 blue, 1 green, 2 red, 3 the kind.
//   kind 1        the system's own colours (the names it always had, grey
//                 levels): opaque. MAGENTA and YELLOW keep their stored values
//                 (red and green, green and blue), which the plotter's pens and
//                 the scripts that compare them rely on; they paint magenta
//                 and yellow.
//   kind 2        a fill pattern; the low three bytes are its parameters.
//   kind 255      CLEAR: paints nothing.
//   kinds 3..203  a colour made from components (RGB, #RRGGBB, the CSS
//                 names): red, green, blue as given, alpha (kind - 3) / 200.
// 0 means that no colour is given.
//
// Alpha rides in the kind byte so that a colour stays one 32-bit word in the
// statement records, the evaluator's cells and the text pcode, and every
// value of the first three kinds keeps its meaning. Steps of 1/200 make the
// alphas people write (0.5, 0.25, 0.3, 0.05) exact.
#pragma once
#include <cstdint>
#include <span>

using colortyp = uint32_t;

constexpr colortyp colour_kind_made = 3;   // kind of a made colour of alpha 0
constexpr int colour_alpha_steps = 200;    // alpha steps of a made colour
constexpr colortyp colour_opaque_made = (colour_kind_made + colour_alpha_steps) << 24;

struct ColourRGBA {
  double r, g, b, a; // 0 to 1 each
};

// colour_to_rgba(c, out): what c paints, components 0 to 1; false (out left
//   as it was) for no colour, CLEAR and fill patterns.
// colour_from_rgba(rgba): the made colour of those components, each held to
//   0 .. 1 (a component that is not a number counts as 0).
bool colour_to_rgba(colortyp c, ColourRGBA &out);
colortyp colour_from_rgba(const ColourRGBA &rgba);

// colour_find(name): the value of a colour name (upper case), 0 when there is
//   none. The table holds the system's names and the CSS Color Module Level 4
//   names; where a CSS name is one of the system's, the system's value stands.
// colour_hex(text, out): the colour of "#RRGGBB" or "#RRGGBBAA" (any case);
//   false when text is not of that form.
colortyp colour_find(const char *name);
bool colour_hex(const char *text, colortyp &out);

// colour_cycle(name): the colours of a named cycle (upper case): TAB10 (the
//   ten of the tab10 palette), GREY (black and three greys, for print); empty
//   when there is no cycle of that name.
std::span<const colortyp> colour_cycle(const char *name);

// The names in their sorted order (the reference's list, the editor grammars).
int colour_name_count();
const char *colour_name(int i);
