#include "kzat/text/tex.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

#include "kzat/base/debug.h"
#include "kzat/compiler/keyword.h"
#include "kzat/base/mem.h"
#include "kzat/base/msg.h"
#include "kzat/base/config.h"
#include "kzat/base/utf8.h"
#include "kzat/text/charset.h"
#include "kzat/text/font.h"
#include "kzat/text/layout.h"
#include "kzat/text/math.h"
#include "kzat/text/text.h"

namespace {

constexpr size_t name_letters = 20;  // letters of a control sequence name
constexpr int max_params = 8;        // parameters of a macro
constexpr int families = 16, styles = 4;
constexpr int max_script_depth = 100; // \sup and \sub nested deeper are dropped
constexpr double sup_scale = 0.7;     // height of a \sup or \sub argument
constexpr double sup_up = 0.8, sup_back = -0.8, sub_down = -0.3, sub_back = 0.3;
constexpr double one_line_width = 400.0; // a \sup or \sub argument is one line
constexpr size_t counted_max = 255;      // what the length byte of inittex.ini holds

struct Macro {
  std::string name; // without the backslash
  std::string body; // "#1".."#8" stand for the arguments
  int params;       // 0..8
};

struct MathDef {
  std::string name; // without the backslash
  uint16_t code;    // family*256 + character
};

struct Group {
  double hei; // height when the group opened
  int font;   // font when the group opened
};

struct TexState {
  bool ready = false;                       // text_init has run
  std::vector<int> lines;                   // script line of each line of the text; empty: none
  size_t line_at = 0;                       // the text line being compiled
  int depth = 0;                            // text_compile calls open (scripts nest)
  uint8_t cat[256] = {};                    // category of each input character
  uint16_t code[256] = {};                  // font character code of each input character
  int font = 1;                             // current font
  double hei = 1.0;                         // current height, cm
  double stretch = 1.0;                     // \setstretch multiplier of interword stretch
  std::vector<Group> groups;                // open groups, innermost last; kept across texts
  int16_t fam_font[families][styles] = {};  // math family fonts
  double fam_size[families][styles] = {};   // math family size factors
  uint16_t mathcode[256] = {};              // \mathcode and \delcode table, kept and saved only
  double base_hei = 1.0;                    // graphics height when the text command started
  std::vector<Macro> macros[tex_chains];    // macro hash chains
  std::vector<MathDef> mathdefs[tex_chains]; // math-character hash chains
  std::string chardef[256];                 // character definitions
  bool has_chardef[256] = {};               // which characters have one
  TexSpacing spacing;                       // \lineskip, \parskip, \linegap
  std::string ini_path;                     // "" : exe/inittex.ini
  int script_depth = 0;                     // \sup and \sub arguments being compiled
  std::set<std::pair<int, uint32_t>> missing; // (font, character) pairs already reported
  std::vector<uint32_t> in_markup;          // characters whose table markup is being drawn
  size_t expand_left = tex_text_total;      // what this text's expansions may still give
  bool expand_cut = false;                  // this text was cut and said so
};
TexState ts;

bool debugging() { return (zat_debug & debug_text) != 0; }

std::string ini_file() { return ts.ini_path.empty() ? exe_path("inittex.ini") : ts.ini_path; }

Macro *find_macro(const std::string &name) {
  for (auto &m : ts.macros[text_hash(name)])
    if (m.name == name) return &m;
  return nullptr;
}

MathDef *find_mathdef(const std::string &name) {
  for (auto &m : ts.mathdefs[text_hash(name)])
    if (m.name == name) return &m;
  return nullptr;
}

// A later definition replaces an earlier one in its place in the chain.
void define_macro(const std::string &name, const std::string &body, int params) {
  if (Macro *m = find_macro(name)) {
    m->body = body;
    m->params = params;
    return;
  }
  ts.macros[text_hash(name)].push_back({name, body, params});
}

void define_mathchar(const std::string &name, uint16_t code) {
  if (MathDef *m = find_mathdef(name)) {
    m->code = code;
    return;
  }
  ts.mathdefs[text_hash(name)].push_back({name, code});
}

void set_chardef(int c, const std::string &text) {
  ts.chardef[c] = text;
  ts.has_chardef[c] = true;
}

int cat_of(char c) { return ts.cat[static_cast<unsigned char>(c)]; }

// A "$" that starts a hexadecimal number argument, "{$1A}", rather than
// math.
bool hex_dollar(const std::string &s, size_t i) {
  if (i == 0 || s[i - 1] != '{') return false;
  size_t j = i + 1;
  while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) j++;
  return j > i + 1 && j < s.size() && s[j] == '}';
}

// Where the formula that opens at i ends: the next "$" (or "$$" for a
// display) that no backslash escapes; npos when there is none.
size_t math_end(const std::string &s, size_t from, bool display) {
  for (size_t j = from; j < s.size(); j++) {
    if (s[j] == '\\') {
      j++;
      continue;
    }
    if (s[j] == '$' && (!display || (j + 1 < s.size() && s[j + 1] == '$'))) return j;
  }
  return std::string::npos;
}

