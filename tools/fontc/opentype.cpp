/*
 * Parses an OpenType font's binary layout by following offsets, most of them counted from the
 * start of the structure that holds them. Each entry point opens its own Face for the length of
 * the call and copies the tables it needs into Table buffers. For metrics, a walk over the glyphs
 * comes first and fills both the character records and a list from glyph index to name; the
 * kerning and ligature readers then need that list, because the tables speak of indices and
 * AfmFont of names. The MATH reader keeps glyph indices and shares only the coverage reader with
 * them.
 */
#include "tools/fontc/opentype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstdint>
#include <set>

namespace {

// A table's bytes, read big-endian; reads past the end give 0, so that a
// damaged table yields no entries rather than a crash.
struct Table {
  std::vector<uint8_t> b;
  // The whole field must lie inside the table, so a value that straddles the end reads as 0 and
  // not as half a number.
  unsigned u16(size_t at) const { return at + 2 <= b.size() ? (b[at] << 8) | b[at + 1] : 0; }
  int s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
  size_t u32(size_t at) const { return (static_cast<size_t>(u16(at)) << 16) | u16(at + 2); }
  std::string tag(size_t at) const {
    return at + 4 <= b.size() ? std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4) : "";
  }
};

// Owns both FreeType handles and is handed on by reference, since a copy would release them a
// second time. The face goes before the library it was made from; the null checks let the
// destructor run after an open that failed halfway.
struct Face {
  FT_Library lib = nullptr; // one library per face: faces are few
  FT_Face face = nullptr;   // the open font
  ~Face() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  std::string open(const std::string &path) {
    if (FT_Init_FreeType(&lib)) return "FreeType cannot start";
    if (FT_New_Face(lib, path.c_str(), 0, &face)) return "FreeType cannot read " + path;
    return "";
  }
  Table table(FT_ULong tag) const {
    Table t;
    FT_ULong len = 0;
    // Called with no buffer, FreeType only reports the table's length; the second call copies the
    // bytes. A missing or unreadable table comes back empty, which the callers test for.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &len) || len == 0) return t;
    t.b.resize(len);
    if (FT_Load_Sfnt_Table(face, tag, 0, t.b.data(), &len)) t.b.clear();
    return t;
  }
  // Factor from font units to 1000ths of the em: in a font of 2048 units per em, 1024 units become
  // 500.
  double em() const { return 1000.0 / face->units_per_EM; }
};

// The glyphs of a coverage table, in coverage order.
std::vector<unsigned> coverage(const Table &t, size_t at) {
  std::vector<unsigned> g;
  unsigned format = t.u16(at), n = t.u16(at + 2);
  if (format == 1)
    for (unsigned k = 0; k < n; k++) g.push_back(t.u16(at + 4 + 2 * k));
  else if (format == 2)
    for (unsigned k = 0; k < n; k++) {
      // A range record is first glyph, last glyph and starting coverage index. The index is not
      // read, because pushing the ranges in order reproduces it: ranges 5..7 and 10..11 put glyph
      // 10 at position 3. Callers use that position to index their parallel arrays.
      size_t r = at + 4 + 6 * k;
      for (unsigned x = t.u16(r); x <= t.u16(r + 2) && x >= t.u16(r); x++) g.push_back(x);
    }
  return g;
}

// Glyph -> class of a class definition table; glyphs it leaves out are class 0.
std::map<unsigned, unsigned> classes(const Table &t, size_t at) {
  std::map<unsigned, unsigned> c;
  unsigned format = t.u16(at);
  if (format == 1) {
    unsigned first = t.u16(at + 2), n = t.u16(at + 4);
    for (unsigned k = 0; k < n; k++) c[first + k] = t.u16(at + 6 + 2 * k);
  } else if (format == 2) {
    unsigned n = t.u16(at + 2);
    for (unsigned k = 0; k < n; k++) {
      size_t r = at + 4 + 6 * k;
      for (unsigned x = t.u16(r); x <= t.u16(r + 2) && x >= t.u16(r); x++) c[x] = t.u16(r + 4);
    }
  }
  return c;
}

