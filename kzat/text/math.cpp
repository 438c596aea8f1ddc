#include "kzat/text/math.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>

#include "kzat/base/msg.h"
#include "kzat/base/utf8.h"
#include "kzat/text/charset.h"
#include "kzat/text/font.h"
#include "kzat/text/layout.h"
#include "kzat/text/tex.h"

namespace {

// The atom classes of TeX's spacing table, in its order, then the items
// that are no atoms.
enum Kind : int { k_ord, k_op, k_bin, k_rel, k_open, k_close, k_punct, k_inner, k_none };

// Spacing between a left and a right atom: 1 thin, 2 medium, 3 thick; a
// negative entry only in display and text style (TeXbook, chapter 18).
constexpr int8_t spacing[8][8] = {
    // ord op bin rel open close punct inner
    {0, 1, -2, -3, 0, 0, 0, -1},     // ord
    {1, 1, 0, -3, 0, 0, 0, -1},      // op
    {-2, -2, 0, 0, -2, 0, 0, -2},    // bin
    {-3, -3, 0, 0, -3, 0, 0, -3},    // rel
    {0, 0, 0, 0, 0, 0, 0, 0},        // open
    {0, 1, -2, -3, 0, 0, 0, -1},     // close
    {-1, -1, 0, -1, -1, -1, -1, -1}, // punct
    {-1, 1, -2, -3, -1, 0, -1, -1},  // inner
};
// \thinmuskip, \medmuskip, \thickmuskip of plain TeX, in mu (an em / 18).
constexpr double mu_skips[4] = {0, 3, 4, 5};
// TeX's own parameters, not the font's: \nulldelimiterspace (1.2pt of a
// 10pt em), \delimiterfactor and \delimitershortfall (5pt).
constexpr double null_delimiter = 0.12, delimiter_factor = 0.901, delimiter_shortfall = 0.5;

// Styles D T S SS, each with its cramped form.
struct Style {
  int level;    // 0 display, 1 text, 2 script, 3 scriptscript
  bool cramped; // superscripts set lower
};
Style sup_style(Style s) { return {s.level < 2 ? 2 : 3, s.cramped}; }
Style sub_style(Style s) { return {s.level < 2 ? 2 : 3, true}; }
Style num_style(Style s) { return {s.level == 0 ? 1 : s.level == 1 ? 2 : 3, s.cramped}; }
Style den_style(Style s) { return {num_style(s).level, true}; }

struct Noad;
using MList = std::vector<Noad>;

enum class Type { atom, frac, rad, accent, fenced, space, style, text };

struct Noad {
  Type type = Type::atom;
  Kind kind = k_ord;     // class of an atom
  int font = 0, code = -1; // the nucleus as a character when code >= 0
  uint32_t big = 0;      // the nucleus as a big operator glyph (U+2211 …)
  MList list;            // the nucleus as a list; a fraction's numerator, a radical's content
  MList sup, sub;        // scripts
  bool has_sup = false, has_sub = false;
  MList den, degree;     // a fraction's denominator, a radical's degree
  bool has_degree = false;
  uint32_t left = 0, right = 0; // \left … \right delimiters, 0 for "."
  int accent = 0;        // code of the accent in the symbol font
  double space = 0;      // a space, in mu
  bool limits = false;   // an operator's limits above and below in display style
  int style = 1;         // the style a style change sets
  std::string text;      // \text{…}
};

// Words the math stage reads itself.
constexpr const char *operator_names[] = {"sin", "cos", "tan", "log", "ln", "exp", "lim", "max", "min", "det"};
constexpr const char *limit_names[] = {"lim", "max", "min", "det"};
struct Accent {
  const char *name;
  int code; // in the symbol font's extension
};
constexpr Accent accents[] = {{"hat", text_accent_hat},   {"bar", text_accent_bar},     {"vec", text_accent_vec},
                              {"dot", text_accent_dot},   {"tilde", text_accent_tilde}, {"acute", text_accent_acute},
                              {"ddot", text_accent_dieresis}};
struct Big {
  const char *name;
  uint32_t unicode;
};
constexpr Big bigs[] = {{"sum", 0x2211}, {"prod", 0x220F}, {"int", 0x222B}};
struct Space {
  const char *name;
  double mu;
};
// A control space is a third of an em, the roman's interword space.
constexpr Space spaces[] = {{",", 3}, {":", 4}, {";", 5}, {"!", -3}, {" ", 6}, {"quad", 18}, {"qquad", 36}};
struct StyleWord {
  const char *name;
  int level;
};
constexpr StyleWord style_words[] = {
    {"displaystyle", 0}, {"textstyle", 1}, {"scriptstyle", 2}, {"scriptscriptstyle", 3}};
constexpr const char *font_words[] = {"mathrm", "mathbf", "mathit", "mathsf"};
constexpr const char *other_words[] = {"accent", "frac", "sqrt", "left", "right", "text", "sup", "sub", "minus", "{", "}"};

// The class of a mathchardef by its name; the others are ordinary.
struct NamedKind {
  const char *name;
  Kind kind;
};
constexpr NamedKind named_kinds[] = {
    {"approx", k_rel},   {"ast", k_bin},     {"bullet", k_bin},    {"cap", k_bin},        {"cdot", k_bin},
    {"circ", k_bin},     {"cup", k_bin},     {"diamond", k_bin},   {"div", k_bin},        {"downarrow", k_rel},
    {"equiv", k_rel},    {"geq", k_rel},     {"gg", k_rel},        {"in", k_rel},         {"langle", k_open},
    {"leftarrow", k_rel}, {"leftrightarrow", k_rel}, {"leq", k_rel}, {"ll", k_rel},        {"mid", k_rel},
    {"mp", k_bin},       {"ne", k_rel},      {"ni", k_rel},        {"oplus", k_bin},      {"otimes", k_bin},
    {"pm", k_bin},       {"propto", k_rel},  {"rangle", k_close},  {"rightarrow", k_rel}, {"sim", k_rel},
    {"simeq", k_rel},    {"subset", k_rel},  {"subseteq", k_rel},  {"supset", k_rel},     {"supseteq", k_rel},
    {"times", k_bin},    {"uparrow", k_rel}, {"vee", k_bin},       {"wedge", k_bin},      {"Leftarrow", k_rel},
    {"Leftrightarrow", k_rel}, {"Rightarrow", k_rel}, {"Uparrow", k_rel}, {"Downarrow", k_rel},
};

template <class T, size_t N> const T *find_named(const T (&table)[N], const std::string &name) {
  for (const T &e : table)
    if (name == e.name) return &e;
  return nullptr;
}
template <size_t N> bool in_list(const char *const (&table)[N], const std::string &name) {
  for (const char *e : table)
    if (name == e) return true;
  return false;
}

// Groups, scripts and \left … \right nest this deep (as \sup and \sub
// outside math); deeper ones are dropped with a message.
constexpr int max_depth = 100;

// The symbol font's layout: the true minus, the vertical bar, the braces.
constexpr int sy_minus = 128, sy_ast = 3, sy_prime = 48, sy_vert = 106, sy_lbrace = 102, sy_rbrace = 103;

// ---------------------------------------------------------------- parsing

struct Parser {
  const std::string &s; // the formula
  const MathEnv &env;
  size_t p = 0;         // next character
  int letters;          // the font letters and digits are set in (\mathrm …), 0 for the default
  int depth = 0;        // groups, scripts and \left … \right this list is inside
  bool cut = false;     // the rest was dropped for nesting too deep