// The name after a backslash at p: up to 20 letters, or one character; a name
// ending in a letter swallows the blanks after it. Returns the position after.
size_t read_name(const std::string &s, size_t p, std::string &name, bool skip_blanks = true) {
  name.clear();
  if (p >= s.size() || std::isalpha(static_cast<unsigned char>(s[p]))) {
    while (p < s.size() && name.size() < name_letters && cat_of(s[p]) == cat_letter) name += s[p++];
  } else {
    name = s[p++];
  }
  if (skip_blanks && !name.empty() && std::isalpha(static_cast<unsigned char>(name.back())))
    while (p < s.size() && cat_of(s[p]) == cat_space) p++;
  return p;
}

// Whether s ends in a backslash and letters that form a name, not in letters
// after a control symbol such as "\\".
bool ends_in_control_word(const std::string &s) {
  size_t k = s.size();
  while (k > 0 && cat_of(s[k - 1]) == cat_letter) k--;
  if (k == s.size() || k == 0 || s.size() - k > name_letters) return false;
  size_t escapes = 0;
  while (k > escapes && cat_of(s[k - 1 - escapes]) == cat_escape) escapes++;
  return escapes % 2 == 1;
}

// One argument at p: a group, a backslash and a name, or one character.
size_t read_arg(const std::string &s, size_t p, std::string &arg) {
  arg.clear();
  if (p >= s.size()) return p;
  int c = cat_of(s[p]);
  if (c == cat_begin) {
    int depth = 1;
    size_t q = p + 1;
    for (; q < s.size(); q++) {
      if (cat_of(s[q]) == cat_begin) depth++;
      else if (cat_of(s[q]) == cat_end && --depth == 0) break;
    }
    arg = s.substr(p + 1, q - p - 1);
    return q < s.size() ? q + 1 : q; // an unterminated group runs to the end
  }
  if (c == cat_escape) return read_name(s, p + 1, arg, false);
  // A character of a UTF-8 text is one argument, however many bytes it takes.
  uint32_t u;
  size_t n = charset_utf8_texts() ? utf8_decode(s, p, u) : 0;
  if (n == 0) n = 1;
  arg = s.substr(p, n);
  return p + n;
}

// Replaces each "#d" of body by argument d; "#" and any other character vanish.
std::string substitute(const std::string &body, const std::vector<std::string> &args) {
  std::string out;
  for (size_t j = 0; j < body.size(); j++) {
    if (body[j] != '#') {
      out += body[j];
      continue;
    }
    if (j + 1 < body.size()) {
      int d = body[j + 1] - '0';
      if (d >= 1 && d <= static_cast<int>(args.size())) out += args[d - 1];
    }
    j++;
  }
  return out;
}

// The leading decimal number of a text: sign, digits, point, digits (no
// "nan" or "inf": a dimension is always a plain number).
double leading_number(const std::string &s) {
  size_t p = 0;
  while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) p++;
  double sign = 1;
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) sign = s[p++] == '-' ? -1 : 1;
  double v = 0, scale = 1;
  bool frac = false;
  for (; p < s.size(); p++) {
    char c = s[p];
    if (c == '.' && !frac) frac = true;
    else if (std::isdigit(static_cast<unsigned char>(c))) {
      if (frac) v += (c - '0') * (scale /= 10);
      else v = v * 10 + (c - '0');
    } else break;
  }
  // An exponent counts only with digits after it, so that "2em" stays 2.
  if (p + 1 < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    size_t q = p + 1;
    int esign = 1;
    if (s[q] == '-' || s[q] == '+') esign = s[q++] == '-' ? -1 : 1;
    if (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
      int e = 0;
      for (; q < s.size() && std::isdigit(static_cast<unsigned char>(s[q])) && e < 400; q++) e = e * 10 + (s[q] - '0');
      v *= std::pow(10.0, esign * std::min(e, 300));
    }
  }
  return sign * std::min(v, 1e30); // stays finite in a float word
}

double dimension(const std::string &s) {
  double v = leading_number(s);
  if (s.find("sp") != std::string::npos) {
    font_load(ts.font);
    return v * font_header(ts.font, 0) * ts.hei;
  }
  if (s.find("em") != std::string::npos) return v * ts.hei * 0.75;
  return v;
}

// Decimal, or hexadecimal after "$"; cut into 16 bits.
long number(const std::string &s) {
  size_t p = 0;
  while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) p++;
  bool hex = p < s.size() && s[p] == '$';
  long v = std::strtol(s.c_str() + p + (hex ? 1 : 0), nullptr, hex ? 16 : 10);
  return v & 0xffff;
}

void emit(std::vector<int32_t> &pc, int32_t op, double a) {
  pc.push_back(op);
  pc.push_back(tex_word(a));
}
void emit(std::vector<int32_t> &pc, int32_t op, double a, double b) {
  emit(pc, op, a);
  pc.push_back(tex_word(b));
}
void emit(std::vector<int32_t> &pc, int32_t op, double a, double b, double c) {
  emit(pc, op, a, b);
  pc.push_back(tex_word(c));
}

