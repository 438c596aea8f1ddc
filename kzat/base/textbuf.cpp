#include "kzat/base/textbuf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "kzat/base/mem.h"
#include "kzat/base/msg.h"
#include "kzat/base/utf8.h"
#include "lib/platform/console.h"
#include "lib/platform/files.h"

namespace {

// The lines are kept end to end in one text, each followed by a newline (no
// line holds one: the file was cut at them), so a script of a million short
// lines costs its characters and one byte a line, not a string object or an
// offset each. Where every 64th line starts is noted; a line is found from
// the mark before it, or from the line found last, since the compile pass
// asks for the lines in order and messages ask for one line again and again.
constexpr int lines_per_mark = 64;

struct TextBuf {
  std::string text;                 // every line and its newline, one after the other
  std::vector<uint32_t> marks;      // line lines_per_mark * j + 1 starts at text[marks[j]]
  int count = 0;                    // lines stored
  int capacity = 0;                 // slots, grown as the DOS buffer grew
  std::string name;                 // the current file name
  bool utf8 = false;                // the script is valid UTF-8 as a whole
  int found_line = 0;               // the line textbuf_line found last, 0 = none
  size_t found_at = 0;              // where it starts
};
TextBuf tb;

bool add_line(std::string_view line) {
  // The marks are 32-bit: a script of more than 4 GB is not read.
  if (tb.text.size() + line.size() + 1 > std::numeric_limits<uint32_t>::max()) return false;
  if (tb.count % lines_per_mark == 0) tb.marks.push_back(static_cast<uint32_t>(tb.text.size()));
  tb.text += line;
  tb.text += '\n';
  tb.count++;
  return true;
}

void forget_lines() {
  tb.text.clear();
  tb.marks.clear();
  tb.count = 0;
  tb.found_line = 0;
}

// Where line k (1 .. count) starts.
size_t line_start(int k) {
  int line = (k - 1) / lines_per_mark * lines_per_mark + 1;
  size_t at = tb.marks[static_cast<size_t>((k - 1) / lines_per_mark)];
  if (tb.found_line >= line && tb.found_line <= k) {
    line = tb.found_line;
    at = tb.found_at;
  }
  for (; line < k; line++) at = tb.text.find('\n', at) + 1;
  tb.found_line = k;
  tb.found_at = at;
  return at;
}

} // namespace

void textbuf_expand(int n) {
  status_line("EXPANDING MEMORY");
  tb.marks.reserve(static_cast<size_t>(n / lines_per_mark) + 1);
  tb.capacity = n;
}

bool textbuf_load(const std::string &name) {
  tb.name = name;
  FILE *f = std::fopen(name.c_str(), "r");
  int err = errno;
  bool ok = f != nullptr;
  if (f) {
    // Lines of any length are read whole: a split line would corrupt the script.
    char *buf = nullptr;
    size_t cap = 0;
    ssize_t n;
    bool too_big = false;
    // The text is at most the file and a last newline it may lack: room for it
    // once, not by doubling.
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<uint64_t>(st.st_size) <= std::numeric_limits<uint32_t>::max())
      tb.text.reserve(static_cast<size_t>(st.st_size) + 1);
    errno = 0;
    while ((n = getline(&buf, &cap, f)) >= 0) {
      std::string_view line(buf, static_cast<size_t>(n));
      if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
      // A script written on DOS or Windows ends its lines with CR LF.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      int count = tb.count + 1; // the line count after this one
      if (count == 1) skip_utf8_mark(line);
      if (count > tb.capacity - 300) textbuf_expand(2 * (count + 500));
      if (!add_line(line)) {
        too_big = true;
        break;
      }
    }
    if (!too_big && !std::feof(f) && (errno == ENOMEM || !std::ferror(f))) {
      // A line too long for memory is no end of the script: the rest of it
      // would be lost without a word.
      reserve_free();
      char text[100];
      std::snprintf(text, sizeof text, "\n Memory allocation failure (size %ld)  \n",
                    static_cast<long>(2 * cap));
      zat_abort(text);
    }
    if (std::ferror(f) || too_big) {
      // A folder opens but cannot be read: it is no script, and half a
      // script is not run either.
      err = too_big ? EFBIG : errno;
      ok = false;
      forget_lines();
    }
    std::free(buf);
    std::fclose(f);
  }
  if (!ok) {
    if (err == ENOENT) {
      char text[400];
      std::snprintf(text, sizeof text, "Input file does not exist (%s) ", name.c_str());
      status_failure(text);
      con_sleep_seconds(1);
    } else {
      msg_printf("Unable to open input file {%s} \n", name.c_str());
      std::fflush(stdout);
      std::fprintf(stderr, "Reason: %s\n", std::strerror(err));
      status_failure("Press return to continue");
      con_key_read();
    }
  }
  if (tb.count == 0) {
    add_line("size 24 18");
    add_line("");
  }
  // A script is UTF-8 or Latin-1 as a whole, so that one stray byte cannot
  // change how the rest of an old Latin-1 file is drawn.
  tb.utf8 = true;
  for (int k = 1; k <= textbuf_count() && tb.utf8; k++) tb.utf8 = utf8_valid(textbuf_line(k));
  return ok;
}

std::string textbuf_line(int k) {
  int count = textbuf_count();
  if (k >= 1 && k <= count) {
    size_t from = line_start(k);
    return tb.text.substr(from, tb.text.find('\n', from) - from);
  }
  if (k == count + 1) return "[EOB]";
  return "";
}

int textbuf_count() { return tb.count; }
int textbuf_capacity() { return tb.capacity; }
const std::string &textbuf_name() { return tb.name; }
void textbuf_set_name(const std::string &name) { tb.name = name; }

void textbuf_clear() {
  forget_lines();
  tb.capacity = 0;
  tb.utf8 = false;
}

bool textbuf_utf8() { return tb.utf8; }
