#include "kzat/base/msg.h"

#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "kzat/base/textbuf.h"
#include "lib/platform/console.h"
#include "lib/platform/format.h"

int msg_line = 0;
int zat_debug = 0;
int zat_trace = 0;

namespace {

struct MsgState {
  int last_reported = 0;     // the line whose source was last echoed
  bool prefix_printed = false; // the "N: " of the current output line is out
  int errors = 0;            // output lines produced since compiling started
  std::string pending;       // text that has not reached a newline yet
  bool status_off = false;   // the fatal path has started
};
MsgState ms;

constexpr size_t msg_max = 80;      // a message is cut to this many characters
constexpr size_t pending_max = 170; // pending text beyond this is dropped

} // namespace

namespace {

void emit(std::string text, bool counted) {
  if (text.size() > msg_max) {
    // A cut message keeps its line end, so the next message is not glued to it.
    bool ended = text.back() == '\n';
    text.resize(msg_max);
    if (ended) text.back() = '\n';
  }

  std::string out;
  if (!ms.prefix_printed) {
    if (counted) ms.errors++;
    if (msg_line != ms.last_reported && zat_trace == 0) {
      // The whole source line is echoed, however long: the user must see it.
      std::string echo = "=== " + textbuf_line(msg_line) + "\n";
      msg_out(echo.c_str());
    }
    ms.last_reported = msg_line;
    out = std::to_string(msg_line) + ": ";
    ms.prefix_printed = true;
  }
  out += text;
  msg_out(out.c_str());
}

} // namespace

void msg_printf(const char *fmt, ...) {
  // Formatted whole first, so that the cut still sees the line end of a
  // message however long its arguments are.
  va_list ap;
  va_start(ap, fmt);
  std::string text = format_v(fmt, ap);
  va_end(ap);
  emit(std::move(text), true);
}

void msg_note(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = format_v(fmt, ap);
  va_end(ap);
  emit(std::move(text), false);
}

void msg_out(const char *text) {
  std::string t(text);
  if (ms.pending.size() + t.size() > pending_max) ms.pending.clear();
  ms.pending += t;
  size_t nl;
  while ((nl = ms.pending.find('\n')) != std::string::npos) {
    ms.prefix_printed = false;
    std::fwrite(ms.pending.data(), 1, nl, stdout);
    std::fputc('\n', stdout);
    ms.pending.erase(0, nl + 1);
  }
}

void msg_break() {
  if (ms.prefix_printed) msg_out("\n");
}

void msg_reset() {
  ms.errors = 0;
  ms.last_reported = 0;
}

int msg_error_count() { return ms.errors; }

void status_line(const char *text) {
  if (ms.status_off) return;
  con_status(text, false);
}

void status_failure(const char *text) {
  if (ms.status_off) return;
  con_status(text, true);
}

void status_stop() { ms.status_off = true; }

namespace msg_detail {
volatile sig_atomic_t abort_flag = 0;

constexpr long long keys_every_ms = 10; // how often a terminal is looked at for Esc
long long ms_keys_seen = -keys_every_ms; // when it last was

int abort_poll() {
  // A terminal is looked at every few milliseconds rather than before every
  // line: the look is three system calls, a hundred times what a line of a
  // drawing loop costs. A key already read ahead is taken at once.
  if (con_keys.pushed == -2) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    long long ms = now.tv_sec * 1000LL + now.tv_nsec / 1000000;
    if (ms - ms_keys_seen < keys_every_ms) return 0;
    ms_keys_seen = ms;
  }
  if (con_key_escape()) {
    con_key_read();
    abort_flag = 1;
    return 1;
  }
  return 0;
}

} // namespace msg_detail

using msg_detail::abort_flag;

void abort_set() { abort_flag = 1; }
void abort_clear() { abort_flag = 0; }
