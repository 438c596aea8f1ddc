/*
 * Turns one FontData into the bytes of a metric file or a vector file, and writes such bytes to
 * disk. Each builder fills the caller's vector and returns an empty string or a reason, so the
 * result has to be tested before the vector goes to fontfile_write. Both layouts store numbers low
 * byte first and find a character by its code, which is why codes are checked before they are used
 * as positions or list bytes.
 */
#include "tools/fontc/fontfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kzat/text/font.h"
#include "kzat/text/myfont.h"

namespace {

constexpr size_t max_block = 65535; // index words are 16 bits

// Bits above the low 16 are dropped: 0x1234 is stored as 34 12, and 0x12345 as 45 23.
void put16(std::vector<uint8_t> &b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v & 0xff));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

// Shifting the copied bits fixes the byte order whatever the host's is: 1.0f is 0x3f800000 and
// comes out as 00 00 80 3f.
void put_float(std::vector<uint8_t> &b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

bool valid_code(int c) { return c >= 1 && c <= 255; }

std::string bad_code(const FontData &f, const char *what, int c) {
  return "font " + f.name + ": " + what + " code " + std::to_string(c) + " outside 1..255";
}

} // namespace

std::string fontfile_fmt(const FontData &f, std::vector<uint8_t> &b) {
  b.clear();
  put16(b, static_cast<uint16_t>(f.encoding));
  for (float v : f.header) put_float(b, v);
  put16(b, 0);
  static_assert(2 + 15 * 4 + 2 == font_header_bytes);
  for (const auto &[c, ch] : f.chars)
    if (!valid_code(c)) return bad_code(f, "character", c);
  // A record does not name its code, its position does, so an absent character still needs a
  // record of zeros. Code 0 gets one too, since the check above refuses a character there.
  for (int c = 0; c < font_chars; c++) {
    auto it = f.chars.find(c);
    FontChar none;
    const FontChar &ch = it == f.chars.end() ? none : it->second;
    for (float v : {ch.width, ch.italic, ch.x1, ch.y1, ch.x2, ch.y2}) put_float(b, v);
  }
  static const std::vector<FontLig> no_ligs;
  static const std::vector<FontKern> no_kerns;
  for (int c = 1; c < font_chars; c++) {
    auto li = f.ligs.find(c);
    auto ki = f.kerns.find(c);
    const auto &ligs = li == f.ligs.end() ? no_ligs : li->second;
    const auto &kerns = ki == f.kerns.end() ? no_kerns : ki->second;
    if (ligs.empty() && kerns.empty()) continue;
    if (ligs.size() > 255 || kerns.size() > 255)
      return "font " + f.name + ": more than 255 ligatures or kerns after code " + std::to_string(c);
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(ligs.size()));
    // Followers and results are two parallel runs in the same order: the pairs 105 to 174 and 108
    // to 175 give 2, 105, 108, 174, 175.
    for (const FontLig &l : ligs) {
      if (!valid_code(l.next)) return bad_code(f, "ligature follower", l.next);
      b.push_back(static_cast<uint8_t>(l.next));
    }
    for (const FontLig &l : ligs) {
      if (!valid_code(l.result)) return bad_code(f, "ligature", l.result);
      b.push_back(static_cast<uint8_t>(l.result));
    }
    b.push_back(static_cast<uint8_t>(kerns.size()));
    for (const FontKern &k : kerns) {
      if (!valid_code(k.next)) return bad_code(f, "kern follower", k.next);
      b.push_back(static_cast<uint8_t>(k.next));
    }
    for (const FontKern &k : kerns) {
      put_float(b, k.amount);
      put_float(b, 0.0f);
    }
  }
  // The loop above looks up only codes from 1 to font_chars - 1, so lists under a key below that
  // range would be left out without a message.
  for (const auto &[c, v] : f.ligs)
    if (!valid_code(c)) return bad_code(f, "ligature start", c);
  for (const auto &[c, v] : f.kerns)
    if (!valid_code(c)) return bad_code(f, "kern start", c);
  b.push_back(0);
  if (f.math.empty() && f.variants.empty()) return "";
  b.insert(b.end(), font_math_tag, font_math_tag + 4);
  put16(b, static_cast<unsigned>(f.math.size()));
  for (float v : f.math) put_float(b, v);
  put16(b, static_cast<unsigned>(f.variants.size()));
  for (const FontVariants &v : f.variants) {
    // Testing both ends covers the run between them: first 250 with count 6 ends at 255 and
    // passes, count 7 ends at 256 and is refused.
    if (!valid_code(v.first) || v.count < 1 || !valid_code(v.first + v.count - 1))
      return bad_code(f, "variant", v.first + v.count - 1);
    put16(b, v.unicode & 0xffff);
    put16(b, v.unicode >> 16);
    b.push_back(static_cast<uint8_t>(v.first));
    b.push_back(static_cast<uint8_t>(v.count));
  }
  return "";
}

std::string fontfile_fve(const FontData &f, std::vector<uint8_t> &b) {
  // Offset 0 holds an empty program shared by every code without a glyph;
  // identical programs are stored once.
  std::vector<uint8_t> block{myfont_end};
  std::map<std::vector<uint8_t>, size_t> stored;
  unsigned offset[font_chars] = {};
  for (const auto &[c, ch] : f.chars) {
    if (!valid_code(c)) return bad_code(f, "character", c);
    if (ch.program.empty()) continue;
    // The first program lands at offset 1, after the shared end byte; if it has 20 bytes, the next
    // new one lands at 21. For a repeated program emplace keeps the earlier offset.
    auto [it, fresh] = stored.emplace(ch.program, block.size());
    if (fresh) block.insert(block.end(), ch.program.begin(), ch.program.end());
    if (it->second > max_block) break; // reported below with the full size
    offset[c] = static_cast<unsigned>(it->second);
  }
  // Every stored offset lies inside the block, so a block that fits makes the offsets fit too. The
  // caller's vector is untouched until this test passes.
  if (block.size() > max_block)
    return "font " + f.name + ": glyph data block of " + std::to_string(block.size()) +
           " bytes, over the 65535 a vector file can hold";
  b.clear();
  put16(b, static_cast<unsigned>(block.size()));
  // The block size takes the place of code 0. Offsets count from the start of the block, not of
  // the file.
  for (int c = 1; c < myfont_index_words; c++) put16(b, offset[c]);
  b.insert(b.end(), block.begin(), block.end());
  return "";
}

std::string fontfile_write(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *fp = std::fopen(path.c_str(), "wb");
  if (!fp) return "cannot write " + path + ": " + std::strerror(errno);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  // fclose stands first so that it runs even after a short write; it flushes buffered bytes, so a
  // full disk may show only here.
  ok = std::fclose(fp) == 0 && ok;
  return ok ? "" : "cannot write " + path + ": " + std::strerror(errno);
}
