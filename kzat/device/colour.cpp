/*
 * Turns colour words, hex texts and component values into packed 32-bit colours, and turns those
 * back into the components they paint. A word goes through a binary search of one sorted constant
 * table; hex text is packed digit by digit; components are clamped and rounded to bytes, with
 * alpha held as steps in the top byte. The reverse function first sorts out by kind what paints no
 * plain colour, then unpacks the bytes. Nothing here changes at run time: the tables are
 * constants, so the calls may come in any order and the names and spans handed out stay valid for
 * the whole run.
 */
#include "kzat/device/colour.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// One table row. The lookup compares names byte for byte, so an entry with a lower-case letter
// could not be found by an upper-case word.
struct ColourName {
  const char *name; // upper case
  colortyp value;
};

// Puts the opaque made kind, 3 + 200 = 203 = 0xCB, above a 24-bit RGB value: css(0xF0F8FF) is
// 0xCBF0F8FF. The argument must fit in 24 bits, as higher bits would be mixed into the kind by the
// OR.
constexpr colortyp css(colortyp rgb) { return colour_opaque_made | rgb; }

// The system's names and the CSS names in one table, sorted by byte order for
// the binary search. A CSS name that the system already had (BLACK, BLUE,
// GREEN, GREY, MAGENTA, RED, WHITE, YELLOW) keeps the system's value: CSS
// green is 0x008000, the system's GREEN full green; GRAY is CSS grey.
constexpr std::array<ColourName, 178> names{{
    {"ALICEBLUE",            css(0xF0F8FF)},
    {"ANTIQUEWHITE",         css(0xFAEBD7)},
    {"AQUA",                 css(0x00FFFF)},
    {"AQUAMARINE",           css(0x7FFFD4)},
    {"AZURE",                css(0xF0FFFF)},
    {"BEIGE",                css(0xF5F5DC)},
    {"BISQUE",               css(0xFFE4C4)},
    {"BLACK",                0x01000000},
    {"BLANCHEDALMOND",       css(0xFFEBCD)},
    {"BLUE",                 0x010000FF},
    {"BLUEVIOLET",           css(0x8A2BE2)},
    {"BROWN",                css(0xA52A2A)},
    {"BURLYWOOD",            css(0xDEB887)},
    {"CADETBLUE",            css(0x5F9EA0)},
    {"CHARTREUSE",           css(0x7FFF00)},
    {"CHOCOLATE",            css(0xD2691E)},
    {"CLEAR",                0xFF000000},
    {"CORAL",                css(0xFF7F50)},
    {"CORNFLOWERBLUE",       css(0x6495ED)},
    {"CORNSILK",             css(0xFFF8DC)},
    {"CRIMSON",              css(0xDC143C)},
    {"CYAN",                 css(0x00FFFF)},
    {"DARKBLUE",             css(0x00008B)},
    {"DARKCYAN",             css(0x008B8B)},
    {"DARKGOLDENROD",        css(0xB8860B)},
    {"DARKGRAY",             css(0xA9A9A9)},
    {"DARKGREEN",            css(0x006400)},
    {"DARKGREY",             css(0xA9A9A9)},
    {"DARKKHAKI",            css(0xBDB76B)},
    {"DARKMAGENTA",          css(0x8B008B)},
    {"DARKOLIVEGREEN",       css(0x556B2F)},
    {"DARKORANGE",           css(0xFF8C00)},
    {"DARKORCHID",           css(0x9932CC)},
    {"DARKRED",              css(0x8B0000)},
    {"DARKSALMON",           css(0xE9967A)},
    {"DARKSEAGREEN",         css(0x8FBC8F)},
    {"DARKSLATEBLUE",        css(0x483D8B)},
    {"DARKSLATEGRAY",        css(0x2F4F4F)},
    {"DARKSLATEGREY",        css(0x2F4F4F)},
    {"DARKTURQUOISE",        css(0x00CED1)},
    {"DARKVIOLET",           css(0x9400D3)},
    {"DEEPPINK",             css(0xFF1493)},
    {"DEEPSKYBLUE",          css(0x00BFFF)},
    {"DIMGRAY",              css(0x696969)},
    {"DIMGREY",              css(0x696969)},
    {"DODGERBLUE",           css(0x1E90FF)},
    {"FIREBRICK",            css(0xB22222)},
    {"FLORALWHITE",          css(0xFFFAF0)},
    {"FORESTGREEN",          css(0x228B22)},
    {"FUCHSIA",              css(0xFF00FF)},
    {"GAINSBORO",            css(0xDCDCDC)},
    {"GHOSTWHITE",           css(0xF8F8FF)},
    {"GOLD",                 css(0xFFD700)},
    {"GOLDENROD",            css(0xDAA520)},
    {"GRAY",                 css(0x808080)},
    {"GREEN",                0x0100FF00},
    {"GREENYELLOW",          css(0xADFF2F)},
    {"GREY",                 0x017F7F7F},
    {"GREY1",                0x01FDFDFD},
    {"GREY10",               0x01C8C8C8},
    {"GREY20",               0x01AFAFAF},
    {"GREY30",               0x01969696},
    {"GREY40",               0x017D7D7D},
    {"GREY5",                0x01F0F0F0},
    {"GREY50",               0x01646464},
    {"GREY60",               0x014B4B4B},
    {"GREY70",               0x01323232},
    {"GREY80",               0x01191919},
    {"GREY90",               0x01060606},
    {"GRID",                 0x02002020},
    {"GRID1",                0x02040F0F},
    {"GRID2",                0x02001010},
    {"GRID3",                0x02052020},
    {"GRID4",                0x02104040},
    {"GRID5",                0x02206060},
    {"HONEYDEW",             css(0xF0FFF0)},
    {"HOTPINK",              css(0xFF69B4)},
    {"INDIANRED",            css(0xCD5C5C)},
    {"INDIGO",               css(0x4B0082)},
    {"IVORY",                css(0xFFFFF0)},
    {"KHAKI",                css(0xF0E68C)},
    {"LAVENDER",             css(0xE6E6FA)},
    {"LAVENDERBLUSH",        css(0xFFF0F5)},
    {"LAWNGREEN",            css(0x7CFC00)},
    {"LEMONCHIFFON",         css(0xFFFACD)},
    {"LIGHTBLUE",            css(0xADD8E6)},
    {"LIGHTCORAL",           css(0xF08080)},
    {"LIGHTCYAN",            css(0xE0FFFF)},
    {"LIGHTGOLDENRODYELLOW", css(0xFAFAD2)},
    {"LIGHTGRAY",            css(0xD3D3D3)},
    {"LIGHTGREEN",           css(0x90EE90)},
    {"LIGHTGREY",            css(0xD3D3D3)},
    {"LIGHTPINK",            css(0xFFB6C1)},
    {"LIGHTSALMON",          css(0xFFA07A)},
    {"LIGHTSEAGREEN",        css(0x20B2AA)},
    {"LIGHTSKYBLUE",         css(0x87CEFA)},
    {"LIGHTSLATEGRAY",       css(0x778899)},
    {"LIGHTSLATEGREY",       css(0x778899)},
    {"LIGHTSTEELBLUE",       css(0xB0C4DE)},
    {"LIGHTYELLOW",          css(0xFFFFE0)},
    {"LIME",                 css(0x00FF00)},
    {"LIMEGREEN",            css(0x32CD32)},
    {"LINEN",                css(0xFAF0E6)},
    {"MAGENTA",              0x01FFFF00},
    {"MAROON",               css(0x800000)},
    {"MEDIUMAQUAMARINE",     css(0x66CDAA)},
    {"MEDIUMBLUE",           css(0x0000CD)},
    {"MEDIUMORCHID",         css(0xBA55D3)},
    {"MEDIUMPURPLE",         css(0x9370DB)},
    {"MEDIUMSEAGREEN",       css(0x3CB371)},
    {"MEDIUMSLATEBLUE",      css(0x7B68EE)},
    {"MEDIUMSPRINGGREEN",    css(0x00FA9A)},
    {"MEDIUMTURQUOISE",      css(0x48D1CC)},
    {"MEDIUMVIOLETRED",      css(0xC71585)},
    {"MIDNIGHTBLUE",         css(0x191970)},
    {"MINTCREAM",            css(0xF5FFFA)},
    {"MISTYROSE",            css(0xFFE4E1)},
    {"MOCCASIN",             css(0xFFE4B5)},
    {"NAVAJOWHITE",          css(0xFFDEAD)},
    {"NAVY",                 css(0x000080)},
    {"OLDLACE",              css(0xFDF5E6)},
    {"OLIVE",                css(0x808000)},
    {"OLIVEDRAB",            css(0x6B8E23)},
    {"ORANGE",               css(0xFFA500)},
    {"ORANGERED",            css(0xFF4500)},
    {"ORCHID",               css(0xDA70D6)},
    {"PALEGOLDENROD",        css(0xEEE8AA)},
    {"PALEGREEN",            css(0x98FB98)},
    {"PALETURQUOISE",        css(0xAFEEEE)},
    {"PALEVIOLETRED",        css(0xDB7093)},
    {"PAPAYAWHIP",           css(0xFFEFD5)},
    {"PEACHPUFF",            css(0xFFDAB9)},
    {"PERU",                 css(0xCD853F)},
    {"PINK",                 css(0xFFC0CB)},
    {"PLUM",                 css(0xDDA0DD)},
    {"POWDERBLUE",           css(0xB0E0E6)},
    {"PURPLE",               css(0x800080)},
    {"REBECCAPURPLE",        css(0x663399)},
    {"RED",                  0x01FF0000},
    {"ROSYBROWN",            css(0xBC8F8F)},
    {"ROYALBLUE",            css(0x4169E1)},
    {"RSHADE",               0x02002000},
    {"RSHADE1",              0x02040C00},
    {"RSHADE2",              0x02001000},
    {"RSHADE3",              0x02052000},
    {"RSHADE4",              0x02104000},
    {"RSHADE5",              0x02206000},
    {"SADDLEBROWN",          css(0x8B4513)},
    {"SALMON",               css(0xFA8072)},
    {"SANDYBROWN",           css(0xF4A460)},
    {"SEAGREEN",             css(0x2E8B57)},
    {"SEASHELL",             css(0xFFF5EE)},
    {"SHADE",                0x02000020},
    {"SHADE1",               0x0204000C},
    {"SHADE2",               0x02000010},
    {"SHADE3",               0x02050020},
    {"SHADE4",               0x02100040},
    {"SHADE5",               0x02200060},
    {"SIENNA",               css(0xA0522D)},
    {"SILVER",               css(0xC0C0C0)},
    {"SKYBLUE",              css(0x87CEEB)},
    {"SLATEBLUE",            css(0x6A5ACD)},
    {"SLATEGRAY",            css(0x708090)},
    {"SLATEGREY",            css(0x708090)},
    {"SNOW",                 css(0xFFFAFA)},
    {"SPRINGGREEN",          css(0x00FF7F)},
    {"STEELBLUE",            css(0x4682B4)},
    {"TAN",                  css(0xD2B48C)},
    {"TEAL",                 css(0x008080)},
    {"THISTLE",              css(0xD8BFD8)},
    {"TOMATO",               css(0xFF6347)},
    {"TURQUOISE",            css(0x40E0D0)},
    {"VIOLET",               css(0xEE82EE)},
    {"WHEAT",                css(0xF5DEB3)},
    {"WHITE",                0x01FFFFFF},
    {"WHITESMOKE",           css(0xF5F5F5)},
    {"YELLOW",               0x0100FFFF},
    {"YELLOWGREEN",          css(0x9ACD32)},
}};
// colour_find's binary search would miss names if the order were broken, so a misplaced row stops
// the build. Byte order is not numeric order: GREY5 stands between GREY40 and GREY50, and a name
// comes before the longer names it begins.
static_assert(std::is_sorted(names.begin(), names.end(), [](const ColourName &a, const ColourName &b) {
  return std::string_view(a.name) < std::string_view(b.name);
}));