void emit_char(std::vector<int32_t> &pc, int font, int k, double advance) {
  pc.push_back(tex_char);
  pc.push_back(font * 256 + k);
  pc.push_back(tex_word(advance));
}

void emit_mathchar(std::vector<int32_t> &pc, long m) {
  int f = static_cast<int>(m / 256) % families, k = static_cast<int>(m % 256);
  int font = ts.fam_font[f][0];
  double size = ts.fam_size[f][0] * ts.base_hei;
  emit(pc, tex_height, size);
  font_load(font);
  emit_char(pc, font, k, font_char_width(font, k) * size);
  emit(pc, tex_height, ts.hei);
}

void compile_script(const std::string &text, size_t &p, std::vector<int32_t> &pc, bool up) {
  std::string arg;
  p = read_arg(text, p, arg);
  if (ts.script_depth >= max_script_depth) {
    msg_printf("\\sup and \\sub nested deeper than %d, dropped \n", max_script_depth);
    return;
  }
  double saved = ts.hei;
  ts.hei *= sup_scale;
  std::string expanded;
  std::vector<int32_t> sub;
  ts.script_depth++;
  text_macro_expand(arg, expanded);
  text_compile(expanded, sub);
  text_layout(sub, one_line_width);
  // The layout leaves the glue after its last break point as it was; set at
  // its natural width, it cannot become a place where the outer text's
  // layout breaks the line inside the argument.
  TexWalk walk(sub);
  for (TexItem it; walk.next(it) && it.kind != TexWord::cut;)
    if (it.kind == TexWord::item && it.op == tex_glue) sub[it.at] = tex_setglue;
  ts.script_depth--;
  emit(pc, tex_move, 0.0, ts.hei * (up ? sup_up : sub_down));
  pc.insert(pc.end(), sub.begin(), sub.end());
  emit(pc, tex_move, 0.0, ts.hei * (up ? sup_back : sub_back));
  ts.hei = saved;
  emit(pc, tex_height, ts.hei);
}

std::vector<std::string> read_args(const std::string &text, size_t &p, int n) {
  std::vector<std::string> a(n);
  for (auto &s : a) p = read_arg(text, p, s);
  return a;
}

// \rm \it \bf \sf \tt: a shape of the current font's family, Latin
// Modern when the current font is one of it, else the URW faces as always.
struct Shape {
  const char *name, *urw, *lm;
};
constexpr Shape shapes[] = {
    {"rm", "RM", "LMR"}, {"it", "RMI", "LMRI"}, {"bf", "RMB", "LMRB"}, {"sf", "SS", "LMSS"}, {"tt", "TT", "LMTT"},
};

void set_shape(const std::string &name) {
  bool lm = font_name(ts.font).rfind("LM", 0) == 0;
  for (const Shape &s : shapes)
    if (name == s.name) {
      ts.font = text_font_number(lm ? s.lm : s.urw);
      font_load(ts.font);
      return;
    }
  msg_printf("Unknown font shape {%s}, expecting rm, it, bf, sf or tt \n", name.c_str());
}

// The true minus: the text font's own (code 157) when it has one, else the
// symbol family's.
void emit_true_minus(std::vector<int32_t> &pc) {
  font_load(ts.font);
  if (font_has_char(ts.font, text_minus_code)) {
    emit_char(pc, ts.font, text_minus_code, font_char_width(ts.font, text_minus_code) * ts.hei);
    return;
  }
  int sy = ts.fam_font[2][0];
  if (sy > 0 && font_has_char(sy, text_math_minus_code)) {
    emit_char(pc, sy, text_math_minus_code, font_char_width(sy, text_math_minus_code) * ts.hei);
    return;
  }
  emit_char(pc, ts.font, '-', font_char_width(ts.font, '-') * ts.hei);
}

void compile_body(const std::string &text, std::vector<int32_t> &pc);