  void say(const std::string &what) {
    msg_printf("Math in {%.40s}: %s \n", env.text->c_str(), what.c_str());
  }

  void blanks() {
    while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) p++;
  }

  // The name after a backslash: letters, or one character.
  std::string name() {
    std::string n;
    if (p < s.size() && std::isalpha(static_cast<unsigned char>(s[p]))) {
      while (p < s.size() && std::isalpha(static_cast<unsigned char>(s[p]))) n += s[p++];
    } else if (p < s.size()) {
      n = s[p++];
    }
    return n;
  }

  // A braced group's text (the braces balanced), or false at the end.
  bool group(std::string &out) {
    blanks();
    if (p >= s.size() || s[p] != '{') return false;
    int level = 0;
    size_t start = p + 1;
    for (; p < s.size(); p++) {
      if (s[p] == '\\' && p + 1 < s.size()) {
        p++;
        continue;
      }
      if (s[p] == '{') level++;
      else if (s[p] == '}' && --level == 0) break;
    }
    if (p >= s.size()) {
      say("a group has no closing }");
      out = s.substr(start);
      return true;
    }
    out = s.substr(start, p - start);
    p++;
    return true;
  }

  MList sublist(const std::string &text, int font = -1) {
    if (depth >= max_depth) {
      if (depth == max_depth) say("nested over " + std::to_string(max_depth) + " deep, cut");
      return {};
    }
    Parser q{text, env, 0, font < 0 ? letters : font, depth + 1};
    return q.list(false);
  }

