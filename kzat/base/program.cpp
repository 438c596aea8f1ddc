#include "kzat/base/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kzat/base/mem.h"
#include "kzat/base/msg.h"

namespace {

// The records lie end to end in one array of words: a script of a million
// lines costs its words and one end offset a line, not a vector each. The
// array grows with realloc, which moves a large block's pages instead of
// copying them, so the peak is not the old array and the new one together.
struct Program {
  int32_t *words = nullptr;   // every record, one after the other
  size_t nwords = 0;          // words in use
  size_t capacity = 0;        // words allocated
  std::vector<uint32_t> ends; // record of stored line k is words[ends[k-1], ends[k]); ends[0] = 0
  std::vector<uint64_t> utf8; // bit k: stored line k came from a UTF-8 file; bit 0 unused
};
Program pg;

// The bits by hand rather than a vector<bool>: the run loop asks for every
// line it runs, and a shift and a mask are all the answer needs.
bool utf8_bit(size_t k) { return (pg.utf8[k / 64] >> (k % 64)) & 1; }

constexpr size_t words_reserved = 16; // words a line program_reserve makes room for

bool stored(int line) { return line >= 1 && line <= program_lines(); }

void make_room(size_t more) {
  size_t need = pg.nwords + more;
  // The end offsets are 32-bit: more words than they can name is no memory to have.
  if (need > std::numeric_limits<uint32_t>::max()) zat_abort("\n Memory allocation failure (size 0)  \n");
  if (need <= pg.capacity) return;
  size_t cap = std::max({need, 2 * pg.capacity, size_t{1024}});
  void *p = std::realloc(pg.words, cap * sizeof(int32_t));
  if (!p) {
    static char text[80];
    std::snprintf(text, sizeof text, "\n Memory allocation failure (size %ld)  \n", static_cast<long>(cap * sizeof(int32_t)));
    zat_abort(text);
  }
  pg.words = static_cast<int32_t *>(p);
  pg.capacity = cap;
}

} // namespace

void program_reserve(int lines) {
  size_t n = static_cast<size_t>(std::max(lines, 0));
  pg.ends.reserve(n + 1);
  pg.utf8.reserve(n / 64 + 1);
  // Room for the words up front, more than a line's record usually takes: a
  // large script's array is then mapped from the start and grows in place,
  // where copies of it grown from small would leave freed blocks behind in
  // the heap. Room never written costs no memory.
  make_room(n * words_reserved);
}

int program_store(const std::vector<int32_t> &rec, bool utf8) {
  if (pg.ends.empty()) {
    pg.ends.push_back(0);
    pg.utf8.push_back(0); // the word of lines 1 to 63
  }
  make_room(std::max<size_t>(rec.size(), 1));
  if (rec.empty()) pg.words[pg.nwords++] = 0; // every stored line has a word 0 to read
  else {
    std::memcpy(pg.words + pg.nwords, rec.data(), rec.size() * sizeof(int32_t));
    pg.nwords += rec.size();
  }
  size_t k = pg.ends.size(); // the new line's number
  pg.ends.push_back(static_cast<uint32_t>(pg.nwords));
  if (k % 64 == 0) pg.utf8.push_back(0);
  if (utf8) pg.utf8[k / 64] |= uint64_t{1} << (k % 64);
  return program_lines();
}

void program_clear() {
  std::free(pg.words);
  pg = Program{};
}

int program_lines() { return pg.ends.empty() ? 0 : static_cast<int>(pg.ends.size()) - 1; }

const int32_t *gpcode(int line) {
  return stored(line) ? pg.words + pg.ends[static_cast<size_t>(line) - 1] : nullptr;
}

int gplen(int line) {
  if (!stored(line)) return 0;
  return static_cast<int>(pg.ends[static_cast<size_t>(line)] - pg.ends[static_cast<size_t>(line) - 1]);
}

bool program_utf8(int line) { return stored(line) && utf8_bit(static_cast<size_t>(line)); }

ProgramLine program_line(int line) {
  size_t k = static_cast<size_t>(line);
  if (line < 1 || k >= pg.ends.size()) return {}; // what stored() says, asked once
  return {pg.words + pg.ends[k - 1], static_cast<int>(pg.ends[k] - pg.ends[k - 1]), utf8_bit(k)};
}

ProgramView program_view() {
  if (pg.ends.empty()) return {};
  return {pg.words, pg.ends.data(), pg.utf8.data(), program_lines()};
}

std::vector<std::string> ProgramBlock::texts() const {
  std::vector<std::string> t;
  t.reserve(lines.size());
  for (const BlockLine &l : lines) t.push_back(l.text);
  return t;
}

void program_block_check(const ProgramBlock &block) {
  if (block.stopped_at_statement && !block.lines.empty())
    msg_printf("Expecting another text in pcode (%d) , got %ld \n", static_cast<int>(block.expected),
               static_cast<long>(block.stray));
}