// \accent{n}{x}: x with accent n of the symbol family over it, raised by
// what x stands above the accent base height, over the middle of a
// leaning letter; an acute on a capital stands before it, as the Greek
// tonos does.
void compile_accent(const std::string &text, size_t &p, std::vector<int32_t> &pc) {
  auto a = read_args(text, p, 2);
  int accent = static_cast<int>(number(a[0]) & 0xff), sy = ts.fam_font[2][0];
  std::string expanded;
  std::vector<int32_t> sub;
  text_macro_expand(a[1], expanded);
  double hei = ts.hei;
  compile_body(expanded, sub);
  ts.hei = hei;
  // The letter's own box, without the accents already over it: a second
  // accent (the tonos of ΐ) stands at the height of the first.
  std::vector<int32_t> letter = sub;
  TexWalk walk(letter);
  for (TexItem it; walk.next(it);)
    if (it.kind == TexWord::item && it.op == tex_char && letter[it.at + 1] / 256 == sy &&
        letter[it.at + 1] % 256 >= text_accent_hat && letter[it.at + 1] % 256 <= text_accent_dieresis) {
      letter[it.at] = tex_move;
      letter[it.at + 1] = letter[it.at + 2];
      letter[it.at + 2] = tex_word(0);
    }
  TexBox base = text_pcode_box(letter);
  if (sy <= 0 || !font_has_char(sy, accent)) {
    pc.insert(pc.end(), sub.begin(), sub.end());
    return;
  }
  double x1, y1, x2, y2;
  font_char_box(sy, accent, x1, y1, x2, y2);
  double h = base.h / hei, raise = std::max(0.0, h - font_math(sy, fm_accent_base_height)) * hei;
  double mid = (x1 + x2) / 2 * hei;
  bool before = accent == text_accent_acute && h > font_math(sy, fm_accent_base_height) * 1.3;
  double adv = font_char_width(sy, accent) * hei;
  if (before) {
    // The tonos ahead of the capital, standing at its top.
    double w = (x2 - x1) * hei;
    emit(pc, tex_move, w / 2 - mid + 0.02 * hei, raise);
    emit(pc, tex_height, hei);
    emit_char(pc, sy, accent, adv);
    emit(pc, tex_move, w / 2 + mid - adv - 0.02 * hei, -raise);
    pc.insert(pc.end(), sub.begin(), sub.end());
    return;
  }
  double skew = base.last_font > 0 ? font_header(base.last_font, 4) * base.h / 2 : 0;
  pc.insert(pc.end(), sub.begin(), sub.end());
  double at = -base.w + base.w / 2 + skew - mid;
  emit(pc, tex_move, at, raise - base.y);
  emit(pc, tex_height, hei);
  emit_char(pc, sy, accent, adv);
  emit(pc, tex_move, -(at + adv), base.y - raise);
}

void family_font(const std::string &text, size_t &p, int style) {
  auto a = read_args(text, p, 3);
  long f = number(a[0]);          // 16 bits: a negative family is above 15 too
  if (f >= families) f = 1;        // as the table allows no more families
  ts.fam_font[f][style] = static_cast<int16_t>(text_font_number(a[1].c_str()));
  ts.fam_size[f][style] = dimension(a[2]);
}


// What one character of a text draws: a font code, or (when the font has no
// such code) the markup of the character table, or nothing.
struct TexGlyph {
  int code;           // font code, -1 for none
  const char *markup; // what stands in for it, or nullptr
  uint32_t unicode;   // the character, for the message about a missing one
  size_t len;         // bytes it takes in the text
};

// A byte outside UTF-8 (any byte of a Latin-1 text) goes through the code
// table, as it always has; a UTF-8 character through the character table.
TexGlyph glyph_at(const std::string &text, size_t i) {
  auto c = static_cast<unsigned char>(text[i]);
  uint32_t u = c;
  size_t n = c >= 0x80 && charset_utf8_texts() ? utf8_decode(text, i, u) : 0;
  if (n == 0) {
    int k = ts.code[c] & 0xff;
    uint32_t ku = charset_unicode(k);
    const CharsetEntry *e = k >= 0x80 ? charset_find(ku) : nullptr;
    return {k, e ? e->markup : nullptr, ku, 1};
  }
  const CharsetEntry *e = charset_find(u);
  int code = u >= 0xA0 && u <= 0xFF ? static_cast<int>(u) : e ? e->code : -1;
  return {code, e ? e->markup : nullptr, u, n};
}

bool drawable(int font, int code) { return code >= 0 && (code < 0x80 || font_has_char(font, code)); }

// Markup that names a definition is only of use when the definition exists.
bool markup_defined(const char *markup) {
  if (markup[0] != '\\') return true;
  std::string name;
  for (const char *c = markup + 1; std::isalpha(static_cast<unsigned char>(*c)); c++) name += *c;
  return text_primitive_lookup(name.c_str()) != prim_none || find_macro(name) || find_mathdef(name);
}

// The character table's markup, drawn in the current size as if typed.
// A definition may lead back to the character itself (\def\alpha{α}); the
// character is then missing rather than drawn by itself for ever.
bool compile_markup(const char *markup, uint32_t u, std::vector<int32_t> &pc) {
  if (std::find(ts.in_markup.begin(), ts.in_markup.end(), u) != ts.in_markup.end()) return false;
  std::string expanded;
  text_macro_expand(markup, expanded);
  double base = ts.base_hei;
  ts.base_hei = ts.hei;
  ts.in_markup.push_back(u);
  compile_body(expanded, pc);
  ts.in_markup.pop_back();
  ts.base_hei = base;
  return true;
}

// A character that neither the font nor the table can draw is said once per
// font and drawn as a question mark.
void compile_missing(uint32_t u, std::vector<int32_t> &pc) {
  if (ts.missing.insert({ts.font, u}).second)
    msg_printf("No character U+%04X (%s) in font %s, drawn as ?\n", u,
               u >= 0xA0 ? utf8_encode(u).c_str() : "?", font_name(ts.font).c_str());
  emit_char(pc, ts.font, '?', font_char_width(ts.font, '?') * ts.hei);
}