  // An argument: a group, or one token; false (and the message missing)
  // when there is none.
  bool argument(MList &out, const std::string &missing) {
    blanks();
    if (p >= s.size() || s[p] == '}') {
      say(missing);
      return false;
    }
    if (s[p] == '{') {
      std::string g;
      group(g);
      out = sublist(g);
      return true;
    }
    size_t start = p;
    if (s[p] == '\\') {
      p++;
      name();
    } else {
      uint32_t u;
      size_t n = charset_utf8_texts() ? utf8_decode(s, p, u) : 0;
      p += n ? n : 1;
    }
    out = sublist(s.substr(start, p - start));
    return true;
  }

  static Noad of(Type t) {
    Noad n;
    n.type = t;
    return n;
  }

  Noad character(int font, int code, Kind kind) {
    Noad n;
    n.kind = kind;
    n.font = font;
    n.code = code;
    return n;
  }

  // The atom of a plain character of the formula.
  Noad plain(unsigned char c) {
    if (std::isalpha(c)) return character(letters ? letters : env.italic, c, k_ord);
    if (std::isdigit(c)) return character(letters ? letters : env.roman, c, k_ord);
    switch (c) {
    case '+': return character(env.roman, c, k_bin);
    case '-': return character(env.symbols, sy_minus, k_bin);
    case '*': return character(env.symbols, sy_ast, k_bin);
    case '=': case ':': return character(env.roman, c, k_rel);
    case '<': case '>': return character(env.italic, c, k_rel);
    case '(': case '[': return character(env.roman, c, k_open);
    case ')': case ']': case '!': case '?': return character(env.roman, c, k_close);
    case ',': case ';': return character(env.roman, c, k_punct);
    case '|': return character(env.symbols, sy_vert, k_ord);
    default: return character(env.roman, c, k_ord);
    }
  }

  // A delimiter after \left or \right: its character, 0 for ".".
  uint32_t delimiter(const char *which) {
    blanks();
    if (p >= s.size()) {
      say(std::string(which) + " has no delimiter");
      return 0;
    }
    char c = s[p++];
    if (c == '.') return 0;
    if (std::strchr("()[]|/", c)) return static_cast<unsigned char>(c);
    if (c == '\\') {
      std::string n = name();
      if (n == "{") return 0x7B;
      if (n == "}") return 0x7D;
      if (n == "langle") return 0x27E8;
      if (n == "rangle") return 0x27E9;
      if (n == "|") return 0x7C;
      say("no delimiter \\" + n + " after " + which);
      return 0;
    }
    say(std::string("no delimiter ") + c + " after " + which);
    return 0;
  }

