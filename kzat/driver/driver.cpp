#include "kzat/driver/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kzat/compiler/compile.h"
#include "kzat/base/msg.h"
#include "kzat/base/config.h"
#include "kzat/base/program.h"
#include "kzat/base/textbuf.h"
#include "kzat/exec/exec.h"
#include "kzat/graphics/graphics.h"
#include "kzat/base/utf8.h"
#include "kzat/text/charset.h"
#include "lib/expr/sub.h"
#include "lib/expr/token.h"
#include "lib/platform/console.h"
#include "lib/platform/files.h"

namespace {

constexpr int include_max = 9; // deeper include nesting is refused with a message

struct Driver {
  int read_index = 1;         // next text-buffer line to hand out
  std::vector<FILE *> includes; // open include files, innermost last
  std::vector<bool> include_utf8; // whether each of them is UTF-8
  std::vector<std::string> include_names; // their names, as INCLUDE gave them
  std::vector<int> include_read; // lines read from each so far
  std::string line_file;        // the include file the last line came from, "" the script
  int line_at = 0;              // its line number there
  bool line_utf8 = false;       // the line next_line handed out last comes from a UTF-8 file
  int bigfile_depth = 0;      // big files being run, one inside another
  bool asking = true;         // the question after compiling is asked
};
Driver dv;

// Opens a file named in a script; when that fails, says so with the system's reason.
FILE *open_reported(const char *name, const char *message) {
  FILE *f = open_input(name);
  if (!f) {
    int err = errno;
    msg_printf(message, name);
    std::fflush(stdout);
    std::fprintf(stderr, "Reason: %s\n", std::strerror(err));
    return nullptr;
  }
  skip_utf8_mark(f);
  return f;
}

// Whether the rest of file f is valid UTF-8; f is left where it was. It is
// read in blocks, so that a big file of any size is never held whole: only
// the bytes of a character a block cuts are carried to the next. A pipe or
// terminal cannot be read twice: it is taken to be in the encoding of the
// script that reads it (as_caller), rather than read up to find out.
bool file_utf8(FILE *f, bool as_caller) {
  long at = std::ftell(f);
  if (at < 0) return as_caller;
  std::string part;
  char buf[65536];
  size_t n;
  bool utf8 = true;
  while (utf8 && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    part.append(buf, n);
    size_t i = utf8_prefix(part);
    if (part.size() - i >= 4) utf8 = false; // not a character cut short
    part.erase(0, i);
  }
  if (utf8 && !part.empty()) utf8 = false; // the file ends inside a character
  std::fseek(f, at, SEEK_SET);
  std::clearerr(f);
  return utf8;
}

// The first line of an include or big file, without the byte-order mark
// that a pipe could not have passed over at the open.
void drop_mark(std::string &line) {
  std::string_view v(line);
  skip_utf8_mark(v);
  if (v.size() != line.size()) line.erase(0, line.size() - v.size());
}

} // namespace

bool next_line(std::string &line, int &lineno) {
  while (!dv.includes.empty()) {
    FILE *f = dv.includes.back();
    if (read_input_line(f, line)) {
      if (dv.include_read.back() == 0) drop_mark(line);
      dv.line_utf8 = dv.include_utf8.back();
      dv.line_file = dv.include_names.back();
      dv.line_at = ++dv.include_read.back();
      return true;
    }
    std::fclose(f);
    dv.includes.pop_back();
    dv.include_utf8.pop_back();
    dv.include_names.pop_back();
    dv.include_read.pop_back();
  }
  if (dv.read_index > textbuf_count()) return false;
  dv.line_utf8 = textbuf_utf8();
  dv.line_file.clear();
  dv.line_at = dv.read_index;
  lineno = dv.read_index;
  line = textbuf_line(dv.read_index++);
  return true;
}

void include_open(const char *name) {
  if (static_cast<int>(dv.includes.size()) >= include_max) {
    msg_printf("Include files nested too deeply {%s} \n", name);
    return;
  }
  if (FILE *f = open_reported(name, "Unable to open input file {%s} \n")) {
    dv.includes.push_back(f);
    dv.include_utf8.push_back(file_utf8(f, dv.line_utf8));
    dv.include_names.push_back(resolve_input(name)); // the name on disk, for editors
    dv.include_read.push_back(0);
  }
}