// The two system colours that paint other than their bytes say.
constexpr colortyp system_magenta = 0x01FFFF00, system_yellow = 0x0100FFFF;

// The shift binds tighter than the mask, so this takes the byte that starts at bit shift and
// scales it so that 255 gives exactly 1. For 0x80 the result is 128 / 255, about 0.502.
double byte_part(colortyp c, int shift) { return static_cast<double>(c >> shift & 0xff) / 255.0; }

colortyp to_byte(double v) {
  // Written as a negated comparison because every comparison with NaN is false; v <= 0 would let
  // NaN through to lround.
  if (!(v > 0)) return 0; // NaN too
  if (v >= 1) return 255;
  return static_cast<colortyp>(std::lround(v * 255.0));
}

// The value 0 to 15 of a hex digit in either case, or -1 for any other character, which colour_hex
// takes as the sign to reject the whole text.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // tolower is defined only for unsigned char values and EOF, so a char that is negative, such as
  // a byte of a UTF-8 sequence, has to be cast first.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

} // namespace

// Works by elimination: values that paint no plain colour leave first, then the two system
// exceptions are translated, then alpha and the bytes are read. out is assigned only at the end,
// which is what keeps it unchanged on a false return.
bool colour_to_rgba(colortyp c, ColourRGBA &out) {
  colortyp kind = c >> 24;
  // The kind alone decides, so a pattern such as SHADE is refused although its low bytes could be
  // read as a colour. Kind 0 is refused even when the low bytes are not zero.
  if (c == 0 || kind == 2 || kind == 255 || kind == 0) return false;
  // The whole word is compared, kind included, so a made colour with the same bytes is left alone:
  // css(0xFFFF00) stays yellow. The translation must happen once only, because the value put in
  // for YELLOW is bit for bit the stored MAGENTA; testing the two in the opposite order without
  // the else would turn yellow into magenta.
  if (c == system_magenta) c = 0x01FF00FF;
  else if (c == system_yellow) c = 0x01FFFF00;
  // Full opacity stands for every kind outside 3 to 203 that gets this far, the system's kind 1
  // among them.
  double a = 1;
  // Kind 103 gives (103 - 3) / 200 = 0.5. The cast to double comes before the division, which
  // would otherwise be done in integers and give 0 for all but full alpha.
  if (kind >= colour_kind_made && kind <= colour_kind_made + colour_alpha_steps)
    a = static_cast<double>(kind - colour_kind_made) / colour_alpha_steps;
  out = {byte_part(c, 16), byte_part(c, 8), byte_part(c, 0), a};
  return true;
}

