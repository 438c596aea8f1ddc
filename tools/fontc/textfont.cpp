#include "tools/fontc/textfont.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/fontc/afm.h"
#include "tools/fontc/opentype.h"
#include "tools/fontc/outline.h"

namespace {

// Glyph names of the Latin-1 codes 32..255; 0 marks codes without a
// character, which the ligatures may take. Apostrophe and grave are the
// typographic quotes, as in the PostScript Latin-1 encoding. Codes 133..159
// hold the typographic signs beyond Latin-1 where the Windows Latin-1 code
// page has them; 128..132, where it has the euro and the low quotes, stay for
// the ligatures, and those three take its free codes 141, 143 and 144.
constexpr std::array<const char *, 224> latin1 = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "quoteleft", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, "ellipsis", "dagger", "daggerdbl", // 128..
    nullptr, "perthousand", "Scaron", "guilsinglleft", "OE", "quotesinglbase", "Zcaron", "quotedblbase",
    "Euro", nullptr, nullptr, "quotedblleft", "quotedblright", "bullet", "endash", "emdash",
    nullptr, "trademark", "scaron", "guilsinglright", "oe", "minus", "zcaron", "Ydieresis", // ..159
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron",
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla",
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply",
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla",
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide",
    "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};
static_assert(latin1.size() == 256 - 32);

constexpr int first_free = 128; // ligatures take the codes without a character

// The f-ligatures: first + second = ligature, tried when the metric file lists
// no ligature of its own.
struct FLig {
  const char *first, *second, *lig;
};
constexpr std::array<FLig, 5> f_ligatures = {{
    {"f", "i", "fi"},
    {"f", "l", "fl"},
    {"f", "f", "ff"},
    {"ff", "i", "ffi"},
    {"ff", "l", "ffl"},
}};

struct Build {
  AfmFont afm;                       // the metric file
  std::map<std::string, int> code;   // glyph name -> our code
  int next_free = first_free;        // next code for a ligature glyph
};

// The code of glyph name, giving a ligature glyph a free code on first use.
int ligature_code(Build &b, const std::string &name) {
  auto it = b.code.find(name);
  if (it != b.code.end()) return it->second;
  while (b.next_free < 256 && latin1[b.next_free - 32]) b.next_free++;
  int c = b.next_free++;
  b.code[name] = c;
  return c;
}

void add_ligature(Build &b, FontData &font, const std::string &first, const std::string &second,
                  const std::string &lig, bool latin) {
  if (!b.afm.chars.count(lig) || !b.code.count(first) || !b.code.count(second)) return;
  int result = latin ? ligature_code(b, lig) : b.code.count(lig) ? b.code[lig] : -1;
  if (result < 0) return; // an unencoded ligature glyph in a symbol font
  font.ligs[b.code[first]].push_back({b.code[second], result});
}

} // namespace

namespace {

std::string build(const std::string &outlines, Build &b, bool latin, bool lean, FontData &font) {
  std::string err;
  if (latin) {
    for (int c = 32; c < 256; c++) {
      const char *n = latin1[c - 32];
      if (n && b.afm.chars.count(n) && !b.code.count(n)) b.code[n] = c;
    }
  } else {
    for (const auto &[name, ch] : b.afm.chars)
      if (ch.code >= 0) b.code[name] = ch.code;
  }

  bool any_listed = false;
  for (const auto &[name, ch] : b.afm.chars)
    for (const auto &[next, lig] : ch.ligs) {
      add_ligature(b, font, name, next, lig, latin);
      any_listed = true;
    }
  if (!any_listed && latin && !b.afm.fixed_pitch)
    for (const FLig &l : f_ligatures) {
      // "ff" reaches the table only once it has a code of its own.
      add_ligature(b, font, l.first, l.second, l.lig, latin);
    }

  OutlineFace *face = outline_open(outlines, err);
  if (!face) return err;
  if (lean) outline_lean(face);
  // A character shared by two codes (hyphen, space) is given to both.
  auto encode = [&](const std::string &name, int c) {
    const AfmChar &a = b.afm.chars.at(name);
    FontChar ch;
    outline_by_name(face, name, ch); // a blank glyph has no outline
    ch.width = static_cast<float>(a.wx / 1000);
    ch.x1 = static_cast<float>(a.box[0] / 1000);
    ch.y1 = static_cast<float>(a.box[1] / 1000);
    ch.x2 = static_cast<float>(a.box[2] / 1000);
    ch.y2 = static_cast<float>(a.box[3] / 1000);
    font.chars[c] = ch;
  };
  for (const auto &[name, c] : b.code) encode(name, c);
  if (latin)
    for (int c = 32; c < 256; c++) {
      const char *n = latin1[c - 32];
      if (n && b.afm.chars.count(n) && !font.chars.count(c)) encode(n, c);
    }
  outline_close(face);

  for (const AfmKern &k : b.afm.kerns) {
    auto a = b.code.find(k.first), s = b.code.find(k.second);
    if (a == b.code.end() || s == b.code.end() || k.amount == 0) continue;
    font.kerns[a->second].push_back({s->second, static_cast<float>(k.amount / 1000)});
  }

  float space = b.afm.chars.count("space") ? static_cast<float>(b.afm.chars["space"].wx / 1000)
                                           : 0.25f;
  font.header[0] = space;
  // The typesetter takes stretch and shrink ten times: these give half and a
  // third of the space.
  font.header[1] = space / 2 / 10;
  font.header[2] = space / 3 / 10;
  font.header[4] = static_cast<float>(std::tan(-b.afm.italic_angle * 3.14159265358979 / 180));
  for (int i = 0; i < 4; i++) font.header[7 + i] = static_cast<float>(b.afm.bbox[i] / 1000);
  return "";
}

} // namespace

std::string textfont_build(const std::string &t1, const std::string &afm_path, bool latin,
                           FontData &font) {
  Build b;
  std::string err = afm_read(afm_path, b.afm);
  return err.empty() ? build(t1, b, latin, false, font) : err;
}

std::string textfont_build_otf(const std::string &otf, FontData &font) {
  Build b;
  std::string err = opentype_metrics(otf, b.afm);
  // Of the font's own ligatures only the f-ligatures a TeX roman has are
  // kept: an "ij" or "fk" ligature would surprise in English text. The
  // font names them with underscores (f_f_i).
  auto plain = [](std::string n) {
    std::erase(n, '_');
    return n;
  };
  // A named reference, not a structured binding: clang 14 (the fuzz build)
  // cannot capture a binding in a lambda.
  for (auto &entry : b.afm.chars) {
    const std::string &name = entry.first;
    std::erase_if(entry.second.ligs, [&](const auto &l) {
      return std::none_of(f_ligatures.begin(), f_ligatures.end(), [&](const FLig &f) {
        return plain(name) == f.first && plain(l.first) == f.second;
      });
    });
  }
  // Latin Modern's outlines hold many straight curves; as lines its italics
  // fit the vector file's glyph block.
  return err.empty() ? build(otf, b, true, true, font) : err;
}
