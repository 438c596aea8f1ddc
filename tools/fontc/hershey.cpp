#include "tools/fontc/hershey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>

#include "tools/fontc/glyph.h"

namespace {

constexpr int first_code = 32;
// The simplex roman's capitals reach from y = -12 to its baseline at y = 9.
constexpr int roman_top = -12;
constexpr int roman_base = 9;
constexpr int cap_letter = 'H' - first_code; // the glyph measured for the capitals

struct Point {
  double x, y;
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
      g.strokes.back().push_back({static_cast<double>(a - 'R'), static_cast<double>(b - 'R')});
    }
    out.push_back(g);
    rec.clear();
  }
  if (out.empty()) return path + " holds no glyphs";
  return "";
}

using Stroke = std::vector<Point>;

struct Box {
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9; // y grows downwards: y1 is the top
  bool empty() const { return x1 > x2; }
  void add(Point p) {
    x1 = std::min(x1, p.x), x2 = std::max(x2, p.x);
    y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
  }
};

Box box_of(const std::vector<Stroke> &strokes) {
  Box b;
  for (const auto &s : strokes)
    for (Point p : s) b.add(p);
  return b;
}

// The accents a stroke font lacks, drawn in its own units: u is the size of
// one unit of the simplex roman's capitals, centred on x = 0 and standing on
// the line y = 0 (the x-height lies just below it), y growing downwards.
enum Accent { acute, grave, circumflex, tilde, dieresis, ring, cedilla, macron, accent_count };

std::vector<Stroke> accent_strokes(Accent a, double u, const std::vector<Stroke> &dot) {
  auto line = [&](std::initializer_list<std::pair<double, double>> pts) {
    Stroke s;
    for (auto [x, y] : pts) s.push_back({x * u, y * u});
    return s;
  };
  // The font's own period, moved to (x, y).
  auto period = [&](double x, double y) {
    std::vector<Stroke> out = dot;
    Box b = box_of(dot);
    for (auto &s : out)
      for (Point &p : s) p = {p.x - (b.x1 + b.x2) / 2 + x * u, p.y - (b.y1 + b.y2) / 2 + y * u};
    return out;
  };
  switch (a) {
  case acute: return {line({{-1.5, 0}, {1.5, -4}})};
  case grave: return {line({{1.5, 0}, {-1.5, -4}})};
  case circumflex: return {line({{-3, 0}, {0, -3}, {3, 0}})};
  case tilde: return {line({{-3.5, -0.5}, {-2.5, -2}, {-1, -2.5}, {1, -1}, {2.5, -0.5}, {3.5, -2}})};
  case dieresis: {
    auto l = period(-2.5, -1), r = period(2.5, -1);
    l.insert(l.end(), r.begin(), r.end());
    return l;
  }
  case ring: {
    Stroke s;
    for (int k = 0; k <= 12; k++)
      s.push_back({1.8 * u * std::cos(k * 3.14159265358979 / 6), -1.8 * u - 1.8 * u * std::sin(k * 3.14159265358979 / 6)});
    return {s};
  }
  case cedilla: return {line({{0.5, 0}, {0.5, 1.5}, {1.8, 2.2}, {1.8, 3.2}, {0.8, 3.8}, {-1.2, 3.8}})};
  case macron: return {line({{-3, -1}, {3, -1}})};
  default: return {};
  }
}