// Packs components into a made colour. For {1, 0.5, 0, 0.5} alpha is 100 steps, the kind is 103 =
// 0x67, and the result is 0x67FF8000. The result is never 0, the value for no colour, since the
// kind is at least 3.
colortyp colour_from_rgba(const ColourRGBA &v) {
  // The test a > 0 is false for NaN, so NaN becomes 0 before lround is reached.
  double a = v.a > 0 ? std::min(v.a, 1.0) : 0;
  // With a held to 0 to 1 the steps run from 0 to 200 and the kind from 3 to 203, so a made colour
  // cannot run into the kinds of system colours, patterns or CLEAR. Alphas between two steps are
  // rounded to the nearer one.
  auto steps = static_cast<colortyp>(std::lround(a * colour_alpha_steps));
  return (colour_kind_made + steps) << 24 | to_byte(v.r) << 16 | to_byte(v.g) << 8 | to_byte(v.b);
}

// name must not be null. 0 can mean "not found" because no row of the table has that value.
colortyp colour_find(const char *name) {
  std::string_view n(name);
  // Finds the first row not less than the name, which need not be a match: GREY15 lands on GREY20.
  auto it = std::lower_bound(names.begin(), names.end(), n,
                             [](const ColourName &e, std::string_view w) { return std::string_view(e.name) < w; });
  // The end test has to come before the row is read. A lower-case word such as "red" sorts after
  // every row and ends there.
  return it != names.end() && n == it->name ? it->value : 0;
}

