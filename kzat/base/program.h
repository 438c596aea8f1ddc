// The stored program: the statement records of the loaded script, one per
// stored line, numbered from 1 (gpcode(line) and gplen(line)). The store
// keeps records as words and reads none of them: their layout is the
// compiler's (kzat/compiler/record.h). The compile pass stores them in order;
// the run pass, subroutine calls and the executor read them. Of the readers
// only the executor moves the run's line counter: a BEGIN of a raw-text block
// reads the block (exec_block) and moves the counter to where the reader
// stopped, then hands the lines to the block's runner (text, table, graph,
// key), which never sees a line counter.
//
// program_store(rec, utf8): appends rec (at least one word) as the next stored
//   line, utf8 saying whether the file it came from is UTF-8; returns its number.
// program_reserve(lines): room for the end offsets of that many records.
// program_clear(): frees every record; nothing is stored afterwards.
// program_lines(): the number of stored records.
// gpcode(line) / gplen(line): the record of a stored line and its length in
//   words; nullptr and 0 outside 1 .. program_lines(). The pointer stays valid
//   until the next program_store or program_clear.
// program_utf8(line): whether stored line `line` came from a UTF-8 file; false
//   outside 1 .. program_lines().
// program_line(line): its record, length and flag at once.
// program_view(): the store for the run loop (see ProgramView).
// program_block_check(block): "Expecting another text in pcode (5) ..." when the
//   block stopped before a statement record after at least one block line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One line of a raw-text block.
struct BlockLine {
  int line = 0;     // its stored line number: what messages about it name
  std::string text; // its text, as written in the script
};

// A raw-text block as the executor reads it (exec_block).
struct ProgramBlock {
  std::vector<BlockLine> lines; // the block lines in order, the end record not included
  int end = 0;                  // the line the reader stopped on: the end record, the
                                // last line read, or the BEGIN line when none was read
  bool stopped_at_statement = false; // it stopped before a statement record
  int32_t stray = 0;            // that record's word 0
  int32_t expected = 0;         // word 0 of a block line, which the check names

  std::vector<std::string> texts() const; // the lines' texts in order
};

// A stored line as the run loop takes it.
struct ProgramLine {
  const int32_t *rec = nullptr; // its record, nullptr past the end
  int len = 0;                  // its length in words
  bool utf8 = false;            // its texts are UTF-8
};

// The store as the run pass reads it, line after line: valid until the next
// program_store or program_clear, which the run pass never calls. Inline,
// since it is asked for every line run.
struct ProgramView {
  const int32_t *words = nullptr;  // every record, one after the other
  const uint32_t *ends = nullptr;  // record k is words[ends[k-1], ends[k])
  const uint64_t *utf8 = nullptr;  // bit k: line k came from a UTF-8 file
  int lines = 0;                   // stored records

  ProgramLine line(int k) const {
    if (k < 1 || k > lines) return {};
    size_t i = static_cast<size_t>(k);
    return {words + ends[i - 1], static_cast<int>(ends[i] - ends[i - 1]), ((utf8[i / 64] >> (i % 64)) & 1) != 0};
  }
};

void program_reserve(int lines);
int program_store(const std::vector<int32_t> &rec, bool utf8 = false);
void program_clear();
int program_lines();
const int32_t *gpcode(int line);
int gplen(int line);
bool program_utf8(int line);
ProgramLine program_line(int line);
ProgramView program_view();
void program_block_check(const ProgramBlock &block);