// The subtables of the lookups the feature named tag uses, with their lookup
// types; an extension subtable is followed to the subtable it stands for.
std::vector<std::pair<unsigned, size_t>> feature_subtables(const Table &t, const char *tag,
                                                           unsigned extension) {
  // Feature records with the same tag, such as those for different scripts, often share lookups.
  // The set takes each lookup once and yields them in rising index order, which read_kerns relies
  // on when the first subtable wins.
  std::set<unsigned> lookups;
  size_t features = t.u16(6), list = t.u16(8);
  for (unsigned k = 0, n = t.u16(features); k < n; k++) {
    size_t rec = features + 2 + 6 * k;
    if (t.tag(rec) != tag) continue;
    size_t f = features + t.u16(rec + 4);
    for (unsigned j = 0, m = t.u16(f + 2); j < m; j++) lookups.insert(t.u16(f + 4 + 2 * j));
  }
  std::vector<std::pair<unsigned, size_t>> subs;
  for (unsigned l : lookups) {
    size_t lk = list + t.u16(list + 2 + 2 * l);
    unsigned type = t.u16(lk);
    for (unsigned j = 0, m = t.u16(lk + 4); j < m; j++) {
      size_t s = lk + t.u16(lk + 6 + 2 * j);
      // An extension subtable holds the real type at 2 and a 32-bit offset at 4, counted from its
      // own start. The real type is what gets stored, so callers can filter without knowing about
      // extensions.
      if (type == extension) subs.push_back({t.u16(s + 2), s + t.u32(s + 4)});
      else subs.push_back({type, s});
    }
  }
  return subs;
}

// Bytes of a value record of the given format, and where its x advance is.
int value_size(unsigned format) { return 2 * __builtin_popcount(format & 0xff); }
// Each set format bit stands for one two-byte field, stored in bit order, and only the two
// placements come before the x advance. Format 0x5 thus takes 4 bytes with the advance at offset
// 2.
int x_advance_at(unsigned format) { return 2 * __builtin_popcount(format & 0x3); }
constexpr unsigned x_advance_bit = 0x4;

// Pair kerning: the first subtable that holds a pair decides it.
void read_kerns(const Face &f, const std::vector<std::string> &names, AfmFont &afm) {
  Table t = f.table(TTAG_GPOS);
  if (t.b.empty()) return;
  std::set<std::pair<unsigned, unsigned>> seen;
  auto add = [&](unsigned a, unsigned b, int amount) {
    // The pair is marked as seen before its amount is tested, so an explicit zero in an earlier
    // subtable still overrides a kern in a later one.
    if (a >= names.size() || b >= names.size() || !seen.insert({a, b}).second || amount == 0) return;
    afm.kerns.push_back({names[a], names[b], amount * f.em()});
  };
  for (auto [type, s] : feature_subtables(t, "kern", 9)) {
    if (type != 2) continue;
    unsigned format = t.u16(s), vf1 = t.u16(s + 4), vf2 = t.u16(s + 6);
    if (!(vf1 & x_advance_bit)) continue; // only the first glyph's advance is a kern
    int size1 = value_size(vf1), size2 = value_size(vf2), xa = x_advance_at(vf1);
    std::vector<unsigned> firsts = coverage(t, s + t.u16(s + 2));
    if (format == 1) {
      for (size_t k = 0; k < firsts.size(); k++) {
        size_t set = s + t.u16(s + 10 + 2 * k);
        for (unsigned j = 0, n = t.u16(set); j < n; j++) {
          // A record is the second glyph followed by both value records. With vf1 = 4 and vf2 = 0
          // it is 4 bytes long and the kern lies at rec + 2.
          size_t rec = set + 2 + j * static_cast<size_t>(2 + size1 + size2);
          add(firsts[k], t.u16(rec), t.s16(rec + 2 + xa));
        }
      }
    } else if (format == 2) {
      auto c1 = classes(t, s + t.u16(s + 8));
      auto c2 = classes(t, s + t.u16(s + 10));
      unsigned n2 = t.u16(s + 14);
      size_t recs = s + 16, rec_size = static_cast<size_t>(size1 + size2);
      for (unsigned a : firsts) {
        // A covered first glyph that the class table leaves out is class 0 and uses the matrix's
        // first row.
        unsigned k1 = c1.count(a) ? c1[a] : 0;
        for (auto [b, k2] : c2) // class 0 of the second glyph holds no kerns worth keeping
          add(a, b, t.s16(recs + (k1 * n2 + k2) * rec_size + xa));
      }
    }
  }
}

