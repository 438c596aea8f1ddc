#include "tools/fontc/hershey.h"

#include <algorithm>
#include <fstream>

#include "tools/fontc/glyph.h"

namespace {

constexpr int first_code = 32;
// The simplex roman's capitals reach from y = -12 to its baseline at y = 9.
constexpr int roman_top = -12;
constexpr int roman_base = 9;
constexpr int cap_letter = 'H' - first_code; // the glyph measured for the capitals

struct Point {
  int x, y;
};

struct HGlyph {
  int left = 0, right = 0;                  // margins
  std::vector<std::vector<Point>> strokes;  // pen-down runs
};

// Reads the records; a record may run over several lines, which are joined
// until it holds its count of pairs.
std::string read_glyphs(const std::string &path, std::vector<HGlyph> &out) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  std::string line, rec;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rec += line;
    if (rec.size() < 8) continue;
    int pairs = std::atoi(rec.substr(5, 3).c_str());
    if (pairs < 1) return path + ": bad record \"" + rec.substr(0, 20) + "\"";
    if (rec.size() < 8 + 2 * static_cast<size_t>(pairs)) continue;
    HGlyph g;
    g.left = rec[8] - 'R';
    g.right = rec[9] - 'R';
    bool pen_up = true;
    for (int i = 1; i < pairs; i++) {
      char a = rec[8 + 2 * i], b = rec[9 + 2 * i];
      if (a == ' ' && b == 'R') {
        pen_up = true;
        continue;
      }
      if (pen_up) g.strokes.emplace_back();
      pen_up = false;
      g.strokes.back().push_back({a - 'R', b - 'R'});
    }
    out.push_back(g);
    rec.clear();
  }
  if (out.empty()) return path + " holds no glyphs";
  return "";
}

} // namespace

std::string hershey_build(const std::string &path, double cap_height, bool has_capitals,
                          FontData &font) {
  std::vector<HGlyph> glyphs;
  std::string err = read_glyphs(path, glyphs);
  if (!err.empty()) return err;
  int top = roman_top, base = roman_base;
  if (has_capitals && cap_letter < static_cast<int>(glyphs.size())) {
    int lo = 1000, hi = -1000;
    for (const auto &s : glyphs[cap_letter].strokes)
      for (Point p : s) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
      }
    if (hi > lo) {
      top = lo;
      base = hi;
    }
  }
  double scale = cap_height / (base - top); // ems per Hershey unit
  double grid = scale * myfont_grid;
  for (size_t i = 0; i < glyphs.size(); i++) {
    const HGlyph &h = glyphs[i];
    int code = first_code + static_cast<int>(i);
    FontChar ch;
    ch.width = static_cast<float>((h.right - h.left) * scale);
    Glyph g;
    bool first = true;
    for (const auto &s : h.strokes)
      for (size_t k = 0; k < s.size(); k++) {
        double x = (s[k].x - h.left) * scale, y = (base - s[k].y) * scale;
        if (first) {
          ch.x1 = ch.x2 = static_cast<float>(x);
          ch.y1 = ch.y2 = static_cast<float>(y);
          first = false;
        }
        ch.x1 = std::min(ch.x1, static_cast<float>(x));
        ch.x2 = std::max(ch.x2, static_cast<float>(x));
        ch.y1 = std::min(ch.y1, static_cast<float>(y));
        ch.y2 = std::max(ch.y2, static_cast<float>(y));
        if (k == 0) glyph_move(g, (s[k].x - h.left) * grid, (base - s[k].y) * grid);
        else glyph_line(g, (s[k].x - h.left) * grid, (base - s[k].y) * grid);
      }
    if (!h.strokes.empty()) glyph_op(g, myfont_stroke);
    if (g.overflow) return "font " + font.name + ": a coordinate of glyph " + std::to_string(code) + " is too large";
    if (!h.strokes.empty()) ch.program = glyph_program(g);
    font.chars[code] = ch;
  }
  float space = font.chars.count(' ') ? font.chars[' '].width : 0.3f;
  font.header[0] = space;
  font.header[1] = space / 2 / 10;
  font.header[2] = space / 3 / 10;
  return "";
}