// Runs control sequence name with its arguments from text at p.
void run_control(const std::string &name, const std::string &text, size_t &p, std::vector<int32_t> &pc) {
  TexPrim prim = text_primitive_lookup(name.c_str());
  if (prim == prim_none) {
    if (MathDef *m = find_mathdef(name)) emit_mathchar(pc, m->code);
    else msg_printf("Unrecognized control sequence {%s} \n", name.c_str());
    return;
  }
  std::string a;
  switch (prim) {
  case prim_parskip: p = read_arg(text, p, a); ts.spacing.parskip = dimension(a); break;
  case prim_char: {
    p = read_arg(text, p, a);
    int k = static_cast<int>(number(a) & 0xff);
    font_load(ts.font);
    emit_char(pc, ts.font, k, font_char_width(ts.font, k) * ts.hei);
    break;
  }
  case prim_def: {
    std::string mname, body;
    p = read_arg(text, p, mname);
    int params = 0;
    while (p < text.size() && text[p] == '#') {
      if (p + 1 < text.size()) {
        int d = text[p + 1] - '0';
        if (d >= 1 && d <= max_params && d > params) params = d;
      }
      p += 2;
    }
    if (p > text.size()) p = text.size();
    p = read_arg(text, p, body);
    define_macro(mname, body, params);
    break;
  }
  case prim_delcode:
  case prim_mathcode: {
    auto v = read_args(text, p, 2);
    if (!v[0].empty()) ts.mathcode[static_cast<unsigned char>(v[0][0])] = static_cast<uint16_t>(number(v[1]));
    break;
  }
  case prim_lineskip: p = read_arg(text, p, a); ts.spacing.lineskip = dimension(a); break;
  case prim_mathchar: p = read_arg(text, p, a); emit_mathchar(pc, number(a)); break;
  case prim_mathchardef: {
    auto v = read_args(text, p, 2);
    define_mathchar(v[0], static_cast<uint16_t>(number(v[1])));
    break;
  }
  case prim_movexy: {
    auto v = read_args(text, p, 2);
    double dx = dimension(v[0]), dy = dimension(v[1]);
    emit(pc, tex_move, dx, dy);
    break;
  }
  case prim_setfont:
    p = read_arg(text, p, a);
    ts.font = text_font_number(a.c_str());
    font_load(ts.font);
    break;
  case prim_minus: emit_true_minus(pc); break;
  case prim_accent: compile_accent(text, p, pc); break;
  case prim_setshape:
    p = read_arg(text, p, a);
    set_shape(a);
    break;
  case prim_sethei:
    p = read_arg(text, p, a);
    ts.hei = dimension(a);
    emit(pc, tex_height, ts.hei);
    break;
  case prim_sfont: family_font(text, p, 1); break;
  case prim_ssfont: family_font(text, p, 2); break;
  case prim_tfont: family_font(text, p, 0); break;
  case prim_sub: compile_script(text, p, pc, false); break;
  case prim_sup: compile_script(text, p, pc, true); break;
  case prim_presave:
    msg_printf("Saving definitions\n");
    text_save_definitions();
    break;
  case prim_chardef: {
    auto v = read_args(text, p, 2);
    // Definitions belong to bytes: one for the first byte of a UTF-8
    // character would take over every character that starts with it.
    if (v[0].size() > 1 && static_cast<unsigned char>(v[0][0]) >= 0x80)
      msg_printf("Character definition of {%s} refused: only one-byte characters can be defined \n", v[0].c_str());
    else if (!v[0].empty()) set_chardef(static_cast<unsigned char>(v[0][0]), v[1]);
    break;
  }
  case prim_newline: emit(pc, tex_newline, 0.0, 0.0); break;
  case prim_hfill: emit(pc, tex_glue, 0.0, 10 * ts.hei, 10 * ts.hei); break;
  case prim_setstretch: p = read_arg(text, p, a); ts.stretch = dimension(a); break;
  case prim_linegap: p = read_arg(text, p, a); ts.spacing.linegap = dimension(a); break;
  case prim_rule: {
    auto v = read_args(text, p, 2);
    double w = dimension(v[0]), h = dimension(v[1]);
    emit(pc, tex_rule, w, h);
    break;
  }
  case prim_defbegin: case prim_delimiter: case prim_frac: case prim_left: case prim_nolimits:
  case prim_overbrace: case prim_overline: case prim_right: case prim_underbrace: case prim_underline:
    msg_printf("A valid ZAT-TEX primitive which isn't implemented yet %d \n", prim);
    break;
  default: msg_printf("An invalid ZAT-TEX primitive %d \n", prim); break;
  }
}

// inittex.ini, read and written byte by byte so that the layout does not
// depend on the machine.
struct IniReader {
  FILE *f;
  bool ok = true; // false once the file ended early
  int byte() {
    int c = std::fgetc(f);
    if (c == EOF) ok = false;
    return c == EOF ? 0 : c;
  }
  int16_t i16() {
    int lo = byte(), hi = byte();
    return static_cast<int16_t>(lo | hi << 8);
  }
  double f64() {
    uint64_t u = 0;
    for (int k = 0; k < 8; k++) u |= static_cast<uint64_t>(byte()) << (8 * k);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  }
  std::string text() {
    int n = byte();
    std::string s;
    for (int k = 0; k < n && ok; k++) s += static_cast<char>(byte());
    return ok ? s : std::string();
  }
};