void read_ligatures(const Face &f, const std::vector<std::string> &names, AfmFont &afm) {
  Table t = f.table(TTAG_GSUB);
  if (t.b.empty()) return;
  struct Lig {
    std::vector<unsigned> parts;
    unsigned glyph;
  };
  // All ligatures are gathered before any is written out, because one of three glyphs needs the
  // pair ligature for its first two, which may come later in the table.
  std::vector<Lig> ligs;
  for (auto [type, s] : feature_subtables(t, "liga", 7)) {
    if (type != 4 || t.u16(s) != 1) continue;
    std::vector<unsigned> firsts = coverage(t, s + t.u16(s + 2));
    for (size_t k = 0; k < firsts.size(); k++) {
      size_t set = s + t.u16(s + 6 + 2 * k);
      for (unsigned j = 0, n = t.u16(set); j < n; j++) {
        size_t lig = set + t.u16(set + 2 + 2 * j);
        Lig l{{firsts[k]}, t.u16(lig)};
        // The component count includes the first glyph, which is known from the coverage and not
        // stored, so the list at lig + 4 starts with the second one.
        for (unsigned c = 1, m = t.u16(lig + 2); c < m; c++) l.parts.push_back(t.u16(lig + 2 + 2 * c));
        ligs.push_back(l);
      }
    }
  }
  auto name = [&](unsigned g) { return g < names.size() ? names[g] : std::string(); };
  auto pair_result = [&](unsigned a, unsigned b) -> long {
    for (const Lig &l : ligs)
      if (l.parts.size() == 2 && l.parts[0] == a && l.parts[1] == b) return l.glyph;
    return -1;
  };
  for (const Lig &l : ligs) {
    std::string first;
    if (l.parts.size() == 2) first = name(l.parts[0]);
    else if (l.parts.size() == 3) {
      // With f f i this finds the glyph of f f, and the result is filed under that glyph with i as
      // the next. Without such a pair ligature, or with four or more parts, first stays empty and
      // the ligature is dropped.
      long head = pair_result(l.parts[0], l.parts[1]);
      if (head >= 0) first = name(static_cast<unsigned>(head));
    }
    std::string next = name(l.parts.back()), result = name(l.glyph);
    // The count test keeps the subscript below from creating a character that has no metrics.
    if (!first.empty() && !next.empty() && !result.empty() && afm.chars.count(first))
      afm.chars[first].ligs.emplace(next, result);
  }
}

// A MATH value record: the value; its device table is for hinting only.
double math_value(const Table &t, size_t at, const Face &f) { return t.s16(at) * f.em(); }

} // namespace