  // One control word and its arguments; closes is set by \right.
  void control(MList &out, bool &closes) {
    std::string n = name();
    if (n == "sup" || n == "sub") {
      script(out, n == "sup");
      return;
    }
    if (n == "right") {
      closes = true;
      return;
    }
    if (const Space *sp = find_named(spaces, n)) {
      out.push_back(of(Type::space));
      out.back().space = sp->mu;
      return;
    }
    if (const StyleWord *st = find_named(style_words, n)) {
      out.push_back(of(Type::style));
      out.back().style = st->level;
      return;
    }
    if (n == "frac") {
      Noad x;
      x.type = Type::frac;
      x.kind = k_inner;
      if (!argument(x.list, "\\frac has no numerator")) return;
      if (!argument(x.den, "\\frac has no denominator")) x.den.clear();
      out.push_back(x);
      return;
    }
    if (n == "sqrt") {
      Noad x;
      x.type = Type::rad;
      blanks();
      if (p < s.size() && s[p] == '[') {
        size_t close = s.find(']', p);
        if (close == std::string::npos) {
          say("\\sqrt[ has no closing ]");
          close = s.size();
        }
        x.degree = sublist(s.substr(p + 1, close - p - 1));
        x.has_degree = true;
        p = std::min(close + 1, s.size());
      }
      if (!argument(x.list, "\\sqrt has no argument")) x.list.clear();
      out.push_back(x);
      return;
    }
    if (n == "left") {
      Noad x;
      x.type = Type::fenced;
      x.kind = k_inner;
      x.left = delimiter("\\left");
      bool closed = false;
      if (++depth > max_depth && !cut) {
        say("nested over " + std::to_string(max_depth) + " deep, cut");
        p = s.size();
        cut = true;
      }
      x.list = list(false, &closed);
      depth--;
      if (closed) x.right = delimiter("\\right");
      else if (!cut) say("\\left without \\right");
      out.push_back(x);
      return;
    }
    if (n == "text") {
      Noad x;
      x.type = Type::text;
      if (!group(x.text)) {
        say("\\text has no argument");
        return;
      }
      out.push_back(x);
      return;
    }
    if (n == "minus") {
      out.push_back(character(env.symbols, sy_minus, k_bin));
      return;
    }
    if (in_list(font_words, n)) {
      int f = n == "mathrm" ? env.roman : n == "mathbf" ? env.bold : n == "mathit" ? env.text_italic : env.sans;
      std::string g;
      if (!group(g)) {
        say("\\" + n + " has no argument");
        return;
      }
      Noad x;
      x.list = sublist(g, f);
      out.push_back(x);
      return;
    }
    if (n == "accent") { // \accent{code}{x}, as the character table writes accented Greek
      std::string code;
      Noad x;
      x.type = Type::accent;
      if (!group(code) || !argument(x.list, "\\accent has no argument")) return;
      x.accent = std::atoi(code.c_str()) & 0xff;
      out.push_back(x);
      return;
    }
    if (const Accent *a = find_named(accents, n)) {
      Noad x;
      x.type = Type::accent;
      x.accent = a->code;
      if (!argument(x.list, "\\" + n + " has no argument")) return;
      out.push_back(x);
      return;
    }
    if (const Big *b = find_named(bigs, n)) {
      Noad x;
      x.kind = k_op;
      x.big = b->unicode;
      x.limits = true;
      out.push_back(x);
      return;
    }
    if (in_list(operator_names, n)) {
      Noad x;
      x.kind = k_op;
      x.limits = in_list(limit_names, n);
      for (char c : n) x.list.push_back(character(env.roman, static_cast<unsigned char>(c), k_ord));
      out.push_back(x);
      return;
    }
    if (n == "{" || n == "}") {
      out.push_back(character(env.symbols, n == "{" ? sy_lbrace : sy_rbrace, n == "{" ? k_open : k_close));
      return;
    }
    if (n == "char") {
      std::string g;
      if (group(g)) {
        long v = g.size() > 1 && g[0] == '$' ? std::strtol(g.c_str() + 1, nullptr, 16) : std::atol(g.c_str());
        out.push_back(character(letters ? letters : env.roman, static_cast<int>(v & 0xff), k_ord));
      }
      return;
    }
    long m = env.mathchar(n);
    if (m >= 0) {
      const NamedKind *nk = find_named(named_kinds, n);
      Noad x = character(env.family_font(static_cast<int>(m / 256) % 16), static_cast<int>(m % 256),
                         nk ? nk->kind : k_ord);
      out.push_back(x);
      return;
    }
    msg_printf("Unrecognized control sequence {%s} \n", n.c_str());
  }

  void script(MList &out, bool up) {
    if (out.empty() || out.back().type != Type::atom || (up ? out.back().has_sup : out.back().has_sub))
      out.push_back(Noad{}); // a script on nothing, or a second one, goes on an empty atom
    Noad &n = out.back();
    MList arg;
    if (!argument(arg, up ? "^ has no superscript" : "_ has no subscript")) return;
    (up ? n.sup : n.sub) = arg;
    (up ? n.has_sup : n.has_sub) = true;
  }

  // The atoms up to the end, a closing brace (inside a group) or \right.
  MList list(bool in_group, bool *right = nullptr) {
    MList out;
    while (p < s.size()) {
      auto c = static_cast<unsigned char>(s[p]);
      if (std::isspace(c)) {
        p++;
        continue;
      }
      if (c == '}') {
        p++;
        if (in_group) return out;
        say("a } without its {");
        continue;
      }
      if (c == '{') {
        std::string g;
        group(g);
        Noad x;
        x.list = sublist(g);
        out.push_back(x);
        continue;
      }
      if (c == '^' || c == '_') {
        p++;
        script(out, c == '^');
        continue;
      }
      if (c == '\'') {
        // The font's prime already stands where a superscript would.
        p++;
        out.push_back(character(env.symbols, sy_prime, k_ord));
        continue;
      }
      if (c == '\\') {
        p++;
        bool closes = false;
        control(out, closes);
        if (closes) {
          if (right) {
            *right = true;
            return out;
          }
          say("\\right without \\left");
          delimiter("\\right");
        }
        continue;
      }
      uint32_t u;
      size_t n = c >= 0x80 && charset_utf8_texts() ? utf8_decode(s, p, u) : 0;
      if (n > 0) {
        // A Greek letter or symbol typed as such is the definition that draws it.
        p += n;
        const CharsetEntry *e = charset_find(u);
        if (e && e->markup && e->markup[0] == '\\') {
          Parser q{e->markup, env, 1, letters, depth};
          bool closes = false;
          q.control(out, closes);
        } else if (u >= 0xA0 && u <= 0xFF) {
          out.push_back(character(env.roman, static_cast<int>(u), k_ord));
        }
        continue;
      }
      p++;
      out.push_back(plain(c));
    }
    return out;
  }
};