struct IniWriter {
  FILE *f;
  void byte(int c) { std::fputc(c & 0xff, f); }
  void i16(int v) {
    byte(v);
    byte(v >> 8);
  }
  void f64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    for (int k = 0; k < 8; k++) byte(static_cast<int>(u >> (8 * k)));
  }
  void text(const std::string &s) {
    byte(static_cast<int>(s.size()));
    std::fwrite(s.data(), 1, s.size(), f);
  }
};

void read_ini() {
  FILE *f = std::fopen(ini_file().c_str(), "rb");
  if (!f) {
    msg_printf("Could not open INITTEX file \n");
    return;
  }
  // An empty file holds no definitions (the build starts from one).
  int first = std::fgetc(f);
  if (first == EOF) {
    std::fclose(f);
    return;
  }
  std::ungetc(first, f);
  IniReader r{f};
  for (auto &fam : ts.fam_font)
    for (auto &v : fam) v = r.i16();
  for (auto &fam : ts.fam_size)
    for (auto &v : fam) v = r.f64();
  for (int k = 0; k < 128; k++) ts.mathcode[k] = static_cast<uint16_t>(r.i16());
  while (r.ok && r.i16() != tex_end_records) {
    int params = r.i16();
    std::string name = r.text(), body = r.text();
    if (r.ok) define_macro(name, body, params < 0 || params > max_params ? 0 : params);
  }
  while (r.ok && r.i16() != tex_end_records) {
    auto code = static_cast<uint16_t>(r.i16());
    std::string name = r.text();
    if (r.ok) define_mathchar(name, code);
  }
  for (int c = 0; c < 256 && r.ok; c++) {
    std::string s = r.text();
    if (!s.empty()) set_chardef(c, s);
  }
  if (!r.ok) msg_printf("INITTEX file ends early, definitions after that point lost \n");
  std::fclose(f);
}

void set_categories() {
  for (int c = 0; c < 256; c++) {
    ts.code[c] = static_cast<uint16_t>(c);
    ts.cat[c] = std::isalpha(c) && c < 128 ? cat_letter : cat_other;
  }
  for (int c : {0, 9, 10, 32}) ts.cat[c] = cat_space;
  ts.cat[static_cast<unsigned char>('\\')] = cat_escape;
  ts.cat[static_cast<unsigned char>('{')] = cat_begin;
  ts.cat[static_cast<unsigned char>('}')] = cat_end;
  ts.cat[255] = cat_para;
}

// A definition too long for the one-byte count of the file is left out.
bool fits(const std::string &name, const std::string &text) {
  if (name.size() <= counted_max && text.size() <= counted_max) return true;
  msg_printf("Definition {%.40s} too long to save, left out \n", name.c_str());
  return false;
}

} // namespace

int text_hash(const std::string &name) {
  uint16_t h = 0;
  for (char c : name) h = static_cast<uint16_t>(h * 31 + static_cast<signed char>(c));
  return h % tex_chains;
}

void text_init() {
  if (ts.ready) return;
  ts.ready = true;
  set_categories();
  read_ini();
  // The characters the markup itself uses, written with a backslash.
  static constexpr const char *builtin[][2] = {
      {" ", "\\movexy{1sp}{}"},
      {"\\", "\\newline"},
      {"{", "\\char{123}"},
      {"}", "\\char{125}"},
      {"_", "\\char{95}"},
      {"^", "\\char{94}"},
      {"$", "\\char{36}"},
  };
  static_assert(std::size(builtin) == 7);
  for (auto &b : builtin) define_macro(b[0], b[1], 0);
}

void text_expand_start() {
  ts.expand_left = tex_text_total;
  ts.expand_cut = false;
}

