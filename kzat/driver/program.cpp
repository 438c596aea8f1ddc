/*
 * Keeps the compiled script as one record of 32-bit words per line, in a single static store
 * filled in order by program_store. Lines count from 1, and the readers go through record(), which
 * turns a line outside the store into nullptr, length 0 or past_end. program_block builds on them
 * to gather the texts that follow a block command.
 */
#include "kzat/driver/program.h"

#include "kzat/compiler/record.h"
#include "kzat/driver/msg.h"

namespace {

struct Program {
  std::vector<std::vector<int32_t>> records; // record of stored line k at k - 1
};
Program pg;

const std::vector<int32_t> *record(int line) {
  if (line < 1 || line > program_lines()) return nullptr;
  return &pg.records[static_cast<size_t>(line - 1)];
}

} // namespace

int program_store(const std::vector<int32_t> &rec) {
  // An empty record becomes one word, so a stored line has a first word to read, as program_block
  // does for stray.
  pg.records.push_back(rec.empty() ? std::vector<int32_t>{cmd_empty} : rec);
  return program_lines();
}

void program_clear() {
  pg.records.clear();
  pg.records.shrink_to_fit();
}

int program_lines() { return static_cast<int>(pg.records.size()); }

const int32_t *gpcode(int line) {
  const std::vector<int32_t> *r = record(line);
  return r ? r->data() : nullptr;
}

int gplen(int line) {
  const std::vector<int32_t> *r = record(line);
  return r ? static_cast<int>(r->size()) : 0;
}

RecordKind program_kind(int line) {
  const std::vector<int32_t> *r = record(line);
  if (!r) return RecordKind::past_end;
  // The length is tested first, so a short record counts as a statement without its second word
  // being read.
  if (r->size() < static_cast<size_t>(rec_block_text) || (*r)[0] != rec_block_line) return RecordKind::statement;
  return (*r)[1] == blk_none ? RecordKind::block_end : RecordKind::block_text;
}

ProgramBlock program_block(int line) {
  ProgramBlock b;
  b.end = line;
  for (;;) {
    int next = b.end + 1;
    RecordKind kind = program_kind(next);
    if (kind == RecordKind::past_end) break; // the script ends inside the block
    if (kind == RecordKind::statement) {
      b.stopped_at_statement = true;
      b.stray = gpcode(next)[0];
      break;
    }
    b.end = next;
    if (kind == RecordKind::block_end) break; // the counter stays on the end record
    b.lines.push_back({next, rec_text(gpcode(next), gplen(next), rec_block_text)});
  }
  return b;
}

std::vector<std::string> ProgramBlock::texts() const {
  std::vector<std::string> t;
  t.reserve(lines.size());
  for (const BlockLine &l : lines) t.push_back(l.text);
  return t;
}

void program_block_check(const ProgramBlock &block) {
  if (block.stopped_at_statement && !block.lines.empty())
    msg_printf("Expecting another text in pcode (%d) , got %ld \n", rec_block_line, static_cast<long>(block.stray));
}