// Latin-1 letters made of a letter of the font and an accent.
struct Composite {
  int code, base;
  Accent accent;
};
constexpr std::array<Composite, 57> composites = {{
    {0xC0, 'A', grave}, {0xC1, 'A', acute}, {0xC2, 'A', circumflex}, {0xC3, 'A', tilde},
    {0xC4, 'A', dieresis}, {0xC5, 'A', ring}, {0xC7, 'C', cedilla}, {0xC8, 'E', grave},
    {0xC9, 'E', acute}, {0xCA, 'E', circumflex}, {0xCB, 'E', dieresis}, {0xCC, 'I', grave},
    {0xCD, 'I', acute}, {0xCE, 'I', circumflex}, {0xCF, 'I', dieresis}, {0xD1, 'N', tilde},
    {0xD2, 'O', grave}, {0xD3, 'O', acute}, {0xD4, 'O', circumflex}, {0xD5, 'O', tilde},
    {0xD6, 'O', dieresis}, {0xD9, 'U', grave}, {0xDA, 'U', acute}, {0xDB, 'U', circumflex},
    {0xDC, 'U', dieresis}, {0xDD, 'Y', acute}, {0xE0, 'a', grave}, {0xE1, 'a', acute},
    {0xE2, 'a', circumflex}, {0xE3, 'a', tilde}, {0xE4, 'a', dieresis}, {0xE5, 'a', ring},
    {0xE7, 'c', cedilla}, {0xE8, 'e', grave}, {0xE9, 'e', acute}, {0xEA, 'e', circumflex},
    {0xEB, 'e', dieresis}, {0xEC, 'i', grave}, {0xED, 'i', acute}, {0xEE, 'i', circumflex},
    {0xEF, 'i', dieresis}, {0xF1, 'n', tilde}, {0xF2, 'o', grave}, {0xF3, 'o', acute},
    {0xF4, 'o', circumflex}, {0xF5, 'o', tilde}, {0xF6, 'o', dieresis}, {0xF9, 'u', grave},
    {0xFA, 'u', acute}, {0xFB, 'u', circumflex}, {0xFC, 'u', dieresis}, {0xFD, 'y', acute},
    {0xFF, 'y', dieresis}, {0x9F, 'Y', dieresis}, {0xB4, 0, acute}, {0xA8, 0, dieresis},
    {0xAF, 0, macron},
}};

HGlyph translated(std::vector<Stroke> strokes, double dx, double dy) {
  HGlyph g;
  for (auto &s : strokes)
    for (Point &p : s) p = {p.x + dx, p.y + dy};
  g.strokes = std::move(strokes);
  return g;
}