// ----------------------------------------------------------------- boxes

// What a box holds, at positions from its reference point.
struct Item {
  enum { glyph, rule, pcode } type;
  double x, y;                // position
  int font = 0, code = 0;     // a glyph
  double size = 0;            // its text height, cm
  double w = 0, h = 0;        // a rule
  std::vector<int32_t> pc;    // text pcode, its pen moving by (w, h)
};

struct Box {
  double w = 0, h = 0, d = 0; // width, height above and depth below the baseline
  double italic = 0;          // italic correction of a lone character
  std::vector<Item> items;
};

// Puts b into box at (dx, dy), widening box's height and depth.
void put(Box &box, const Box &b, double dx, double dy) {
  for (Item it : b.items) {
    it.x += dx;
    it.y += dy;
    box.items.push_back(std::move(it));
  }
  box.h = std::max(box.h, b.h + dy);
  box.d = std::max(box.d, b.d - dy);
}

struct Layout {
  const MathEnv &env;
  double sp, ssp; // script and scriptscript sizes, times the text size

  double size(Style s) const { return env.size * (s.level < 2 ? 1 : s.level == 2 ? sp : ssp); }
  double param(FontMathParam k, Style s) const { return font_math(env.symbols, k) * size(s); }
  double mu(Style s) const { return size(s) / 18; }
  double axis(Style s) const { return param(fm_axis_height, s); }

  Box glyph(int font, int code, double hei) const {
    Box b;
    double x1, y1, x2, y2;
    font_load(font);
    font_char_box(font, code, x1, y1, x2, y2);
    b.w = font_char_width(font, code) * hei;
    b.h = std::max(0.0, y2 * hei);
    b.d = std::max(0.0, -y1 * hei);
    b.italic = font_char_italic(font, code) * hei;
    Item it{Item::glyph, 0, 0, 0, 0, 0, 0, 0, {}};
    it.font = font;
    it.code = code;
    it.size = hei;
    b.items.push_back(it);
    return b;
  }

  Box rule(double w, double y, double t) const {
    Box b;
    Item it{Item::rule, 0, y, 0, 0, 0, 0, 0, {}};
    it.w = w;
    it.h = t;
    b.items.push_back(it);
    b.w = w;
    b.h = std::max(0.0, y + t);
    b.d = std::max(0.0, -y);
    return b;
  }

  Box kern(double w) const {
    Box b;
    b.w = w;
    return b;
  }

  // The variant of character u whose height and depth together reach
  // need (the largest when none does), its size factor in scale.
  Box sized(uint32_t u, double need, double hei, double &scale) const {
    int first = 0, count = 0;
    scale = 1;
    if (!font_variants(env.symbols, u, first, count)) return glyph(env.roman, static_cast<int>(u & 0xff), hei);
    int pick = first + count - 1;
    for (int c = first; c < first + count; c++) {
      double x1, y1, x2, y2;
      font_char_box(env.symbols, c, x1, y1, x2, y2);
      if ((y2 - y1) * hei >= need) {
        pick = c;
        break;
      }
    }
    double x1, y1, x2, y2;
    font_char_box(env.symbols, pick, x1, y1, x2, y2);
    // Beyond the largest glyph the largest is drawn larger.
    if (need > 0 && (y2 - y1) * hei < need) scale = need / ((y2 - y1) * hei);
    return glyph(env.symbols, pick, hei * scale);
  }

  // A delimiter of height need centred on the axis; a null one is the
  // null delimiter space.
  Box delimiter(uint32_t u, double need, Style s) const {
    if (u == 0) return kern(null_delimiter * size(s));
    double scale;
    Box g = sized(u, need, size(s), scale);
    Box b;
    put(b, g, 0, axis(s) - (g.h - g.d) / 2);
    b.w = g.w;
    return b;
  }

  Box nucleus(const Noad &n, Style s) const {
    if (n.code >= 0) return glyph(n.font, n.code, size(s));
    return list(n.list, s);
  }

  // A big operator: the display size in display style, centred on the axis.
  Box big_operator(const Noad &n, Style s) const {
    double need = s.level == 0 ? param(fm_display_operator_min_height, s) : 0;
    double scale;
    Box g = sized(n.big, need, size(s), scale);
    Box b;
    put(b, g, 0, axis(s) - (g.h - g.d) / 2);
    b.w = g.w;
    b.italic = g.italic;
    return b;
  }