void run_bigfile(const char *name) {
  // A big file may run big files; like include files they nest 9 deep, so
  // one that runs itself stops there.
  if (dv.bigfile_depth >= include_max) {
    msg_printf("Big files nested too deeply {%s} \n", name);
    return;
  }
  FILE *f = open_reported(name, "Unable to open bigfile {%s} \n");
  if (!f) return;
  dv.bigfile_depth++;
  bool checks = compile_set_checks(false); // its lines run one by one: nothing pairs
  std::vector<int32_t> rec;
  std::string line;
  bool outer_utf8 = charset_utf8_texts();
  charset_set_utf8(file_utf8(f, outer_utf8));
  // Its lines are lines of the run: Esc or a first Ctrl-C stops after the
  // one being run, as in the script (the run then ends with its BIGFILE line).
  for (bool first = true; !abort_requested() && read_input_line(f, line); first = false) {
    if (first) drop_mark(line);
    if (zat_trace) msg_printf("Source | %s \n", line.c_str());
    rec.clear();
    compile_line(program_lines() + 1, line.c_str(), token_words(line), rec);
    int scratch = program_lines() + 1, pos = 0; // the big file's lines are not stored
    do_pcode(scratch, rec.data(), static_cast<int>(rec.size()), pos);
  }
  compile_set_checks(checks);
  dv.bigfile_depth--;
  charset_set_utf8(outer_utf8);
  std::fclose(f);
}

namespace {

// The compile pass over the loaded script, up to its end or the abort key:
// the program holds a record a line. Returns false when the key stopped it.
bool compile_pass() {
  // A run ended by the fatal path inside an include or big file leaves them
  // behind: a new run starts with none.
  for (FILE *f : dv.includes) std::fclose(f);
  dv.includes.clear();
  dv.include_utf8.clear();
  dv.include_names.clear();
  dv.include_read.clear();
  dv.bigfile_depth = 0;
  program_clear();
  program_reserve(textbuf_count()); // a line a record, unless include files add more
  token_space();
  abort_clear();
  msg_reset();
  status_line("KZAT V3.2d,  Compiling...");
  markers_reset();
  sub_clear();
  exec_reset();
  dv.read_index = 1;
  exec_page_reset();
  con_raw_begin();

  std::vector<int32_t> rec;
  std::string line, more;
  int lineno = 0;
  while (next_line(line, lineno)) {
    // A joined line is where it starts.
    msg_origin(program_lines() + 1, dv.line_file, dv.line_at);
    if (!line.empty() && line.back() == '&') {
      line.pop_back();
      // An "&" on the last line has nothing to join: the line stands alone.
      if (next_line(more, lineno)) line += more;
    }
    msg_line = lineno;
    if (zat_trace) msg_printf("Source | %s \n", line.c_str());
    // The compiler takes TEXT and block lines from the source text, so it gets
    // the joined line: the continuation must not be lost.
    rec.clear();
    charset_set_utf8(dv.line_utf8);
    compile_line(program_lines() + 1, line.c_str(), token_words(line), rec);
    program_store(rec, dv.line_utf8);
    if (abort_requested()) return false;
  }
  return true;
}

} // namespace

void compile_run() {
  bool aborted = !compile_pass();
  if (!aborted) {
    compile_eof_check();
    status_line("KZAT V3.2d,  Running...");
    if (msg_error_count() > 0) {
      int key = CON_EOF; // unasked, as with no answer: not run
      if (dv.asking) {
        msg_ask("Abort (Y/N)  [Y] \n");
        key = con_key_read();
      }
      if (key == CON_EOF || (key != 'n' && key != 'N')) {
        // Nothing is run; the picture is not closed.
        con_raw_end();
        set_exit_status(2);
        return;
      }
    }
    ProgramView program = program_view(); // the run pass stores nothing
    for (int i = 1; i <= program.lines; i++) {
      if (abort_requested()) {
        aborted = true;
        break;
      }
      msg_line = i;
      if (zat_trace) std::printf("Trace |%s\n", textbuf_line(i).c_str());
      if (zat_debug) msg_printf("Call do_pcode[%d] \n", i);
      int pos = 0;
      ProgramLine pl = program.line(i);
      charset_set_utf8(pl.utf8);
      do_pcode(i, pl.rec, pl.len, pos);
    }
  }
  if (aborted) set_exit_status(2);
  exec_finish(aborted);
  g_close();
  // An abort asked for while the picture was being written out finds the
  // picture whole, but the run was stopped all the same.
  if (abort_raised()) set_exit_status(2);
  // Any message fails the run, though its picture is finished: make and CI
  // must stop on a faulty figure. As for the question after compiling, every
  // line msg_printf gave counts, the trace's and the debugging output's too.
  if (msg_error_count() > 0) set_exit_status(1);
  program_clear();
  con_raw_end();
}

void driver_set_asking(bool ask) { dv.asking = ask; }

void compile_check() {
  bool aborted = !compile_pass();
  if (!aborted) compile_eof_check();
  // Nothing runs, so no picture is opened or written.
  if (aborted) set_exit_status(2);
  if (msg_error_count() > 0) set_exit_status(1);
  program_clear();
  con_raw_end();
}
