#include "kzat/text/myfont.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kzat/base/mem.h"
#include "kzat/base/msg.h"
#include "kzat/base/config.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "kzat/text/font.h"
#include "lib/platform/files.h"

namespace {

constexpr int16_t count_ceiling = 30000; // counts from here on never lose their slot
constexpr size_t block_spare = 10;       // the data block is allocated this much larger
constexpr colortyp white = 0x01FFFFFF;

struct Slot {
  int16_t font = 0;        // 0 = empty
  int code = 0;            // character code
  int16_t uses = 0;        // times the glyph was drawn; only ever grows
  uint8_t *program = nullptr; // allocated copy, up to its end command
  size_t length = 0;       // bytes of the copy
};

struct MyfontState {
  int loaded = 0;                  // font whose data block is held, 0 = none
  uint8_t *block = nullptr;        // glyph data block of that font
  size_t block_len = 0;            // its length (index word 0)
  uint16_t index[myfont_index_words] = {}; // its index
  Slot slots[myfont_cache_slots + 1]; // slots 1..79; 0 unused
  long hits = 0;                   // glyphs found in the cache
  long misses = 0;                 // glyphs copied from the data block
};
MyfontState mf;

// Number of coordinates after each command, -1 for those that end a program
// or are unknown.
int coords_of(uint8_t command) {
  switch (command) {
  case myfont_move:
  case myfont_line: return 2;
  case myfont_bezier: return 6;
  case myfont_close:
  case myfont_fill:
  case myfont_stroke:
  case myfont_fill_white: return 0;
  case myfont_width: return 1;
  default: return -1;
  }
}

// Whether a program has a coordinate to scale before it ends: only then
// does a text height of 0 matter.
bool has_coordinates(std::basic_string_view<uint8_t> p) {
  for (size_t i = 0; i < p.size(); i++) {
    int k = coords_of(p[i]);
    if (k != 0) return k > 0;
  }
  return false;
}

// Reads one coordinate at p[i], advancing i; false when it runs past n.
bool coord(const uint8_t *p, size_t n, size_t &i, int &v) {
  if (i >= n) return false;
  if (p[i] != myfont_escape) {
    v = static_cast<int8_t>(p[i]);
    i += 1;
    return true;
  }
  if (i + 3 > n) return false;
  v = static_cast<int16_t>(p[i + 1] | p[i + 2] << 8);
  i += 3;
  return true;
}

// Reads the font's vector file into the data block.
void load_vectors(int font) {
  std::string path = font_path(font_vector_file(font));
  FILE *f = font_vector_file(font).empty() ? nullptr : open_input(path, "rb");
  if (!f) {
    msg_printf("(Warning) can't find vector file {%s} replacing it.\n", path.c_str());
    font_replace_vector(font);
    std::string other = font_vector_file(font);
    f = other.empty() ? nullptr : open_input(font_path(other), "rb");
    if (!f) zat_abort("Font vector texcmr.fve not found\n");
  }
  uint8_t raw[2 * myfont_index_words] = {};
  size_t got = std::fread(raw, 1, sizeof raw, f);
  for (int c = 0; c < myfont_index_words; c++)
    mf.index[c] = static_cast<uint16_t>(raw[2 * c] | raw[2 * c + 1] << 8);
  if (got < sizeof raw) std::memset(mf.index, 0, sizeof mf.index); // no index, no glyphs
  myfont_free();
  mf.block_len = mf.index[0];
  mf.block = static_cast<uint8_t *>(mem_allocz(mf.block_len + block_spare));
  // A file shorter than its index says leaves the rest of the block at zero,
  // which ends any program that reaches it.
  if (std::fread(mf.block, 1, mf.block_len, f) < mf.block_len || got < sizeof raw)
    msg_printf("(Warning) Vector file {%s} is shorter than its index says \n", font_vector_file(font).c_str());
  std::fclose(f);
  mf.loaded = font;
}

Slot *find_slot(int font, int c) {
  for (int s = 1; s <= myfont_cache_slots; s++)
    if (mf.slots[s].font == font && mf.slots[s].code == c && mf.slots[s].program) return &mf.slots[s];
  return nullptr;
}

Slot &victim() {
  int best = 1;
  for (int s = 1; s <= myfont_cache_slots; s++)
    if (mf.slots[s].uses < count_ceiling && mf.slots[s].uses < mf.slots[best].uses) best = s;
  if (mf.slots[best].uses >= count_ceiling) best = 1;
  return mf.slots[best];
}

// The graphics core as the pen of a drawn glyph. A white fill leaves the
// state as it was. On a full stack the save is refused, and a restore then
// would take the caller's innermost save: the fill colour is put back by
// hand instead.
void pen_fill_white() {
  int depth = g_gstack_depth();
  g_gsave();
  bool saved = g_gstack_depth() > depth;
  colortyp fill = g_get_fill();
  g_set_fill(white);
  g_fill();
  if (saved) g_grestore();
  else g_set_fill(fill);
}

const MyfontPen core_pen = {g_move, g_line, g_bezier, g_closepath, g_fill, g_stroke, pen_fill_white,
                            g_set_line_width};

} // namespace