void text_macro_expand(const std::string &src, std::string &out) {
  std::string t = src;
  int count = 0;
  const size_t most = std::min(tex_text_max, ts.expand_left);
  auto cut_to_most = [&]() {
    if (t.size() <= most) return;
    t.resize(most);
    if (!ts.expand_cut) msg_printf("Text longer than %zu characters after expanding, cut \n", tex_text_max);
    ts.expand_cut = true;
  };
  auto replaced = [&]() {
    if (++count > tex_expand_limit) zat_abort("Loop in text macros\n");
    cut_to_most();
  };
  // A text as typed is cut only by replacements, as it always was; a part
  // of a text whose expansions have given nearly all they may is cut at once.
  if (most < tex_text_max) cut_to_most();
  size_t i = 0;
  bool math = false; // inside $ … $, where the math stage's own words stay as they are
  while (i < t.size()) {
    auto c = static_cast<unsigned char>(t[i]);
    if (c == '$' && !hex_dollar(t, i)) {
      math = !math;
      i += i + 1 < t.size() && t[i + 1] == '$' ? 2 : 1;
      continue;
    }
    if (ts.cat[c] == cat_escape) {
      std::string name;
      size_t p = read_name(t, i + 1, name);
      Macro *m = math && math_is_word(name) ? nullptr : find_macro(name);
      bool defining = name == "def" || name == "mathchardef";
      if (!m && defining && p < t.size() && cat_of(t[p]) == cat_escape) {
        // The name being defined stays as it is, so that a definition read
        // from inittex.ini can be given again.
        std::string defined;
        i = read_name(t, p + 1, defined, false);
        continue;
      }
      if (!m) {
        i++; // the name's characters are looked at like any others
        continue;
      }
      if (debugging()) msg_printf("Found macro {%s} \n", name.c_str());
      auto args = read_args(t, p, m->params);
      std::string rep = substitute(m->body, args);
      if (debugging()) {
        msg_printf("MACOR IN {%s} \n", m->body.c_str());
        msg_printf("MACOR CODE {%s} \n", rep.c_str());
      }
      // A replacement that ends in a control word must not take the letters
      // after it into that word's name ("\\" before "Cd" is "\newline",
      // then "Cd"): the blank ends the name and is swallowed with it.
      if (ends_in_control_word(rep) && p < t.size() && cat_of(t[p]) == cat_letter) rep += ' ';
      t.replace(i, p - i, rep);
      replaced();
      continue;
    }
    if (ts.has_chardef[c]) {
      if (debugging()) msg_printf("Found char definition %d  {%s} \n", c, ts.chardef[c].c_str());
      t.replace(i, 1, ts.chardef[c]);
      replaced();
      continue;
    }
    i++;
  }
  ts.expand_left -= std::min(t.size(), ts.expand_left);
  out.swap(t);
}

void text_compile(const std::string &text, std::vector<int32_t> &pc) {
  // Every compile of a block's text (measured, then drawn) starts at its first line.
  if (ts.depth++ == 0 && !ts.lines.empty()) {
    ts.line_at = 0;
    msg_line = ts.lines[0];
  }
  emit(pc, tex_height, ts.hei);
  compile_body(text, pc);
  ts.depth--;
}

void text_lines_at(const std::vector<int> &lines) {
  ts.lines = lines;
  ts.line_at = 0;
}

namespace {

long math_char(const std::string &name) {
  MathDef *m = find_mathdef(name);
  return m ? m->code : -1;
}

int math_family_font(int f) { return ts.fam_font[f & 15][0]; }

void math_text(const std::string &src, double hei, std::vector<int32_t> &pc) {
  int font = ts.font;
  double saved = ts.hei;
  size_t groups = ts.groups.size();
  ts.hei = hei;
  text_compile(src, pc);
  ts.groups.resize(std::min(groups, ts.groups.size())); // a group left open ends with the text
  ts.font = font;
  ts.hei = saved;
}

// A family's font, the fallback's when the family has none (an inittex.ini
// from before the math families).
int family_or(int f, int fallback) { return ts.fam_font[f][0] > 0 ? ts.fam_font[f][0] : fallback; }

// The formula opening with the "$" at i; returns the index of its last
// character, the closing "$".
size_t compile_math(const std::string &text, size_t i, std::vector<int32_t> &pc) {
  bool display = i + 1 < text.size() && text[i + 1] == '$';
  size_t from = i + (display ? 2 : 1);
  size_t end = math_end(text, from, display);
  if (end == std::string::npos) {
    msg_printf("Math in {%.40s}: missing the closing %s \n", text.c_str(), display ? "$$" : "$");
    end = text.size();
  }
  MathEnv env;
  env.symbols = family_or(2, text_font_number("TEXSY"));
  env.italic = family_or(1, text_font_number("TEXMI"));
  env.roman = family_or(4, family_or(0, 1));
  env.bold = family_or(5, env.roman);
  env.sans = family_or(6, env.roman);
  env.text_italic = family_or(7, env.roman);
  env.size = ts.hei;
  env.text = &text;
  env.mathchar = math_char;
  env.family_font = math_family_font;
  env.compile_text = math_text;
  math_typeset(text.substr(from, end - from), display, env, pc);
  return end >= text.size() ? text.size() - 1 : end + (display ? 1 : 0);
}

void compile_body(const std::string &text, std::vector<int32_t> &pc) {
  bool after_space = false;
  for (size_t i = 0; i < text.size(); i++) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' && ts.line_at + 1 < ts.lines.size()) msg_line = ts.lines[++ts.line_at];
    int cat = ts.cat[c];
    if (debugging()) msg_printf("uchar %d, code %d  value %d \n", c, ts.code[c], cat);
    if (c == '$' && !hex_dollar(text, i)) {
      i = compile_math(text, i, pc);
      after_space = false;
      continue;
    }
    switch (cat) {
    case cat_letter:
    case cat_other: {
      TexGlyph g = glyph_at(text, i);
      font_load(ts.font);
      after_space = false;
      if (!drawable(ts.font, g.code)) {
        if (!g.markup || !markup_defined(g.markup) || !compile_markup(g.markup, g.unicode, pc))
          compile_missing(g.unicode, pc);
        i += g.len - 1;
        break;
      }
      int k = g.code;
      double kern = 0;
      size_t j = i + g.len; // the character after
      while (j < text.size()) {
        int ncat = cat_of(text[j]);
        if (ncat != cat_letter && ncat != cat_other) break;
        TexGlyph next = glyph_at(text, j);
        if (next.code < 0) break; // drawn by a definition: no pair with it
        int lig = k;
        if (font_ligature(ts.font, lig, next.code)) {
          k = lig;
          j += next.len;
          continue;
        }
        kern = font_kern(ts.font, k, next.code);
        break;
      }
      emit_char(pc, ts.font, k, (font_char_width(ts.font, k) + kern) * ts.hei);
      i = j - 1;
      break;
    }
    case cat_space:
      if (after_space) break;
      font_load(ts.font);
      emit(pc, tex_glue, font_header(ts.font, 0) * ts.hei, font_header(ts.font, 1) * ts.hei * 10 * ts.stretch,
           font_header(ts.font, 2) * ts.hei * 10);
      after_space = true;
      break;
    case cat_ignored:
    case cat_ignored_too: break;
    case cat_unspace: after_space = false; break;
    case cat_eol:
      emit(pc, tex_newline, 0.0, 0.0);
      after_space = false;
      break;
    case cat_escape: {
      std::string name;
      size_t p = read_name(text, i + 1, name);
      run_control(name, text, p, pc);
      i = p - 1;
      after_space = false;
      break;
    }
    case cat_begin:
      ts.groups.push_back({ts.hei, ts.font});
      after_space = false;
      break;
    case cat_end:
      if (ts.groups.empty()) {
        msg_printf("%s\n", text.c_str() + i + 1);
        msg_printf("Too many end group brackets \n");
        return;
      }
      ts.hei = ts.groups.back().hei;
      ts.font = ts.groups.back().font;
      ts.groups.pop_back();
      font_load(ts.font);
      emit(pc, tex_height, ts.hei);
      after_space = false;
      break;
    case cat_para:
      emit(pc, tex_para, 0.0, 0.0);
      after_space = false;
      break;
    default: msg_printf("error, not valid character \n"); break;
    }
  }
}

} // namespace

