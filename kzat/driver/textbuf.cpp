#include "kzat/driver/textbuf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kzat/driver/mem.h"
#include "kzat/driver/msg.h"
#include "kzat/text/charset.h"
#include "lib/platform/console.h"

namespace {

struct TextBuf {
  std::vector<std::string> lines{""}; // line k at index k; index 0 unused
  int capacity = 0;                   // slots, grown as the DOS buffer grew
  std::string name;                   // the current file name
  bool utf8 = false;                  // the script is valid UTF-8 as a whole
};
TextBuf tb;

} // namespace

void textbuf_expand(int n) {
  status_line("EXPANDING MEMORY");
  tb.lines.reserve(static_cast<size_t>(n) + 1);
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
    errno = 0;
    while ((n = getline(&buf, &cap, f)) >= 0) {
      std::string line(buf, static_cast<size_t>(n));
      if (!line.empty() && line.back() == '\n') line.pop_back();
      // A script written on DOS or Windows ends its lines with CR LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      int count = static_cast<int>(tb.lines.size()); // the line count after this one
      if (count > tb.capacity - 300) textbuf_expand(2 * (count + 500));
      tb.lines.push_back(std::move(line));
    }
    if (!std::feof(f) && (errno == ENOMEM || !std::ferror(f))) {
      // A line too long for memory is no end of the script: the rest of it
      // would be lost without a word.
      reserve_free();
      char text[100];
      std::snprintf(text, sizeof text, "\n Memory allocation failure (size %ld)  \n",
                    static_cast<long>(2 * cap));
      zat_abort(text);
    }
    if (std::ferror(f)) {
      // A folder opens but cannot be read: it is no script, and half a
      // script is not run either.
      err = errno;
      ok = false;
      tb.lines.assign(1, "");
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
  if (tb.lines.size() == 1) {
    tb.lines.push_back("size 24 18");
    tb.lines.push_back("");
  }
  // A script is UTF-8 or Latin-1 as a whole, so that one stray byte cannot
  // change how the rest of an old Latin-1 file is drawn.
  tb.utf8 = std::all_of(tb.lines.begin(), tb.lines.end(), charset_valid_utf8);
  return ok;
}

std::string textbuf_line(int k) {
  int count = textbuf_count();
  if (k >= 1 && k <= count) return tb.lines[static_cast<size_t>(k)];
  if (k == count + 1) return "[EOB]";
  return "";
}

int textbuf_count() { return static_cast<int>(tb.lines.size()) - 1; }
int textbuf_capacity() { return tb.capacity; }
const std::string &textbuf_name() { return tb.name; }
void textbuf_set_name(const std::string &name) { tb.name = name; }

void textbuf_clear() {
  tb.lines.assign(1, "");
  tb.capacity = 0;
  tb.utf8 = false;
}

bool textbuf_utf8() { return tb.utf8; }