  // Rule 13a: limits above and below, the upper moved right and the lower
  // left by half the italic correction.
  Box limits(const Box &op, const Noad &n, Style s) const {
    Box sup = n.has_sup ? list(n.sup, sup_style(s)) : Box{};
    Box sub = n.has_sub ? list(n.sub, sub_style(s)) : Box{};
    double w = std::max({op.w, sup.w, sub.w});
    Box b;
    put(b, op, (w - op.w) / 2, 0);
    if (n.has_sup) {
      double up = op.h + std::max(param(fm_upper_limit_gap_min, s),
                                  param(fm_upper_limit_baseline_rise_min, s) - sup.d) + sup.d;
      put(b, sup, (w - sup.w) / 2 + op.italic / 2, up);
    }
    if (n.has_sub) {
      double down = op.d + std::max(param(fm_lower_limit_gap_min, s),
                                    param(fm_lower_limit_baseline_drop_min, s) - sub.h) + sub.h;
      put(b, sub, (w - sub.w) / 2 - op.italic / 2, -down);
    }
    b.w = w;
    return b;
  }

  // Rule 18: the scripts of nucleus box x.
  Box scripts(Box x, const Noad &n, Style s, bool is_char) const {
    Style su = sup_style(s), sb = sub_style(s);
    Box sup = n.has_sup ? list(n.sup, su) : Box{};
    Box sub = n.has_sub ? list(n.sub, sb) : Box{};
    double u = is_char ? 0 : x.h - param(fm_superscript_baseline_drop_max, su);
    double v = is_char ? 0 : x.d + param(fm_subscript_baseline_drop_min, sb);
    double delta = x.italic;
    if (!n.has_sup) {
      v = std::max({v, param(fm_subscript_shift_down, s), sub.h - param(fm_subscript_top_max, s)});
    } else {
      double shift = s.cramped ? param(fm_superscript_shift_up_cramped, s) : param(fm_superscript_shift_up, s);
      u = std::max({u, shift, sup.d + param(fm_superscript_bottom_min, s)});
      if (n.has_sub) {
        v = std::max(v, param(fm_subscript_shift_down, s));
        double gap = (u - sup.d) - (sub.h - v), min_gap = param(fm_sub_superscript_gap_min, s);
        if (gap < min_gap) v += min_gap - gap;
        double lift = param(fm_superscript_bottom_max_with_subscript, s) - (u - sup.d);
        if (lift > 0) {
          u += lift;
          v -= lift;
        }
      }
    }
    Box b;
    put(b, x, 0, 0);
    double after = param(fm_space_after_script, s);
    double w = x.w;
    if (n.has_sup) {
      put(b, sup, x.w + delta, u);
      w = std::max(w, x.w + delta + sup.w);
    }
    if (n.has_sub) {
      put(b, sub, x.w, -v);
      w = std::max(w, x.w + sub.w);
    }
    b.w = w + after;
    return b;
  }

  Box atom(const Noad &n, Style s) const {
    bool is_char = n.code >= 0;
    Box x;
    if (n.big) x = big_operator(n, s);
    else x = nucleus(n, s);
    if (n.kind == k_op && n.limits && s.level == 0 && (n.has_sup || n.has_sub)) return limits(x, n, s);
    if (!n.has_sup && !n.has_sub) {
      // A lone character takes its italic correction into its width.
      x.w += x.italic;
      x.italic = 0;
      return x;
    }
    return scripts(x, n, s, is_char || n.big);
  }

  // Rule 15: numerator over a rule on the axis over denominator.
  Box fraction(const Noad &n, Style s) const {
    Box num = list(n.list, num_style(s)), den = list(n.den, den_style(s));
    bool display = s.level == 0;
    double t = param(fm_fraction_rule_thickness, s), a = axis(s);
    double up = param(display ? fm_fraction_numerator_display_style_shift_up : fm_fraction_numerator_shift_up, s);
    double down = param(display ? fm_fraction_denominator_display_style_shift_down
                                : fm_fraction_denominator_shift_down, s);
    double gap_num = param(display ? fm_fraction_num_display_style_gap_min : fm_fraction_numerator_gap_min, s);
    double gap_den = param(display ? fm_fraction_denom_display_style_gap_min : fm_fraction_denominator_gap_min, s);
    up = std::max(up, a + t / 2 + gap_num + num.d);
    down = std::max(down, den.h + gap_den - (a - t / 2));
    double w = std::max(num.w, den.w), pad = null_delimiter * size(s);
    Box b;
    put(b, num, pad + (w - num.w) / 2, up);
    put(b, den, pad + (w - den.w) / 2, -down);
    put(b, rule(w, a - t / 2, t), pad, 0);
    b.w = w + 2 * pad;
    return b;
  }

