/*
 * Maps characters to the way they are drawn, and font codes back to characters, from one constant
 * table ordered by Unicode value. Looking up a character is a binary search that depends on that
 * order, which is checked at compile time; going back from a font code scans the table from the
 * top, because codes follow no order. The two directions are not inverses, since several
 * characters share a code with a plain ASCII one. Apart from the table there is one flag, which a
 * caller sets and others read back; neither lookup consults it.
 */
#include "kzat/text/charset.h"

#include <algorithm>
#include <iterator>

namespace {

// Which character goes where, in the order of the characters. Latin-1
// characters are drawn from the same code and are listed only when a
// definition can stand in for them; Greek capitals that look like Latin
// ones are those letters. The codes from 133 are where the text fonts keep
// the signs beyond Latin-1; the single quotes are codes 96 and 39.
constexpr CharsetEntry table[] = {
    {0x00A7, 0xA7, "\\S", "section"},
    {0x00A9, 0xA9, "(C)", "copyright"},
    {0x00AA, 0xAA, "^a", "feminine ordinal"},
    {0x00AB, 0xAB, "<<", "left guillemet"},
    {0x00AC, 0xAC, "\\neg", "not"},
    {0x00AE, 0xAE, "(R)", "registered"},
    {0x00B0, 0xB0, "\\degree", "degree"},
    {0x00B1, 0xB1, "\\pm", "plus-minus"},
    {0x00B2, 0xB2, "^2", "superscript two"},
    {0x00B3, 0xB3, "^3", "superscript three"},
    {0x00B5, 0xB5, "\\mu", "micro"},
    {0x00B6, 0xB6, "\\P", "pilcrow"},
    {0x00B7, 0xB7, "\\cdot", "middle dot"},
    {0x00B9, 0xB9, "^1", "superscript one"},
    {0x00BA, 0xBA, "^o", "masculine ordinal"},
    {0x00BB, 0xBB, ">>", "right guillemet"},
    {0x00BC, 0xBC, "1/4", "one quarter"},
    {0x00BD, 0xBD, "1/2", "one half"},
    {0x00BE, 0xBE, "3/4", "three quarters"},
    {0x00D7, 0xD7, "\\times", "times"},
    {0x00F7, 0xF7, "\\div", "divide"},
    {0x0152, 0x8C, nullptr, "OE"},
    {0x0153, 0x9C, nullptr, "oe"},
    {0x0160, 0x8A, nullptr, "S caron"},
    {0x0161, 0x9A, nullptr, "s caron"},
    {0x0178, 0x9F, nullptr, "Y dieresis"},
    {0x017D, 0x8E, nullptr, "Z caron"},
    {0x017E, 0x9E, nullptr, "z caron"},
    {0x0391, 'A', nullptr, "Alpha"},
    {0x0392, 'B', nullptr, "Beta"},
    {0x0393, -1, "\\Gamma", "Gamma"},
    {0x0394, -1, "\\Delta", "Delta"},
    {0x0395, 'E', nullptr, "Epsilon"},
    {0x0396, 'Z', nullptr, "Zeta"},
    {0x0397, 'H', nullptr, "Eta"},
    {0x0398, -1, "\\Theta", "Theta"},
    {0x0399, 'I', nullptr, "Iota"},
    {0x039A, 'K', nullptr, "Kappa"},
    {0x039B, -1, "\\Lambda", "Lambda"},
    {0x039C, 'M', nullptr, "Mu"},
    {0x039D, 'N', nullptr, "Nu"},
    {0x039E, -1, "\\Xi", "Xi"},
    {0x039F, 'O', nullptr, "Omicron"},
    {0x03A0, -1, "\\Pi", "Pi"},
    {0x03A1, 'P', nullptr, "Rho"},
    {0x03A3, -1, "\\Sigma", "Sigma"},
    {0x03A4, 'T', nullptr, "Tau"},
    {0x03A5, -1, "\\Upsilon", "Upsilon"},
    {0x03A6, -1, "\\Phi", "Phi"},
    {0x03A7, 'X', nullptr, "Chi"},
    {0x03A8, -1, "\\Psi", "Psi"},
    {0x03A9, -1, "\\Omega", "Omega"},
    {0x03B1, -1, "\\alpha", "alpha"},
    {0x03B2, -1, "\\beta", "beta"},
    {0x03B3, -1, "\\gamma", "gamma"},
    {0x03B4, -1, "\\delta", "delta"},
    {0x03B5, -1, "\\varepsilon", "epsilon"},
    {0x03B6, -1, "\\zeta", "zeta"},
    {0x03B7, -1, "\\eta", "eta"},
    {0x03B8, -1, "\\theta", "theta"},
    {0x03B9, -1, "\\iota", "iota"},
    {0x03BA, -1, "\\kappa", "kappa"},
    {0x03BB, -1, "\\lambda", "lambda"},
    {0x03BC, -1, "\\mu", "mu"},
    {0x03BD, -1, "\\nu", "nu"},
    {0x03BE, -1, "\\xi", "xi"},
    {0x03BF, 'o', nullptr, "omicron"},
    {0x03C0, -1, "\\pi", "pi"},
    {0x03C1, -1, "\\rho", "rho"},
    {0x03C2, -1, "\\varsigma", "final sigma"},
    {0x03C3, -1, "\\sigma", "sigma"},
    {0x03C4, -1, "\\tau", "tau"},
    {0x03C5, -1, "\\upsilon", "upsilon"},
    {0x03C6, -1, "\\varphi", "phi"},
    {0x03C7, -1, "\\chi", "chi"},
    {0x03C8, -1, "\\psi", "psi"},
    {0x03C9, -1, "\\omega", "omega"},
    {0x03D1, -1, "\\vartheta", "theta symbol"},
    {0x03D5, -1, "\\phi", "phi symbol"},
    {0x03D6, -1, "\\varpi", "pi symbol"},
    {0x03F1, -1, "\\varrho", "rho symbol"},
    {0x03F5, -1, "\\epsilon", "lunate epsilon"},
    {0x2013, 0x96, "-", "en dash"},
    {0x2014, 0x97, "-", "em dash"},
    {0x2018, 96, nullptr, "left single quote"},
    {0x2019, 39, nullptr, "right single quote"},
    {0x201A, 0x8D, ",", "low single quote"},
    {0x201C, 0x93, "``", "left double quote"},
    {0x201D, 0x94, "''", "right double quote"},
    {0x201E, 0x8F, ",,", "low double quote"},
    {0x2020, 0x86, "\\dagger", "dagger"},
    {0x2021, 0x87, "\\ddagger", "double dagger"},
    {0x2022, 0x95, "\\bullet", "bullet"},
    {0x2026, 0x85, "...", "ellipsis"},
    {0x2030, 0x89, nullptr, "per mille"},
    {0x2032, -1, "\\prime", "prime"},
    {0x2039, 0x8B, nullptr, "single left angle quote"},
    {0x203A, 0x9B, nullptr, "single right angle quote"},
    {0x20AC, 0x90, nullptr, "euro"},
    {0x2113, -1, "\\ell", "script l"},
    {0x2122, 0x99, nullptr, "trade mark"},
    {0x2190, -1, "\\leftarrow", "left arrow"},
    {0x2191, -1, "\\uparrow", "up arrow"},
    {0x2192, -1, "\\rightarrow", "right arrow"},
    {0x2193, -1, "\\downarrow", "down arrow"},
    {0x2194, -1, "\\leftrightarrow", "left right arrow"},
    {0x21D0, -1, "\\Leftarrow", "left double arrow"},
    {0x21D1, -1, "\\Uparrow", "up double arrow"},
    {0x21D2, -1, "\\Rightarrow", "right double arrow"},
    {0x21D3, -1, "\\Downarrow", "down double arrow"},
    {0x21D4, -1, "\\Leftrightarrow", "left right double arrow"},
    {0x2200, -1, "\\forall", "for all"},
    {0x2202, -1, "\\partial", "partial"},
    {0x2203, -1, "\\exists", "exists"},
    {0x2205, -1, "\\emptyset", "empty set"},
    {0x2207, -1, "\\nabla", "nabla"},
    {0x2208, -1, "\\in", "element of"},
    {0x220B, -1, "\\ni", "contains"},
    {0x220F, -1, "\\prod", "product"},
    {0x2211, -1, "\\sum", "sum"},
    {0x2212, '-', nullptr, "minus"},
    {0x2213, -1, "\\mp", "minus-plus"},
    {0x2217, -1, "\\ast", "asterisk operator"},
    {0x2218, -1, "\\circ", "ring operator"},
    {0x2219, -1, "\\bullet", "bullet operator"},
    {0x221A, -1, "\\surd", "square root"},
    {0x221D, -1, "\\propto", "proportional"},
    {0x221E, -1, "\\infty", "infinity"},
    {0x2223, -1, "\\mid", "divides"},
    {0x2227, -1, "\\wedge", "and"},
    {0x2228, -1, "\\vee", "or"},
    {0x2229, -1, "\\cap", "intersection"},
    {0x222A, -1, "\\cup", "union"},
    {0x222B, -1, "\\int", "integral"},
    {0x223C, -1, "\\sim", "tilde operator"},
    {0x2243, -1, "\\simeq", "asymptotically equal"},
    {0x2248, -1, "\\approx", "almost equal"},
    {0x2260, -1, "\\ne", "not equal"},
    {0x2261, -1, "\\equiv", "identical"},
    {0x2264, -1, "\\le", "less or equal"},
    {0x2265, -1, "\\ge", "greater or equal"},
    {0x226A, -1, "\\ll", "much less"},
    {0x226B, -1, "\\gg", "much greater"},
    {0x2282, -1, "\\subset", "subset"},
    {0x2283, -1, "\\supset", "superset"},
    {0x2286, -1, "\\subseteq", "subset or equal"},
    {0x2287, -1, "\\supseteq", "superset or equal"},
    {0x2295, -1, "\\oplus", "circled plus"},
    {0x2297, -1, "\\otimes", "circled times"},
    {0x22C4, -1, "\\diamond", "diamond operator"},
    {0x22C5, -1, "\\cdot", "dot operator"},
    {0x22C6, -1, "\\star", "star operator"},
    {0x27E8, -1, "\\langle", "left angle bracket"},
    {0x27E9, -1, "\\rangle", "right angle bracket"},
};

// Compares the character alone, so a search key needs no other field filled in. The sort check and
// the search both use it and so cannot disagree about the order; it is constexpr so that the check
// can run during compilation.
constexpr bool unicode_less(const CharsetEntry &a, const CharsetEntry &b) { return a.unicode < b.unicode; }
// A row added out of place stops the build here; without this, the binary search could miss rows
// that are present. Equal neighbours do pass the check, and then only the first of them would be
// found.
static_assert(std::is_sorted(std::begin(table), std::end(table), unicode_less));

// Module-wide state, one copy for the whole program: a value set by one caller holds for every
// later reader until it is set again.
struct CharsetState {
  // False until the first call of charset_set_utf8, so texts count as Latin-1 by default.
  bool utf8 = false; // the texts being run come from a UTF-8 file
};
CharsetState cs;

} // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// must not free it. A null result does not mean that the character cannot be drawn: é (0xE9) has
// no row because its font code is its own number.
const CharsetEntry *charset_find(uint32_t u) {
  // Finds the first row whose character is not below u; the zero and null fields of the key are
  // never looked at.
  auto it = std::lower_bound(std::begin(table), std::end(table), CharsetEntry{u, 0, nullptr, nullptr}, unicode_less);
  // The end test must come first, because for a character above the last row, such as 0x27EA,
  // there is no row to read. The equality test rejects a mere neighbour: 0xA8 has no row, the
  // search stops at 0xA9, and the result is null.
  return it != std::end(table) && it->unicode == u ? it : nullptr;
}

// Only codes 0x80 to 0x9F need the table; there a font code and its character differ, as with
// 0x85, which gives 0x2026, the ellipsis.
uint32_t charset_unicode(int code) {
  // Returning early here keeps ASCII codes as themselves: 'A' gives 0x41 although the row for
  // Alpha also holds 'A', and 39 stays the apostrophe rather than becoming 0x2019. A negative code
  // leaves here too, so -1 never matches the rows that use -1 for no code.
  if (code < 0x80 || code >= 0xA0) return static_cast<uint32_t>(code);
  // The first match wins, so a code from 0x80 to 0x9F should stand in one row only, as it does
  // now.
  for (const CharsetEntry &e : table)
    if (e.code == code) return e.unicode;
  // A code in the range that no row holds, such as 0x80, comes back as its own number, so the
  // caller gets no sign that it is unassigned.
  return static_cast<uint32_t>(code);
}

// Overwrites the flag without keeping the old value; a caller that switches it for a while must
// read it first and put it back.
void charset_set_utf8(bool on) { cs.utf8 = on; }
bool charset_utf8_texts() { return cs.utf8; }
