// The marker tables: font markers (a character of a font drawn as a symbol)
// and subroutine markers (a user subroutine that draws the symbol). Names are
// turned into marker numbers when a script is compiled (marker_by_name in the
// compiler's name tables); g_marker draws them when it runs. Font markers are
// numbered 1, 2, ... in the order of definition, subroutine markers -1, -2, ...
// The 41 built-in font markers are entered by the first reset of a run.
#pragma once
#include <string>

constexpr int marker_font_max = 61; // font markers in all, built-ins included
constexpr int marker_sub_max = 30;  // subroutine markers
constexpr int marker_builtin_count = 41;

struct FontMarker {
  std::string name; // what scripts call it (MARKER name)
  std::string font; // a font name of the font list
  int font_number;  // 0 not looked up yet, -1 to be looked up and centred on first use
  int code;         // character code in that font
  double dx, dy;    // glyph reference point from the marker point, in marker heights
  double scale;     // multiplier of the requested marker size
};

struct SubMarker {
  std::string name;       // what scripts call it
  std::string subroutine; // the subroutine that draws it
  int index;              // its subroutine number: -1 not looked up yet, 0 not found
};

// Appends a font marker (number = the new count); "Too many markers defined \n"
// when 61 exist. centre non-zero: the font is looked up and centred on first use.
void g_defmarker(const char *name, const char *font, int code, double dx, double dy, double scale,
                 int centre);
// Defines subroutine marker name, or redefines it in place (keeping its number).
void g_defmarker_sub(const char *name, const char *subroutine);
// First call: enters the 41 built-in markers. Every call: forgets the font
// markers defined after them and every subroutine marker.
void g_markers_reset();

// Read access for the name lookup and the drawing. Numbers out of range give null.
int marker_font_count();
FontMarker *marker_font(int number); // number 1 .. marker_font_count()
int marker_sub_count();
SubMarker *marker_sub(int position); // position 0 .. marker_sub_count() - 1, number -(position + 1)
