#include "kzat/text/font.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kzat/base/debug.h"
#include "kzat/base/mem.h"
#include "kzat/base/msg.h"
#include "kzat/base/config.h"
#include "kzat/text/myfont.h"
#include "lib/platform/files.h"
#include "lib/platform/memory.h"

namespace {

constexpr long long room_enough = 75000; // nothing is given back above this
constexpr long long room_low = 60000;    // metrics are given back at or below this
constexpr size_t name_max = 30;          // longest font name kept
constexpr int plotter_first = 1, plotter_last = 8;       // fonts the plotter replaces
constexpr int plotter_spare_first = 82, plotter_spare_last = 85; // and these, keeping metrics
constexpr int plotter_lm_first = 40, plotter_lm_last = 47; // the Latin Modern text fonts, as 1..8

struct CharRec {
  float width;  // advance width
  float italic; // italic correction of a math font, 0 in a text font
  float x1, y1, x2, y2; // box
};
static_assert(sizeof(CharRec) == font_char_bytes);

// Zero-terminated byte lists of one character, each 0 when empty.
struct KernLig {
  uint8_t *kern_next;   // characters kerned after this one
  uint8_t *lig_next;    // characters forming a ligature after this one
  uint8_t *lig_result;  // the ligature characters, parallel to lig_next
  uint8_t *kern_amount; // 8-byte items, parallel to kern_next
};

struct FontVariantsRec {
  uint32_t unicode; // the character
  int first, count; // codes first .. first + count - 1, growing
};

struct FontEntry {
  std::string name;                   // upper case
  std::string metric;                 // metric file name
  std::string vector;                 // vector file name
  std::string extra;                  // fifth field of the list line
  CharRec *chars = nullptr;           // 256 records; loaded when non-zero
  KernLig *kernlig = nullptr;         // 256 records
  uint8_t header[font_header_bytes] = {}; // the metric file's header as read
  std::vector<float> math;            // math parameters, empty for a text font
  std::vector<FontVariantsRec> variants; // size variants of a math font
};

struct FontState {
  FontEntry fonts[font_table_size]; // by font number
  int highest = 0;                  // highest number of the list, 0 = unread
  bool simple = false;              // simple-fonts mode
};
FontState fs;

bool valid_number(int font) { return font > 0 && font < font_table_size; }

float le_float(const uint8_t *p) {
  uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

float header_float(const FontEntry &e, int k) { return le_float(e.header + 2 + 4 * k); }

void list_reason(int err) { std::fprintf(stderr, "Reason: %s\n", std::strerror(err)); }

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// One line of font.dat, its comment already cut off.
void list_line(const std::string &line) {
  std::vector<std::pair<size_t, std::string>> fields; // start and text
  for (size_t i = 0; i < line.size() && fields.size() < 5;) {
    while (i < line.size() && is_separator(line[i])) i++;
    size_t start = i;
    while (i < line.size() && !is_separator(line[i])) i++;
    if (i > start) fields.emplace_back(start, line.substr(start, i - start));
  }
  if (fields.size() < 2) return;
  int number = std::atoi(fields[1].second.c_str());
  if (!valid_number(number)) {
    // Such a line has no place in the table; the user hears of it.
    msg_printf("Font number %s out of range 1..99 in font.dat \n", fields[1].second.c_str());
    return;
  }
  FontEntry &e = fs.fonts[number];
  e.name = fields[0].second.substr(0, name_max);
  for (char &c : e.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  e.metric = fs.simple ? font_simple_metric : "";
  e.vector = "";
  e.extra = "";
  if (fields.size() > 2) e.metric = fields[2].second;
  if (fields.size() > 3) e.vector = fields[3].second;
  if (fs.simple) e.vector = font_plotter_vector;
  if (fields.size() > 4) {
    // The extra field runs to the end of the line.
    e.extra = line.substr(fields[4].first);
    while (!e.extra.empty() && is_separator(e.extra.back())) e.extra.pop_back();
  }
  if (number > fs.highest) fs.highest = number;
}

void need_list() {
  if (fs.highest == 0) font_read_list();
}

// Reads n bytes into a new zero-terminated block (0 for n = 0); false when
// the count was the end of the file or the file ended early.
bool get_str(uint8_t *&out, int n, FILE *f) {
  out = nullptr;
  if (n == EOF) {
    msg_printf("error -1 in get_str \n");
    return false;
  }
  if (n == 0) return true;
  out = static_cast<uint8_t *>(mem_allocz(static_cast<size_t>(n) + 1));
  return std::fread(out, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

void free_lists(KernLig &k) {
  for (uint8_t **p : {&k.kern_next, &k.lig_next, &k.lig_result, &k.kern_amount}) {
    mem_free(*p, "font kern");
    *p = nullptr;
  }
}

// Reads the kern and ligature sections. A section cut short by the end of
// the file is reported and dropped whole, so that no list lacks its partner;
// a later section for the same character replaces an earlier one.
// The math block after the sections; a block cut short is dropped whole.
void read_math(FontEntry &e, FILE *f) {
  char tag[4];
  if (std::fread(tag, 1, 4, f) != 4 || std::memcmp(tag, font_math_tag, 4) != 0) return;
  auto u16 = [&](bool &ok) {
    int lo = std::fgetc(f), hi = std::fgetc(f);
    ok = ok && hi != EOF;
    return ok ? lo | hi << 8 : 0;
  };
  bool ok = true;
  std::vector<float> math(static_cast<size_t>(u16(ok)));
  for (float &v : math) {
    uint8_t b[4];
    ok = ok && std::fread(b, 1, 4, f) == 4;
    v = ok ? le_float(b) : 0;
  }
  std::vector<FontVariantsRec> variants(static_cast<size_t>(u16(ok)));
  for (FontVariantsRec &v : variants) {
    int lo = u16(ok), hi = u16(ok), first = std::fgetc(f), count = std::fgetc(f);
    ok = ok && count != EOF;
    v = {static_cast<uint32_t>(lo) | static_cast<uint32_t>(hi) << 16, first, count};
  }
  if (!ok) {
    msg_printf("(Warning) Font metric file {%s} ends inside its math parameters \n", e.metric.c_str());
    return;
  }
  e.math = std::move(math);
  e.variants = std::move(variants);
}

void read_sections(FontEntry &e, FILE *f) {
  for (;;) {
    int c = std::fgetc(f);
    if (c == 0) read_math(e, f);
    if (c == 0 || c == EOF) return;
    KernLig k{};
    int m = std::fgetc(f);
    bool ok = get_str(k.lig_next, m, f) && get_str(k.lig_result, m, f);
    int u = ok ? std::fgetc(f) : 0;
    ok = ok && get_str(k.kern_next, u, f) &&
         get_str(k.kern_amount, u == EOF ? EOF : u * static_cast<int>(font_kern_item), f);
    if (!ok) {
      msg_printf("(Warning) Font metric file {%s} ends inside the kerning of character %d \n",
                 e.metric.c_str(), c);
      free_lists(k);
      return;
    }
    free_lists(e.kernlig[c]);
    e.kernlig[c] = k;
  }
}

// Opens a metric file; an empty name names no file.
FILE *open_metric(const std::string &name) {
  if (name.empty()) return nullptr;
  return open_input(font_path(name), "rb");
}

// The entry of a loaded font, loading it first; null when there is none.
FontEntry *loaded(int font) {
  if (!valid_number(font)) {
    if (font == 0) font_load(0); // says there is no font 0
    return nullptr;
  }
  font_load(font);
  return fs.fonts[font].chars ? &fs.fonts[font] : nullptr;
}

// Position of n in a zero-terminated list, -1 when absent. The code 0 is
// never in a list: searching for it would find the terminator.
int find(const uint8_t *list, int n) {
  if (!list || n <= 0 || n > 255) return -1;
  const char *p = std::strchr(reinterpret_cast<const char *>(list), n);
  return p ? static_cast<int>(p - reinterpret_cast<const char *>(list)) : -1;
}

const KernLig *kernlig(int font, int c) {
  if (c < 0 || c >= font_chars) return nullptr;
  FontEntry *e = loaded(font);
  return e ? &e->kernlig[c] : nullptr;
}

} // namespace

void font_read_list() {
  std::string path = font_path("font.dat");
  FILE *f = open_input(path, "r");
  if (!f) {
    int err = errno;
    msg_printf("Unable to open font.dat file {%s} \n", path.c_str());
    list_reason(err);
    return;
  }
  // Lines of any length are read whole, the last one also without its
  // newline.
  std::string line;
  for (int ch = 0; ch != EOF;) {
    line.clear();
    while ((ch = std::fgetc(f)) != EOF && ch != '\n') line += static_cast<char>(ch);
    size_t bang = line.find('!');
    if (bang != std::string::npos) line.resize(bang);
    list_line(line);
  }
  std::fclose(f);
}

void font_load(int a) {
  if (a == 0) {
    msg_printf("There is no zero font, errorloading font \n");
    return;
  }
  if (!valid_number(a)) return; // no entry to load into
  FontEntry &e = fs.fonts[a];
  if (e.chars) return;
  bool debug = zat_debug & debug_fonts;
  if (debug) msg_printf("Load font number %d \n", a);
  need_list();
  if (debug) msg_printf("Have loaded font.dat \n");
  if (free_memory() < room_low) font_make_room();
  e.chars = static_cast<CharRec *>(mem_allocz(font_chars * sizeof(CharRec)));
  e.kernlig = static_cast<KernLig *>(mem_allocz(font_chars * sizeof(KernLig)));
  FILE *f = open_metric(e.metric);
  if (!f) {
    msg_printf("(Warning) Font Metric not found [%d] (%s), Spacing wrong \n", a, e.metric.c_str());
    e.metric = fs.fonts[1].metric;
    f = open_metric(e.metric);
    if (!f) zat_abort("No memory for font\n");
  }
  if (debug) msg_printf("Loading metrics now \n");
  // A file cut short leaves the rest of the header and records at zero.
  std::memset(e.header, 0, sizeof e.header);
  uint8_t raw[font_chars * font_char_bytes] = {};
  bool whole = std::fread(e.header, 1, font_header_bytes, f) == font_header_bytes &&
               std::fread(raw, 1, sizeof raw, f) == sizeof raw;
  for (int c = 0; c < font_chars; c++) {
    const uint8_t *r = raw + c * font_char_bytes;
    e.chars[c] = {le_float(r), le_float(r + 4), le_float(r + 8), le_float(r + 12),
                  le_float(r + 16), le_float(r + 20)};
  }
  if (!whole) msg_printf("(Warning) Font metric file {%s} is cut short, Spacing wrong \n", e.metric.c_str());
  if (debug)
    msg_printf("Encoding %d  slant %f,  box %f %f %f %f \n", font_encoding(a), header_float(e, 4),
               header_float(e, 7), header_float(e, 8), header_float(e, 9), header_float(e, 10));
  if (whole) read_sections(e, f);
  std::fclose(f);
}

void font_unload(int a) {
  if (!valid_number(a)) return;
  FontEntry &e = fs.fonts[a];
  if (!e.chars || !e.kernlig) return;
  mem_free(e.chars, "font chars");
  for (int c = 0; c < font_chars; c++) free_lists(e.kernlig[c]);
  mem_free(e.kernlig, "font kern");
  e.chars = nullptr;
  e.kernlig = nullptr;
  e.math.clear();
  e.variants.clear();
}

void font_make_room() { font_make_room(free_memory); }

void font_make_room(long long (*probe)()) {
  if (probe() > room_enough) return;
  myfont_free();
  if (probe() > room_low) return;
  for (int a = font_table_size - 1; a >= 1; a--) {
    if (!fs.fonts[a].chars) continue;
    font_unload(a);
    if (probe() > room_low) return;
  }
}

void font_simple_mode() { fs.simple = true; }

void font_plotter() {
  need_list();
  // Glyphs cached from the fonts' old vector files must not be drawn again.
  myfont_reset();
  auto replace = [](int a) {
    font_unload(a);
    fs.fonts[a].vector = font_plotter_vector;
    fs.fonts[a].metric = font_plotter_metric;
  };
  for (int a = plotter_first; a <= plotter_last; a++) replace(a);
  for (int a = plotter_lm_first; a <= plotter_lm_last; a++) replace(a);
  for (int a = plotter_spare_first; a <= plotter_spare_last; a++) {
    fs.fonts[a].vector = font_plotter_vector;
    fs.fonts[a].metric = font_plotter_metric;
  }
}

void font_char_box(int font, int c, double &x1, double &y1, double &x2, double &y2) {
  x1 = y1 = x2 = y2 = 0;
  FontEntry *e = c >= 0 && c < font_chars ? loaded(font) : nullptr;
  if (!e) return;
  x1 = e->chars[c].x1;
  y1 = e->chars[c].y1;
  x2 = e->chars[c].x2;
  y2 = e->chars[c].y2;
}

double font_char_width(int font, int c) {
  FontEntry *e = c >= 0 && c < font_chars ? loaded(font) : nullptr;
  return e ? e->chars[c].width : 0.0;
}

bool font_has_char(int font, int c) {
  FontEntry *e = c >= 0 && c < font_chars ? loaded(font) : nullptr;
  if (!e) return false;
  const auto &m = e->chars[c];
  return m.width != 0 || m.x1 != 0 || m.y1 != 0 || m.x2 != 0 || m.y2 != 0;
}

double font_header(int font, int k) {
  FontEntry *e = k >= 0 && k < font_header_floats ? loaded(font) : nullptr;
  return e ? header_float(*e, k) : 0.0;
}

int font_encoding(int font) {
  FontEntry *e = loaded(font);
  return e ? static_cast<int16_t>(e->header[0] | e->header[1] << 8) : 0;
}

std::string font_vector_file(int font) {
  need_list();
  return valid_number(font) ? fs.fonts[font].vector : "";
}

std::string font_metric_file(int font) {
  need_list();
  return valid_number(font) ? fs.fonts[font].metric : "";
}

std::string font_name(int font) {
  need_list();
  return valid_number(font) ? fs.fonts[font].name : "";
}

void font_replace_vector(int font) {
  need_list();
  if (valid_number(font)) fs.fonts[font].vector = fs.fonts[1].vector;
}

int font_ligature(int font, int &c, int n) {
  const KernLig *k = kernlig(font, c);
  int pos = k ? find(k->lig_next, n) : -1;
  if (pos < 0) return 0;
  if (zat_debug & debug_fonts) msg_printf("font p_fnt %d Lig pos %d \n ", font, pos);
  c = k->lig_result[pos];
  return c;
}

float font_kern(int font, int c, int n) {
  const KernLig *k = kernlig(font, c);
  int pos = k ? find(k->kern_next, n) : -1;
  return pos < 0 ? 0.0f : le_float(k->kern_amount + font_kern_item * static_cast<size_t>(pos));
}

int font_highest() { return fs.highest; }

bool font_loaded(int font) { return valid_number(font) && fs.fonts[font].chars; }

void font_reset() {
  for (int a = 1; a < font_table_size; a++) {
    font_unload(a);
    fs.fonts[a] = FontEntry();
  }
  fs.highest = 0;
  fs.simple = false;
}

double font_math(int font, FontMathParam k) {
  FontEntry *e = loaded(font);
  return e && k >= 0 && static_cast<size_t>(k) < e->math.size() ? e->math[static_cast<size_t>(k)] : 0.0;
}

bool font_has_math(int font) {
  FontEntry *e = loaded(font);
  return e && e->math.size() >= fm_count;
}

bool font_variants(int font, uint32_t u, int &first, int &count) {
  FontEntry *e = loaded(font);
  if (!e) return false;
  for (const FontVariantsRec &v : e->variants)
    if (v.unicode == u) {
      first = v.first;
      count = v.count;
      return true;
    }
  return false;
}

double font_char_italic(int font, int c) {
  FontEntry *e = c >= 0 && c < font_chars ? loaded(font) : nullptr;
  return e ? e->chars[c].italic : 0.0;
}
