// Files on Linux for programs written for a DOS file system.
//
// exe_dir(): the folder of the running executable, links followed, with a
//   trailing "/"; empty when it cannot be found.
// resolve_input(name): the path to open for a file name written inside a
//   script. Scripts are upper-cased by the tokenizer, so a name that does not
//   exist as given is matched component by component without regard to case,
//   the way a DOS file system behaves. Returns name unchanged when nothing
//   matches, so the caller's open fails with the usual reason.
// open_input(name, mode): fopen of resolve_input(name); a folder is refused
//   with EISDIR. Output files are never opened through it.
// files_record_inputs(into): from now on every existing file resolve_input
//   hands out is appended to into (a watcher learns what a run read: INCLUDE,
//   data, grid, EPS and image files); nullptr stops it.
// read_input_line(f, line): the next line of f without its line end (LF or
//   CR LF), however long; false only when the file had nothing left.
// skip_utf8_mark(f) / skip_utf8_mark(first_line): passes over the byte-order
//   mark some editors write at the start of a UTF-8 file (EF BB BF), which is
//   no text of the file: at the start of a file that can seek (anything else
//   is left as it is), or at the start of the file's first line.
// InputLines(f).next(line): the lines of a file read in blocks, one at a time
//   (a CR before the newline dropped), so that a file of millions of values
//   is not read a byte a call; line views the reader's buffer until the next
//   call. False when the file had nothing left.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

std::string exe_dir();
std::string resolve_input(const std::string &name);
FILE *open_input(const std::string &name, const char *mode = "r");
void files_record_inputs(std::vector<std::string> *into);
bool read_input_line(FILE *f, std::string &line);
void skip_utf8_mark(FILE *f);
void skip_utf8_mark(std::string_view &first_line);

class InputLines {
public:
  explicit InputLines(FILE *f) : f_(f), buf_(1 << 16) {}
  bool next(std::string_view &line);

private:
  std::string_view cut(size_t from, size_t to) const;
  FILE *f_;               // the file
  std::vector<char> buf_; // bytes read and not yet handed out
  size_t beg_ = 0;        // first byte not handed out
  size_t end_ = 0;        // end of the bytes read
  bool eof_ = false;      // the file has no more bytes
};
