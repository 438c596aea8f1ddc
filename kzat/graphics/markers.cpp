/*
 * Keeps font and subroutine markers in two tables where an entry's position fixes its number, so
 * entries are only appended, changed in place or cut from the end. g_markers_reset has to run
 * before a script defines markers: its first call empties the font table and enters the built-in
 * ones, which so get numbers 1 to 41. Definitions made after that follow them until the next reset
 * drops them. The drawing code gets pointers into the tables and writes font and subroutine
 * numbers back through them, so a lookup that succeeds serves later draws too.
 */
#include "kzat/graphics/markers.h"

#include <array>
#include <vector>

#include "kzat/base/msg.h"

namespace {

struct Builtin {
  const char *name; // marker name
  const char *font; // font it is drawn from
  int code;         // character code
  double dx, dy;    // reference point offset in marker heights
  double scale;     // size multiplier
};

// Those with dx 0 are centred on their glyph when first drawn. DIAMONDZ is
// listed twice with the same values; the later one is the one found by name.
constexpr std::array<Builtin, marker_builtin_count> builtins{{
    {"DOT",       "RM",      46,  -0.125, -0.0435, 3.0},
    {"CROSS",     "TEXSY",   2,   -0.375, -0.24,   1.0},
    {"FCIRCLE",   "ZATMARK", 4,   -0.5,   -0.5,    0.7},
    {"FSQUARE",   "ZATMARK", 6,   -0.5,   -0.5,    0.7},
    {"FTRIANGLE", "ZATMARK", 5,   -0.5,   -0.433,  0.7},
    {"FDIAMOND",  "ZATMARK", 7,   -0.5,   -0.7,    0.7},
    {"CIRCLE",    "ZATMARK", 12,  -0.5,   -0.5,    0.7},
    {"SQUARE",    "ZATMARK", 2,   -0.5,   -0.5,    0.7},
    {"TRIANGLE",  "ZATMARK", 1,   -0.5,   -0.433,  0.7},
    {"DIAMOND",   "ZATMARK", 3,   -0.5,   -0.7,    0.7},
    {"PLUS",      "TEXMI",   43,  -0.375, -0.24,   1.0},
    {"CLUB",      "TEXSY",   124, -0.38,  -0.3,    1.0},
    {"HEART",     "TEXSY",   126, -0.38,  -0.34,   1.0},
    {"DIAMONDZ",  "TEXSY",   125, -0.38,  -0.26,   1.0},
    {"SPADE",     "TEXSY",   127, -0.375, -0.24,   1.0},
    {"STAR",      "TEXMI",   63,  -0.25,  -0.21,   1.0},
    {"SNAKE",     "TEXSY",   120, -0.21,  -0.22,   1.0},
    {"DAG",       "TEXSY",   121, -0.21,  -0.22,   1.0},
    {"DDAG",      "TEXSY",   122, -0.21,  -0.22,   1.0},
    {"ASTERIX",   "TEXSY",   3,   -0.25,  -0.24,   1.0},
    {"ASTERISK",  "TEXSY",   3,   -0.25,  -0.24,   1.0},
    {"OPLUS",     "TEXSY",   8,   -0.4,   -0.24,   1.0},
    {"OMINUS",    "TEXSY",   9,   -0.4,   -0.24,   1.0},
    {"OTIMES",    "TEXSY",   10,  -0.4,   -0.24,   1.0},
    {"ODOT",      "TEXSY",   12,  -0.4,   -0.24,   1.0},
    {"TRIANGLEZ", "TEXSY",   52,  -0.44,  -0.26,   1.0},
    {"DIAMONDZ",  "TEXSY",   125, -0.38,  -0.26,   1.0},
    {"WCIRCLE",   "ZATMARK", 8,   -0.5,   -0.5,    0.7},
    {"WTRIANGLE", "ZATMARK", 9,   -0.5,   -0.433,  0.7},
    {"WSQUARE",   "ZATMARK", 10,  -0.5,   -0.5,    0.7},
    {"WDIAMOND",  "ZATMARK", 11,  -0.5,   -0.7,    0.7},
    {"PLANE",     "PSZD",    40,  0,      0,       1.0},
    {"HANDPEN",   "PSZD",    45,  0,      0,       1.0},
    {"SCIRCLE",   "PSZD",    109, 0,      0,       1.0},
    {"SSQUARE",   "PSZD",    111, 0,      0,       1.0},
    {"PHONE",     "PSZD",    37,  0,      0,       1.0},
    {"LETTER",    "PSZD",    41,  0,      0,       1.0},
    {"STAR2",     "PSZD",    69,  0,      0,       1.0},
    {"STAR3",     "PSZD",    79,  0,      0,       1.0},
    {"STAR4",     "PSZD",    98,  0,      0,       1.0},
    {"FLOWER",    "PSZD",    96,  0,      0,       1.0},
}};

struct Markers {
  std::vector<FontMarker> fonts; // font markers, number = position + 1
  std::vector<SubMarker> subs;   // subroutine markers, number = -(position + 1)
  bool builtins_entered = false; // the built-in markers are entered once per run
};
Markers mk;

} // namespace