size_t myfont_measure(const uint8_t *p, size_t n, bool *ended) {
  if (ended) *ended = true;
  size_t i = 0;
  while (i < n) {
    uint8_t command = p[i++];
    int k = coords_of(command);
    if (k < 0) return i; // an end command, or an unknown one that ends it too
    for (int j = 0; j < k; j++) {
      int v;
      if (!coord(p, n, i, v)) i = n;
    }
  }
  if (ended) *ended = false;
  return n;
}

void myfont_run(const uint8_t *p, size_t n, double h, double ox, double oy, const MyfontPen &pen) {
  double s = h / myfont_grid;
  double px = ox, py = oy;
  size_t i = 0;
  int v[6];
  auto read = [&](int k) {
    for (int j = 0; j < k; j++)
      if (!coord(p, n, i, v[j])) return false;
    return true;
  };
  while (i < n) {
    uint8_t command = p[i++];
    switch (command) {
    case myfont_stop:
    case myfont_end: return;
    case myfont_move:
      if (!read(2)) return;
      px = ox + v[0] * s;
      py = oy + v[1] * s;
      pen.move(px, py);
      break;
    case myfont_line:
      if (!read(2)) return;
      px += v[0] * s;
      py += v[1] * s;
      pen.line(px, py);
      break;
    case myfont_bezier: {
      if (!read(6)) return;
      double x1 = px + v[0] * s, y1 = py + v[1] * s;
      double x2 = x1 + v[2] * s, y2 = y1 + v[3] * s;
      px = x2 + v[4] * s;
      py = y2 + v[5] * s;
      pen.bezier(x1, y1, x2, y2, px, py);
      break;
    }
    case myfont_close: pen.close(); break;
    case myfont_fill: pen.fill(); break;
    case myfont_stroke: pen.stroke(); break;
    case myfont_fill_white: pen.fill_white(); break;
    case myfont_width:
      if (!read(1)) return;
      // The width is a coordinate like the others, in thousandths of the height.
      pen.line_width(v[0] * s);
      break;
    default: msg_printf("Error in mychar pcode %d \n", command); return;
    }
  }
}

std::basic_string_view<uint8_t> myfont_glyph(int font, int c) {
  if (Slot *hit = find_slot(font, c)) {
    if (hit->uses < INT16_MAX) hit->uses++;
    mf.hits++;
    return {hit->program, hit->length};
  }
  mf.misses++;
  if (mf.loaded != font) load_vectors(font);
  // Code 0 has no index word of its own: word 0 is the block length.
  if (c <= 0 || c >= myfont_index_words) return {};
  if (mf.index[c] >= mf.block_len) {
    msg_printf("(Warning) Character %d of font %d lies outside its vector data \n", c, font);
    return {};
  }
  size_t offset = mf.index[c];
  bool ended;
  size_t length = myfont_measure(mf.block + offset, mf.block_len - offset, &ended);
  // The copy stops at the end of the data, so the glyph is drawn as far as
  // it goes and never beyond.
  if (!ended) msg_printf("(Warning) Character %d of font %d runs off its vector data \n", c, font);
  Slot &slot = victim();
  mem_free(slot.program, "myfont glyph");
  slot.program = static_cast<uint8_t *>(mem_alloc(length));
  std::memcpy(slot.program, mf.block + offset, length);
  slot.length = length;
  slot.font = static_cast<int16_t>(font);
  slot.code = c;
  slot.uses = 1;
  return {slot.program, slot.length};
}

void myfont_draw_char(int font, int c) {
  std::basic_string_view<uint8_t> program = myfont_glyph(font, c);
  if (program.empty()) return;
  int path = g_get_path();
  colortyp color = g_get_color();
  double width = g_get_line_width();
  int join = g_get_line_join();
  double ox, oy;
  g_get_xy(&ox, &oy);
  g_set_fill(color);
  g_set_line_width(g_get_font_width()); // a negative font width is ignored
  g_set_line_join(1);
  if (!path) g_set_path(1);
  g_newpath();
  double h = g_get_hei();
  if (h == 0 && has_coordinates(program)) {
    msg_printf("Font size is zero ***\n");
    g_set_hei(1);
    h = 1;
  }
  myfont_run(program.data(), program.size(), h, ox, oy, core_pen);
  if (!path) g_set_path(0);
  g_set_line_join(join);
  g_set_line_width(width);
  g_set_color(color);
}

void myfont_free() {
  mem_free(mf.block, "myfont block");
  mf.block = nullptr;
  mf.block_len = 0;
  mf.loaded = 0;
}

int myfont_loaded_font() { return mf.loaded; }

void myfont_cache_counts(long &hits, long &misses) {
  hits = mf.hits;
  misses = mf.misses;
}

void myfont_reset() {
  myfont_free();
  for (Slot &s : mf.slots) {
    mem_free(s.program, "myfont glyph");
    s = Slot();
  }
}
