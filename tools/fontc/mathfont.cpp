#include "tools/fontc/mathfont.h"

#include <array>
#include <iterator>
#include <vector>

#include "kzat/text/myfont.h"
#include "kzat/text/font.h"
#include "tools/fontc/opentype.h"
#include "tools/fontc/outline.h"

namespace {


// The math symbol layout.
constexpr unsigned long symbols[] = { // code -> Unicode, 0 for none
    0x2212, 0x22C5, 0x00D7, 0x2217, 0x00F7, 0x22C4, 0x00B1, 0x2213, // 0 minus cdot times ast div diamond pm mp
    0x2295, 0x2296, 0x2297, 0x2298, 0x2299, 0x25EF, 0x2218, 0x2219, // 8 oplus ominus otimes oslash odot bigcirc circ bullet
    0x224D, 0x2261, 0x2286, 0x2287, 0x2264, 0x2265, 0x2AAF, 0x2AB0, // 16 asymp equiv subseteq supseteq leq geq preceq succeq
    0x223C, 0x2248, 0x2282, 0x2283, 0x226A, 0x226B, 0x227A, 0x227B, // 24 sim approx subset supset ll gg prec succ
    0x2190, 0x2192, 0x2191, 0x2193, 0x2194, 0x2197, 0x2198, 0x2243, // 32 arrows, simeq
    0x21D0, 0x21D2, 0x21D1, 0x21D3, 0x21D4, 0x2196, 0x2199, 0x221D, // 40 double arrows, propto
    0x2032, 0x221E, 0x2208, 0x220B, 0x25B3, 0x25BD, 0x0338, 0x21A6, // 48 prime infty in ni bigtriangleup/down not mapsto
    0x2200, 0x2203, 0x00AC, 0x2205, 0x211C, 0x2111, 0x22A4, 0x22A5, // 56 forall exists neg emptyset Re Im top bot
    0x2135, 0x1D49C, 0x212C, 0x1D49E, 0x1D49F, 0x2130, 0x2131, 0x1D4A2, // 64 aleph, script A..G
    0x210B, 0x2110, 0x1D4A5, 0x1D4A6, 0x2112, 0x2133, 0x1D4A9, 0x1D4AA, // 72 script H..O
    0x1D4AB, 0x1D4AC, 0x211B, 0x1D4AE, 0x1D4AF, 0x1D4B0, 0x1D4B1, 0x1D4B2, // 80 script P..W
    0x1D4B3, 0x1D4B4, 0x1D4B5, 0x222A, 0x2229, 0x228E, 0x2227, 0x2228, // 88 script X..Z cup cap uplus wedge vee
    0x22A2, 0x22A3, 0x230A, 0x230B, 0x2308, 0x2309, 0x007B, 0x007D, // 96 vdash dashv floors ceils braces
    0x27E8, 0x27E9, 0x007C, 0x2016, 0x2195, 0x21D5, 0x005C, 0x2240, // 104 angles vert Vert updownarrows backslash wr
    0x221A, 0x2A3F, 0x2207, 0x222B, 0x2294, 0x2293, 0x2291, 0x2292, // 112 surd amalg nabla int sqcup sqcap sqsubseteq sqsupseteq
    0x00A7, 0x2020, 0x2021, 0x00B6, 0x2663, 0x2662, 0x2661, 0x2660, // 120 section dag ddag para club diamond heart spade
};

// The math italic layout; 43 is a plus sign.
constexpr unsigned long italics[] = {
    0x1D6E4, 0x1D6E5, 0x1D6E9, 0x1D6EC, 0x1D6EF, 0x1D6F1, 0x1D6F4, 0x1D6F6, // 0 Gamma Delta Theta Lambda Xi Pi Sigma Upsilon
    0x1D6F7, 0x1D6F9, 0x1D6FA, 0x1D6FC, 0x1D6FD, 0x1D6FE, 0x1D6FF, 0x1D716, // 8 Phi Psi Omega alpha beta gamma delta epsilon
    0x1D701, 0x1D702, 0x1D703, 0x1D704, 0x1D705, 0x1D706, 0x1D707, 0x1D708, // 16 zeta eta theta iota kappa lambda mu nu
    0x1D709, 0x1D70B, 0x1D70C, 0x1D70E, 0x1D70F, 0x1D710, 0x1D719, 0x1D712, // 24 xi pi rho sigma tau upsilon phi chi
    0x1D713, 0x1D714, 0x1D700, 0x1D717, 0x1D71B, 0x1D71A, 0x1D70D, 0x1D711, // 32 psi omega varepsilon vartheta varpi varrho varsigma varphi
    0x21BC, 0x21BD, 0x21C0, 0x002B, 0x0000, 0x0000, 0x25B9, 0x25C3, // 40 harpoons, plus, hooks, triangles
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 48 digits
    0x0038, 0x0039, 0x002E, 0x002C, 0x003C, 0x002F, 0x003E, 0x22C6, // 56 digits . , < / > star
    0x1D715, 0x1D434, 0x1D435, 0x1D436, 0x1D437, 0x1D438, 0x1D439, 0x1D43A, // 64 partial, italic A..G
    0x1D43B, 0x1D43C, 0x1D43D, 0x1D43E, 0x1D43F, 0x1D440, 0x1D441, 0x1D442, // 72 H..O
    0x1D443, 0x1D444, 0x1D445, 0x1D446, 0x1D447, 0x1D448, 0x1D449, 0x1D44A, // 80 P..W
    0x1D44B, 0x1D44C, 0x1D44D, 0x266D, 0x266E, 0x266F, 0x2323, 0x2322, // 88 X..Z flat natural sharp smile frown
    0x2113, 0x1D44E, 0x1D44F, 0x1D450, 0x1D451, 0x1D452, 0x1D453, 0x1D454, // 96 ell, italic a..g
    0x210E, 0x1D456, 0x1D457, 0x1D458, 0x1D459, 0x1D45A, 0x1D45B, 0x1D45C, // 104 h..o
    0x1D45D, 0x1D45E, 0x1D45F, 0x1D460, 0x1D461, 0x1D462, 0x1D463, 0x1D464, // 112 p..w
    0x1D465, 0x1D466, 0x1D467, 0x1D6A4, 0x1D6A5, 0x2118, 0x20D7, 0x0361, // 120 x..z dotless i j, wp, vector, tie
};

static_assert(std::size(symbols) == 128 && std::size(italics) == 128);

// The big triangles are binary operators in this layout and sit centred on
// the math axis like the others (the TRIANGLEZ marker counts on it); the
// Unicode shapes stand on the baseline.
constexpr std::array<int, 2> on_axis = {52, 53};
constexpr double axis = 0.25; // ems above the baseline

// The characters the built-in markers draw.
constexpr std::array<int, 14> symbol_markers = {2, 3, 8, 9, 10, 12, 52, 120, 121, 122, 124, 125, 126, 127};
constexpr std::array<int, 2> italic_markers = {43, 63};

// Beyond the classic layout the symbol font holds, from code 128 on, what
// the math typesetter needs: the minus, the accents, then for each
// delimiter, the radical and the big operators its glyphs of growing size
// (the first the character itself), which the MATH table lists.
constexpr int ext_first = 128;
constexpr unsigned long ext_singles[] = {0x2212, 0x0302, 0x0304, 0x20D7, 0x0307, 0x0303, 0x0301, 0x0308};
constexpr unsigned long ext_sized[] = {0x0028, 0x0029, 0x005B, 0x005D, 0x007B, 0x007D, 0x007C,
                                       0x27E8, 0x27E9, 0x221A, 0x2211, 0x220F, 0x222B};

// The symbol font's extension and its math parameters.
std::string build_extension(OutlineFace *face, const OpentypeMath &m, FontData &font) {
  int code = ext_first;
  for (unsigned long u : ext_singles) {
    FontChar ch;
    if (!outline_by_char(face, u, ch)) return "font " + font.name + " has no glyph for U+" + std::to_string(u);
    font.chars[code++] = ch;
  }
  for (unsigned long u : ext_sized) {
    unsigned g = outline_glyph_index(face, u);
    auto it = m.variants.find(g);
    std::vector<unsigned> sizes = it == m.variants.end() ? std::vector<unsigned>{g} : it->second;
    FontVariants v{static_cast<uint32_t>(u), code, 0};
    for (unsigned vg : sizes) {
      FontChar ch;
      if (code > 255 || !outline_by_index(face, vg, ch)) break;
      auto ic = m.italic.find(vg);
      if (ic != m.italic.end()) ch.italic = static_cast<float>(ic->second / 1000);
      font.chars[code++] = ch;
      v.count++;
    }
    if (v.count == 0) return "font " + font.name + " has no glyph for U+" + std::to_string(u);
    font.variants.push_back(v);
  }
  for (int k = 0; k < opentype_math_constants; k++) {
    bool percent = k == fm_script_percent_scale_down || k == fm_script_script_percent_scale_down ||
                   k == fm_radical_degree_bottom_raise_percent;
    font.math.push_back(static_cast<float>(percent ? m.constants[k] : m.constants[k] / 1000));
  }
  return "";
}

} // namespace