void g_defmarker(const char *name, const char *font, int code, double dx, double dy, double scale,
                 int centre) {
  // With the 41 built-ins entered, the limit of 61 leaves room for 20 more.
  if (static_cast<int>(mk.fonts.size()) >= marker_font_max) {
    msg_printf("Too many markers defined \n");
    return;
  }
  // Both -1 and 0 lead to a font lookup at the first draw, but only -1 makes font_marker shift dx
  // and dy by the glyph's box. The shift is added to the stored offsets, so it must happen just
  // once.
  mk.fonts.push_back({name, font, centre ? -1 : 0, code, dx, dy, scale});
}

void g_defmarker_sub(const char *name, const char *subroutine) {
  for (SubMarker &m : mk.subs) {
    if (m.name == name) {
      m.subroutine = subroutine;
      // The stored number belongs to the previous subroutine; -1 makes sub_marker look up the new
      // name at the next draw.
      m.index = -1;
      return;
    }
  }
  // The table has 30 positions; a 31st name is refused rather than overwriting one.
  if (static_cast<int>(mk.subs.size()) >= marker_sub_max) {
    msg_printf("Too many subroutine markers defined {%s} \n", name);
    return;
  }
  mk.subs.push_back({name, subroutine, -1});
}

void g_markers_reset() {
  if (!mk.builtins_entered) {
    mk.builtins_entered = true;
    // Anything defined before the first reset goes, so that DOT is number 1.
    mk.fonts.clear();
    // A dx of exactly 0 asks for centring: PLANE goes in with font number -1, DOT with its dx of
    // -0.125 goes in with 0.
    for (const Builtin &b : builtins) g_defmarker(b.name, b.font, b.code, b.dx, b.dy, b.scale, b.dx == 0);
  }
  // The built-ins stay as drawing left them, with font numbers found and offsets already centred.
  if (mk.fonts.size() > static_cast<size_t>(marker_builtin_count)) mk.fonts.resize(marker_builtin_count);
  mk.subs.clear();
}

int marker_font_count() { return static_cast<int>(mk.fonts.size()); }

// The pointer holds only until the next definition or reset, since a growing vector may move its
// entries.
FontMarker *marker_font(int number) {
  if (number < 1 || number > marker_font_count()) return nullptr;
  return &mk.fonts[static_cast<size_t>(number) - 1];
}

int marker_sub_count() { return static_cast<int>(mk.subs.size()); }

// sub_marker passes -n - 1, so marker -1 asks for position 0 and marker -3 for position 2.
SubMarker *marker_sub(int position) {
  if (position < 0 || position >= marker_sub_count()) return nullptr;
  return &mk.subs[static_cast<size_t>(position)];
}