  // Rule 11: the radical sized to its content, the rule over it; a degree
  // raised by its percentage of the radical's height, with its kerns.
  Box radical(const Noad &n, Style s) const {
    Box x = list(n.list, {s.level, true});
    double t = param(fm_radical_rule_thickness, s);
    double gap = param(s.level == 0 ? fm_radical_display_style_vertical_gap : fm_radical_vertical_gap, s);
    double need = x.h + x.d + gap + t, scale;
    Box r = sized(0x221A, need, size(s), scale);
    double x1, y1, x2, y2;
    font_char_box(r.items[0].font, r.items[0].code, x1, y1, x2, y2);
    double hei = r.items[0].size, top_ink = y2 * hei, extent = (y2 - y1) * hei;
    if (extent > need) gap += (extent - need) / 2;
    double top = x.h + gap + t, dy = top - top_ink;
    Box b;
    double left = 0;
    if (n.has_degree) {
      Box deg = list(n.degree, {3, false});
      double before = param(fm_radical_kern_before_degree, s), after = param(fm_radical_kern_after_degree, s);
      double raise = font_math(env.symbols, fm_radical_degree_bottom_raise_percent) / 100 * extent;
      put(b, deg, before, dy + y1 * hei + raise + deg.d);
      left = std::max(0.0, before + deg.w + after);
    }
    put(b, r, left, dy);
    put(b, rule(x.w, top - t, t), left + r.w, 0);
    put(b, x, left + r.w, 0);
    b.h = std::max(b.h, top + param(fm_radical_extra_ascender, s));
    b.w = left + r.w + x.w;
    return b;
  }

  // Rule 12: the accent centred over its nucleus, raised by what the
  // nucleus stands above the accent base height.
  Box accent(const Noad &n, Style s) const {
    Box x = list(n.list, {s.level, true});
    Box a = glyph(env.symbols, n.accent, size(s));
    double x1, y1, x2, y2;
    font_char_box(env.symbols, n.accent, x1, y1, x2, y2);
    double hei = size(s);
    double skew = 0;
    if (n.list.size() == 1 && n.list[0].code >= 0 && n.list[0].font == env.italic)
      skew = font_header(env.italic, 4) * x.h / 2; // over the middle of a leaning letter
    double cx = x.w / 2 + skew - (x1 + x2) / 2 * hei;
    double up = std::max(0.0, x.h - param(fm_accent_base_height, s));
    Box b;
    put(b, x, 0, 0);
    put(b, a, cx, up);
    b.w = x.w;
    return b;
  }

  // Rule 19: delimiters covering the list on both sides of the axis.
  Box fenced(const Noad &n, Style s) const {
    Box inner = list(n.list, s);
    double a = axis(s);
    double delta = std::max(inner.h - a, inner.d + a);
    double need = std::max(2 * delta * delimiter_factor, 2 * delta - delimiter_shortfall * size(s));
    Box l = delimiter(n.left, need, s), r = delimiter(n.right, need, s);
    Box b;
    put(b, l, 0, 0);
    put(b, inner, l.w, 0);
    put(b, r, l.w + inner.w, 0);
    b.w = l.w + inner.w + r.w;
    return b;
  }

  Box text(const Noad &n, Style s) const {
    Item it{Item::pcode, 0, 0, 0, 0, 0, 0, 0, {}};
    env.compile_text(n.text, size(s), it.pc);
    // The text's glue is set at its natural width: no line is broken
    // inside a formula.
    TexWalk walk(it.pc);
    for (TexItem ti; walk.next(ti);)
      if (ti.kind == TexWord::item && ti.op == tex_glue) it.pc[ti.at] = tex_setglue;
    TexBox t = text_pcode_box(it.pc);
    Box b;
    b.h = t.h;
    b.d = t.d;
    double x = t.w, y = t.y;
    it.w = x;
    it.h = y;
    b.w = x;
    b.items.push_back(std::move(it));
    return b;
  }