std::string mathfont_build(const std::string &otf, bool sym, FontData &font) {
  std::string err;
  OutlineFace *face = outline_open(otf, err);
  if (!face) return err;
  const unsigned long *layout = sym ? symbols : italics;
  OpentypeMath m;
  if (!(err = opentype_math(otf, m)).empty()) {
    outline_close(face);
    return err;
  }
  for (int c = 1; c < 128; c++) {
    FontChar ch;
    if (!layout[c] || !outline_by_char(face, layout[c], ch)) continue;
    auto ic = m.italic.find(outline_glyph_index(face, layout[c]));
    if (ic != m.italic.end()) ch.italic = static_cast<float>(ic->second / 1000);
    font.chars[c] = ch;
  }
  for (int c : on_axis) {
    auto it = font.chars.find(c);
    if (!sym || it == font.chars.end()) continue;
    FontChar ch;
    double lift = (axis - (it->second.y1 + it->second.y2) / 2) * myfont_grid;
    if (outline_by_char(face, layout[c], ch, lift)) it->second = ch;
  }
  FontChar space;
  bool have_space = outline_by_char(face, ' ', space);
  if (sym) err = build_extension(face, m, font);
  outline_close(face);
  if (!err.empty()) return err;
  for (int c : sym ? std::vector<int>(symbol_markers.begin(), symbol_markers.end())
                   : std::vector<int>(italic_markers.begin(), italic_markers.end()))
    if (!font.chars.count(c))
      return "font " + font.name + ": " + otf + " has no glyph for marker character " +
             std::to_string(c);
  font.header[0] = have_space ? space.width : 0.333f;
  font.header[1] = font.header[0] / 2 / 10;
  font.header[2] = font.header[0] / 3 / 10;
  if (!sym) font.header[4] = 0.25f; // the italic letters lean a quarter
  return "";
}
