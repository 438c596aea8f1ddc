#include "kzat/driver/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kzat/compiler/compile.h"
#include "kzat/driver/mem.h"
#include "kzat/driver/msg.h"
#include "kzat/driver/startup.h"
#include "kzat/driver/textbuf.h"
#include "kzat/exec/exec.h"
#include "kzat/graphics/graphics.h"
#include "lib/expr/sub.h"
#include "lib/expr/token.h"
#include "lib/platform/console.h"
#include "lib/platform/files.h"

int32_t **gpcode = nullptr;
int32_t *gplen = nullptr;

namespace {

constexpr int include_max = 9; // deeper include nesting is refused with a message

struct Driver {
  int stored = 0;             // records in gpcode/gplen
  int read_index = 1;         // next text-buffer line to hand out
  std::vector<FILE *> includes; // open include files, innermost last
  int bigfile_depth = 0;      // big files being run, one inside another
};
Driver dv;

const char blank[] = " "; // what unused token slots point at

// Tokenizer buffers sized for the line at hand, so no line is too long.
struct Tokens {
  std::vector<char *> tok;  // word pointers, from 1, for the compiler
  std::vector<char> text;   // the words' texts, which tok points into
  int ntok = 0;             // words of the line cut last
  void cut(std::string &line) {
    size_t need = line.size() + 2;
    size_t ntok_need = std::max<size_t>(501, need + 1), text_need = std::max<size_t>(500, 2 * need);
    if (tok.size() < ntok_need || text.size() < text_need) {
      // Slots beyond a line's last token keep the words of earlier lines; once
      // the text moves they would point at freed memory, so they go back to " ".
      tok.assign(std::max(tok.size(), ntok_need), const_cast<char *>(blank));
      text.resize(std::max(text.size(), text_need));
    }
    std::vector<char> lin(line.begin(), line.end());
    lin.push_back('\0');
    token(lin.data(), tok.data(), &ntok, text.data());
  }
};

// Opens a file named in a script; when that fails, says so with the system's reason.
FILE *open_reported(const char *name, const char *message) {
  FILE *f = open_input(name);
  if (!f) {
    int err = errno;
    msg_printf(message, name);
    std::fflush(stdout);
    std::fprintf(stderr, "Reason: %s\n", std::strerror(err));
  }
  return f;
}

} // namespace

int stored_lines() { return dv.stored; }

bool next_line(std::string &line, int &lineno) {
  while (!dv.includes.empty()) {
    FILE *f = dv.includes.back();
    if (read_input_line(f, line)) return true;
    std::fclose(f);
    dv.includes.pop_back();
  }
  if (dv.read_index > textbuf_count()) return false;
  lineno = dv.read_index;
  line = textbuf_line(dv.read_index++);
  return true;
}

void grow_lines(int n, int &capacity) {
  auto **code = static_cast<int32_t **>(mem_allocz(static_cast<size_t>(n) + 10, sizeof(int32_t *)));
  auto *len = static_cast<int32_t *>(mem_allocz(static_cast<size_t>(n) + 10, sizeof(int32_t)));
  if (gpcode) {
    // Entries beyond the stored count are zero in both, so copying the used part is enough.
    size_t used = static_cast<size_t>(dv.stored) + 1;
    std::memcpy(code, gpcode, used * sizeof(int32_t *));
    std::memcpy(len, gplen, used * sizeof(int32_t));
    mem_free(gpcode, "gpcode2");
    mem_free(gplen, "gplen");
  }
  gpcode = code;
  gplen = len;
  capacity = n + 1;
}

void include_open(const char *name) {
  if (static_cast<int>(dv.includes.size()) >= include_max) {
    msg_printf("Include files nested too deeply {%s} \n", name);
    return;
  }
  if (FILE *f = open_reported(name, "Unable to open input file {%s} \n")) dv.includes.push_back(f);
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
  Tokens t;
  std::vector<int32_t> rec;
  std::string line;
  while (read_input_line(f, line)) {
    std::string source = line;
    if (zat_trace) msg_printf("Source | %s \n", line.c_str());
    t.cut(line);
    rec.clear();
    compile_line(dv.stored + 1, source.c_str(), t.tok.data(), t.ntok, rec);
    int scratch = dv.stored + 1, pos = 0; // the big file's lines are not stored
    do_pcode(scratch, rec.data(), static_cast<int>(rec.size()), pos);
  }
  dv.bigfile_depth--;
  std::fclose(f);
}

void compile_run() {
  // A run ended by the fatal path inside an include or big file leaves them
  // behind: a new run starts with none.
  for (FILE *f : dv.includes) std::fclose(f);
  dv.includes.clear();
  dv.bigfile_depth = 0;
  dv.stored = 0;
  int capacity = 0;
  grow_lines(textbuf_count(), capacity);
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

  Tokens t;
  std::vector<int32_t> rec;
  std::string line, more;
  int lineno = 0;
  bool aborted = false;
  while (next_line(line, lineno)) {
    if (!line.empty() && line.back() == '&') {
      line.pop_back();
      // An "&" on the last line has nothing to join: the line stands alone.
      if (next_line(more, lineno)) line += more;
    }
    msg_line = lineno;
    if (zat_trace) msg_printf("Source | %s \n", line.c_str());
    // The compiler takes TEXT and block lines from the source text, so it gets
    // the joined line: the continuation must not be lost.
    std::string source = line;
    t.cut(line);
    rec.clear();
    compile_line(dv.stored + 1, source.c_str(), t.tok.data(), t.ntok, rec);
    if (rec.empty()) rec.push_back(0);
    if (dv.stored >= capacity) grow_lines(2 * (dv.stored + 1), capacity);
    int k = ++dv.stored;
    gpcode[k] = static_cast<int32_t *>(mem_allocz(rec.size() * sizeof(int32_t)));
    std::memcpy(gpcode[k], rec.data(), rec.size() * sizeof(int32_t));
    gplen[k] = static_cast<int32_t>(rec.size());
    if (abort_requested()) {
      aborted = true;
      break;
    }
  }

  if (!aborted) {
    compile_eof_check();
    status_line("KZAT V3.2d,  Running...");
    if (msg_error_count() > 0) {
      msg_printf("Abort (Y/N)  [Y] \n");
      int key = con_key_read();
      if (key == CON_EOF || (key != 'n' && key != 'N')) {
        // Nothing is run; the picture is not closed.
        con_raw_end();
        set_exit_status(2);
        return;
      }
    }
    for (int i = 1; i <= dv.stored; i++) {
      if (abort_requested()) {
        aborted = true;
        break;
      }
      msg_line = i;
      if (zat_trace) std::printf("Trace |%s\n", textbuf_line(i).c_str());
      if (zat_debug) msg_printf("Call do_pcode[%d] \n", i);
      int pos = 0;
      do_pcode(i, gpcode[i], gplen[i], pos);
    }
  }
  if (aborted) set_exit_status(2);
  g_close();
  for (int k = 1; k <= dv.stored; k++) {
    msg_line = k;
    mem_free(gpcode[k], "gpcode");
    gpcode[k] = nullptr;
  }
  con_raw_end();
}