std::string opentype_metrics(const std::string &path, AfmFont &afm) {
  Face f;
  std::string err = f.open(path);
  if (!err.empty()) return err;
  if (!FT_HAS_GLYPH_NAMES(f.face)) return path + " has no glyph names";
  // Indexed by glyph number; a glyph whose name or outline cannot be loaded keeps an empty name,
  // which read_ligatures skips.
  std::vector<std::string> names(static_cast<size_t>(f.face->num_glyphs));
  for (FT_Long g = 0; g < f.face->num_glyphs; g++) {
    char buf[64];
    if (FT_Get_Glyph_Name(f.face, static_cast<FT_UInt>(g), buf, sizeof buf)) continue;
    if (FT_Load_Glyph(f.face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
    names[static_cast<size_t>(g)] = buf;
    AfmChar ch;
    const FT_Glyph_Metrics &m = f.face->glyph->metrics;
    ch.wx = m.horiAdvance * f.em();
    ch.box[0] = m.horiBearingX * f.em();
    // FreeType gives the top edge and the height, so the bottom is their difference: top 700 and
    // height 900 give -200.
    ch.box[1] = (m.horiBearingY - m.height) * f.em();
    ch.box[2] = (m.horiBearingX + m.width) * f.em();
    ch.box[3] = m.horiBearingY * f.em();
    afm.chars.emplace(buf, ch);
  }
  afm.font_name = FT_Get_Postscript_Name(f.face) ? FT_Get_Postscript_Name(f.face) : "";
  if (auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(f.face, FT_SFNT_POST))) {
    // The angle is 16.16 fixed point: -786432 stands for -12 degrees.
    afm.italic_angle = post->italicAngle / 65536.0;
    afm.fixed_pitch = post->isFixedPitch != 0;
  }
  afm.bbox[0] = f.face->bbox.xMin * f.em();
  afm.bbox[1] = f.face->bbox.yMin * f.em();
  afm.bbox[2] = f.face->bbox.xMax * f.em();
  afm.bbox[3] = f.face->bbox.yMax * f.em();
  read_kerns(f, names, afm);
  // Must follow the glyph loop, since ligatures are attached only to characters already in
  // afm.chars.
  read_ligatures(f, names, afm);
  if (afm.chars.empty()) return path + " holds no glyphs";
  return "";
}

std::string opentype_math(const std::string &path, OpentypeMath &math) {
  Face f;
  std::string err = f.open(path);
  if (!err.empty()) return err;
  Table t = f.table(FT_MAKE_TAG('M', 'A', 'T', 'H'));
  if (t.b.size() < 10) return path + " has no MATH table";
  // Two percentages and two lengths without device tables, then 51 value
  // records, then the last percentage.
  size_t c = t.u16(4);
  math.constants[0] = t.s16(c);
  math.constants[1] = t.s16(c + 2);
  math.constants[2] = t.u16(c + 4) * f.em();
  math.constants[3] = t.u16(c + 6) * f.em();
  // The records are 4 bytes each from c + 8: k = 50 fills constant 54 from c + 208, and the
  // closing percentage follows at c + 212.
  for (int k = 0; k < 51; k++) math.constants[4 + k] = math_value(t, c + 8 + 4 * static_cast<size_t>(k), f);
  math.constants[55] = t.s16(c + 8 + 4 * 51);

  size_t info = t.u16(6);
  // A zero offset means that the subtable is absent, and the italic map then stays empty.
  if (info) {
    size_t ic = info + t.u16(info);
    std::vector<unsigned> glyphs = coverage(t, ic + t.u16(ic));
    // Bounded by both the coverage and the stored count, so a mismatch between them cannot pair a
    // glyph with bytes beyond the array.
    for (size_t k = 0; k < glyphs.size() && k < t.u16(ic + 2); k++)
      math.italic[glyphs[k]] = math_value(t, ic + 4 + 4 * k, f);
  }
  size_t var = t.u16(8);
  if (var) {
    std::vector<unsigned> glyphs = coverage(t, var + t.u16(var + 2));
    for (size_t k = 0; k < glyphs.size() && k < t.u16(var + 6); k++) {
      size_t con = var + t.u16(var + 10 + 2 * k);
      std::vector<unsigned> &v = math.variants[glyphs[k]];
      // Each variant record is a glyph and its advance; the step of 4 skips the advance, and the
      // font's order is kept.
      for (unsigned j = 0, n = t.u16(con + 2); j < n; j++) v.push_back(t.u16(con + 4 + 4 * j));
    }
  }
  return "";
}