// Gives a stroke font the accented letters, accents and typographic signs
// its glyph file lacks, placed as a typesetter places an accent: centred over
// the letter's box and raised by what the letter stands above the x-height.
void compose(std::map<int, HGlyph> &glyphs, int top, int base) {
  if (!glyphs.count('x') || !glyphs.count('.') || !glyphs.count('-')) return;
  double u = (base - top) / 21.0;
  double xtop = box_of(glyphs['x'].strokes).y1;
  double accent_foot = xtop - 3 * u; // where an accent over a small letter stands
  const auto &dot = glyphs['.'].strokes;
  auto add = [&](int code, HGlyph g, int left, int right) {
    if (glyphs.count(code)) return;
    g.left = left;
    g.right = right;
    glyphs[code] = std::move(g);
  };
  for (const Composite &c : composites) {
    auto accent = accent_strokes(c.accent, u, dot);
    if (c.base == 0) { // the accent alone, over a small letter's place
      int half = static_cast<int>(std::lround(4 * u));
      add(c.code, translated(accent, 0, accent_foot), -half, half);
      continue;
    }
    if (!glyphs.count(c.base)) continue;
    HGlyph letter = glyphs[c.base];
    // An i takes its accent instead of its dot.
    if (c.base == 'i')
      letter.strokes.erase(std::remove_if(letter.strokes.begin(), letter.strokes.end(),
                                          [&](const Stroke &s) { return box_of({s}).y2 < xtop - u; }),
                           letter.strokes.end());
    Box b = box_of(letter.strokes);
    if (b.empty()) continue;
    double cx = (b.x1 + b.x2) / 2;
    double dy = c.accent == cedilla ? base : accent_foot - std::max(0.0, xtop - b.y1);
    HGlyph acc = translated(accent, cx, dy);
    letter.strokes.insert(letter.strokes.end(), acc.strokes.begin(), acc.strokes.end());
    add(c.code, letter, letter.left, letter.right);
  }
  // The degree sign is a ring at the capitals' height; the middle dot a
  // period at half the x-height.
  int half = static_cast<int>(std::lround(4 * u));
  add(0xB0, translated(accent_strokes(ring, u, dot), 0, top + 4 * u), -half, half);
  Box pb = box_of(dot);
  add(0xB7, translated(dot, -(pb.x1 + pb.x2) / 2, (xtop + base) / 2 - (pb.y1 + pb.y2) / 2), -half / 2 - 1, half / 2 + 1);
  if (glyphs.count(' ')) add(0xA0, glyphs[' '], glyphs[' '].left, glyphs[' '].right);
  // Dashes from the hyphen, the ellipsis from three periods, the double
  // quotes from two single ones (code 39 and 96 are the single quotes).
  const HGlyph &hy = glyphs['-'];
  Box hb = box_of(hy.strokes);
  double hyy = (hb.y1 + hb.y2) / 2;
  auto dash = [&](double w) {
    HGlyph g;
    g.strokes = {{{-w / 2 * u, hyy}, {w / 2 * u, hyy}}};
    int m = static_cast<int>(std::lround((w / 2 + 1) * u));
    return std::pair{g, m};
  };
  auto [en, enm] = dash(20);
  add(0x96, en, -enm, enm);
  auto [em, emm] = dash(32);
  add(0x97, em, -emm, emm);
  // The true minus is the plus sign's bar.
  if (glyphs.count('+')) {
    const HGlyph &plus = glyphs['+'];
    Box pl = box_of(plus.strokes);
    double my = (pl.y1 + pl.y2) / 2;
    HGlyph minus;
    minus.strokes = {{{pl.x1, my}, {pl.x2, my}}};
    add(0x9D, minus, plus.left, plus.right);
  }
  HGlyph dots;
  for (int k = -1; k <= 1; k++) {
    HGlyph d = translated(dot, k * 5 * u - (pb.x1 + pb.x2) / 2, 0);
    dots.strokes.insert(dots.strokes.end(), d.strokes.begin(), d.strokes.end());
  }
  int dm = static_cast<int>(std::lround(8 * u));
  add(0x85, dots, -dm, dm);
  auto twice = [&](int code, int single) {
    if (!glyphs.count(single)) return;
    const HGlyph &q = glyphs[single];
    Box qb = box_of(q.strokes);
    double w = qb.x2 - qb.x1 + 2 * u;
    HGlyph a = translated(q.strokes, -w / 2, 0), b2 = translated(q.strokes, w / 2, 0);
    a.strokes.insert(a.strokes.end(), b2.strokes.begin(), b2.strokes.end());
    add(code, a, q.left - static_cast<int>(std::lround(w / 2)), q.right + static_cast<int>(std::lround(w / 2)));
  };
  twice(0x93, '`');
  twice(0x94, '\'');
  twice(0x8F, ',');
  if (glyphs.count(',')) add(0x8D, glyphs[','], glyphs[','].left, glyphs[','].right);
  constexpr double bullet_size = 1.4; // times the ring of an accent
  HGlyph bullet = translated(accent_strokes(ring, u * bullet_size, dot), 0, (xtop + base) / 2 + 1.8 * bullet_size * u);
  add(0x95, bullet, -half, half);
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
        lo = std::min(lo, static_cast<int>(p.y));
        hi = std::max(hi, static_cast<int>(p.y));
      }
    if (hi > lo) {
      top = lo;
      base = hi;
    }
  }
  std::map<int, HGlyph> by_code;
  for (size_t i = 0; i < glyphs.size(); i++) by_code[first_code + static_cast<int>(i)] = glyphs[i];
  if (has_capitals) compose(by_code, top, base);
  double scale = cap_height / (base - top); // ems per Hershey unit
  double grid = scale * myfont_grid;
  for (const auto &[code, h] : by_code) {
    if (code > 255) break;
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