  // Rules 5 and 6 of the bin atoms, then the boxes with TeX's spacing.
  Box list(const MList &l, Style s) const {
    std::vector<Kind> kinds;
    int prev = -1; // index of the previous atom
    for (const Noad &n : l) {
      Kind k = n.type == Type::atom ? n.kind : n.type == Type::frac || n.type == Type::fenced ? k_inner
             : n.type == Type::space || n.type == Type::style ? k_none : k_ord;
      if (k == k_bin && (prev < 0 || kinds[static_cast<size_t>(prev)] == k_bin || kinds[static_cast<size_t>(prev)] == k_op ||
                         kinds[static_cast<size_t>(prev)] == k_rel || kinds[static_cast<size_t>(prev)] == k_open ||
                         kinds[static_cast<size_t>(prev)] == k_punct))
        k = k_ord;
      if ((k == k_rel || k == k_close || k == k_punct) && prev >= 0 && kinds[static_cast<size_t>(prev)] == k_bin)
        kinds[static_cast<size_t>(prev)] = k_ord;
      kinds.push_back(k);
      if (k != k_none) prev = static_cast<int>(kinds.size()) - 1;
    }
    if (prev >= 0 && kinds[static_cast<size_t>(prev)] == k_bin) kinds[static_cast<size_t>(prev)] = k_ord;

    Box b;
    Kind last = k_none;
    for (size_t i = 0; i < l.size(); i++) {
      const Noad &n = l[i];
      if (n.type == Type::style) {
        s = {n.style, s.cramped};
        continue;
      }
      if (n.type == Type::space) {
        b.w += n.space * mu(s);
        continue;
      }
      Kind k = kinds[i];
      if (last != k_none) {
        int gap = spacing[last][k];
        if (gap > 0 || (gap < 0 && s.level < 2)) b.w += mu_skips[std::abs(gap)] * mu(s);
      }
      Box x;
      switch (n.type) {
      case Type::frac: x = fraction(n, s); break;
      case Type::rad: x = radical(n, s); break;
      case Type::accent: x = accent(n, s); break;
      case Type::fenced: x = fenced(n, s); break;
      case Type::text: x = text(n, s); break;
      default: x = atom(n, s); break;
      }
      if (n.type != Type::atom && (n.has_sup || n.has_sub)) x = scripts(x, n, s, false);
      put(b, x, b.w, 0);
      b.w += x.w;
      b.italic = l.size() == 1 ? x.italic : 0;
      last = k;
    }
    return b;
  }
};

// Writes box b as pcode, the pen at its reference point before and at its
// right end after.
void emit(const Box &b, std::vector<int32_t> &pc) {
  double px = 0, py = 0, hei = -1;
  auto word = [&](int32_t w) { pc.push_back(w); };
  auto move_to = [&](double x, double y) {
    if (std::fabs(x - px) < 1e-9 && std::fabs(y - py) < 1e-9) return;
    word(tex_move);
    word(tex_word(x - px));
    word(tex_word(y - py));
    px = x;
    py = y;
  };
  for (const Item &it : b.items) {
    move_to(it.x, it.y);
    switch (it.type) {
    case Item::glyph: {
      if (it.size != hei) {
        word(tex_height);
        word(tex_word(it.size));
        hei = it.size;
      }
      double adv = font_char_width(it.font, it.code) * it.size;
      word(tex_char);
      word(it.font * 256 + it.code);
      word(tex_word(adv));
      px += adv;
      break;
    }
    case Item::rule:
      word(tex_mathrule);
      word(tex_word(it.w));
      word(tex_word(it.h));
      break;
    case Item::pcode:
      pc.insert(pc.end(), it.pc.begin(), it.pc.end());
      px += it.w;
      py += it.h;
      hei = -1;
      break;
    }
  }
  move_to(b.w, 0);
}

} // namespace

void math_typeset(const std::string &src, bool display, const MathEnv &env, std::vector<int32_t> &pc) {
  font_load(env.symbols);
  if (!font_has_math(env.symbols)) {
    msg_printf("Math in {%.40s}: font %s has no math parameters \n", env.text->c_str(),
               font_name(env.symbols).c_str());
  }
  Parser parser{src, env, 0, 0};
  MList l = parser.list(false);
  Layout lay{env, font_math(env.symbols, fm_script_percent_scale_down) / 100,
             font_math(env.symbols, fm_script_script_percent_scale_down) / 100};
  if (lay.sp <= 0) lay.sp = 0.7;
  if (lay.ssp <= 0) lay.ssp = 0.5;
  Box b = lay.list(l, {display ? 0 : 1, false});
  emit(b, pc);
  pc.push_back(tex_height);
  pc.push_back(tex_word(env.size));
}

bool math_is_word(const std::string &name) {
  return find_named(spaces, name) || find_named(style_words, name) || find_named(accents, name) ||
         find_named(bigs, name) || in_list(operator_names, name) || in_list(font_words, name) ||
         in_list(other_words, name);
}