// The length, counted with the '#', settles the form before any digit is read: 7 for RRGGBB, 9 for
// RRGGBBAA. out is written only after all digits have been accepted.
bool colour_hex(const char *text, colortyp &out) {
  size_t n = std::strlen(text);
  if (text[0] != '#' || (n != 7 && n != 9)) return false;
  colortyp v = 0;
  for (size_t i = 1; i < n; i++) {
    int d = hex_digit(text[i]);
    if (d < 0) return false;
    // Each digit moves the earlier ones up four bits, so the first digit ends highest. Eight
    // digits fill the 32 bits exactly and none is lost.
    v = v << 4 | static_cast<colortyp>(d);
  }
  // Six digits already lie as red, green and blue in the low 24 bits, so only the kind is added,
  // as css() does.
  if (n == 7) {
    out = colour_opaque_made | v;
    return true;
  }
  // With eight digits the alpha is in the low byte and each colour byte sits 8 bits higher than in
  // a colortyp, hence the shifts 24, 16, 8. The colour bytes come back unchanged, but alpha goes
  // from 255 steps to 200: 0x80 is 100.4 steps, rounded to 100, so #FF000080 becomes 0x67FF0000,
  // alpha 0.5. Alpha FF gives the same value as the six-digit form.
  out = colour_from_rgba({byte_part(v, 24), byte_part(v, 16), byte_part(v, 8), byte_part(v, 0)});
  return true;
}

// The span refers to the arrays below without copying them, so they have to be static; automatic
// arrays would be gone when the function returns. Names are compared exactly, so the caller passes
// them in upper case.
std::span<const colortyp> colour_cycle(const char *name) {
  // tab10 with the values of the palette it is named after.
  static constexpr colortyp tab10[] = {css(0x1F77B4), css(0xFF7F0E), css(0x2CA02C), css(0xD62728), css(0x9467BD),
                                       css(0x8C564B), css(0xE377C2), css(0x7F7F7F), css(0xBCBD22), css(0x17BECF)};
  // Greys that stay apart on a printed page: black, 30 %, 50 % and 70 % light.
  static constexpr colortyp grey[] = {css(0x000000), css(0x4D4D4D), css(0x808080), css(0xB3B3B3)};
  std::string_view n(name);
  if (n == "TAB10") return tab10;
  if (n == "GREY" || n == "GRAY") return grey;
  // A caller has to test for the empty span before it indexes or takes a remainder by its size.
  return {};
}

int colour_name_count() { return static_cast<int>(names.size()); }
// The range is tested before the index is cast to size_t, where a negative i would become a huge
// subscript.
const char *colour_name(int i) { return i >= 0 && i < colour_name_count() ? names[static_cast<size_t>(i)].name : ""; }