void text_reset_chardefs() {
  for (int c = 0; c < 256; c++) {
    ts.chardef[c].clear();
    ts.has_chardef[c] = false;
  }
  set_chardef('^', "\\sup ");
  set_chardef('_', "\\sub ");
}

void text_define(const char *text) {
  if (!text) return;
  text_init();
  int font = ts.font;
  double hei = ts.hei;
  std::string expanded;
  std::vector<int32_t> discard;
  text_expand_start();
  text_macro_expand(text, expanded);
  text_compile(expanded, discard);
  ts.font = font;
  ts.hei = hei;
}

void text_save_definitions() {
  // Every later run reads the definitions back: they are written beside the
  // file first and replace it only once the whole of them is on disk, so a
  // full disk leaves the old file as it was.
  const std::string target = ini_file(), fresh = target + ".new";
  FILE *f = std::fopen(fresh.c_str(), "wb");
  if (!f) {
    msg_printf("Could not open INITTEX file \n");
    return;
  }
  IniWriter w{f};
  for (auto &fam : ts.fam_font)
    for (auto v : fam) w.i16(v);
  for (auto &fam : ts.fam_size)
    for (auto v : fam) w.f64(v);
  for (int k = 0; k < 128; k++) w.i16(ts.mathcode[k]);
  for (int chain = 0; chain < tex_chains; chain++)
    for (auto &m : ts.macros[chain]) {
      if (!fits(m.name, m.body)) continue;
      w.i16(chain);
      w.i16(m.params);
      w.text(m.name);
      w.text(m.body);
    }
  w.i16(tex_end_records);
  for (int chain = 0; chain < tex_chains; chain++)
    for (auto &m : ts.mathdefs[chain]) {
      if (!fits(m.name, "")) continue;
      w.i16(chain);
      w.i16(m.code);
      w.text(m.name);
    }
  w.i16(tex_end_records);
  for (int c = 0; c < 256; c++) w.text(fits(std::string(1, static_cast<char>(c)), ts.chardef[c]) ? ts.chardef[c] : "");
  bool written = std::fflush(f) == 0 && !std::ferror(f);
  int err = errno;
  if (std::fclose(f) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written && std::rename(fresh.c_str(), target.c_str()) != 0) {
    written = false;
    err = errno;
  }
  if (!written) {
    std::remove(fresh.c_str());
    msg_printf("Could not write INITTEX file (%s), the old one is kept \n", std::strerror(err));
  }
}

int text_cur_font() { return ts.font; }
double text_cur_hei() { return ts.hei; }
void text_set_cur(int font, double hei) {
  ts.font = font;
  ts.hei = hei;
}
void text_set_base_hei(double hei) { ts.base_hei = hei; }
void text_set_category(int c, int cat) { ts.cat[c & 0xff] = static_cast<uint8_t>(cat); }
TexSpacing &text_spacing() { return ts.spacing; }

void text_reset_all(const std::string &ini_path) {
  ts = TexState();
  ts.ini_path = ini_path;
}
