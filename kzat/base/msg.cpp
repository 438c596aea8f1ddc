#include "kzat/base/msg.h"

#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "kzat/base/textbuf.h"
#include "lib/platform/console.h"
#include "lib/platform/format.h"

int msg_line = 0;
int msg_mark_line = 0;
int zat_debug = 0;
int zat_trace = 0;

namespace {

struct MsgState {
  int last_reported = 0;     // the line whose source was last echoed
  bool prefix_printed = false; // the "N: " of the current output line is out
  int errors = 0;            // output lines produced since compiling started
  std::string pending;       // text that has not reached a newline yet
  bool status_off = false;   // the fatal path has started
  std::string gnu_file;      // also write messages as FILE:LINE: text on stderr ("" not)
  bool gnu_line = false;     // the current output line goes there too
  int gnu_at = 0;            // the line it is about
  std::string gnu_text;      // its text so far
  int mute = 0;              // MsgMute scopes open: messages are dropped
  std::vector<std::string> origin_files{""}; // files lines come from; 0 the script
  std::vector<std::pair<int, int>> origins;  // by stored line from 1: file index, line there
};
MsgState ms;

constexpr size_t msg_max = 80;      // a message is cut to this many characters
constexpr size_t pending_max = 170; // pending text beyond this is dropped

} // namespace

namespace {

// The current output line, once complete, in the form compilers use, for
// editors and build tools to read.
void gnu_out(const std::string &text) {
  ms.gnu_text += text;
  size_t nl;
  while ((nl = ms.gnu_text.find('\n')) != std::string::npos) {
    std::fflush(stdout); // in the order the two streams were written, when they meet
    const std::string *file = &ms.gnu_file;
    int at = ms.gnu_at;
    if (at >= 1 && static_cast<size_t>(at) <= ms.origins.size()) {
      auto [f, line] = ms.origins[static_cast<size_t>(at) - 1];
      if (f > 0) file = &ms.origin_files[static_cast<size_t>(f)];
      at = line;
    }
    std::fprintf(stderr, "%s:%d: %s\n", file->c_str(), at, ms.gnu_text.substr(0, nl).c_str());
    ms.gnu_text.erase(0, nl + 1);
  }
}

void emit(std::string text, bool counted, bool gnu = true) {
  if (ms.mute > 0) return;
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
    // Notes are about the program, the question is none of the script's faults.
    ms.gnu_line = counted && gnu && !ms.gnu_file.empty();
    ms.gnu_at = msg_line;
    ms.gnu_text.clear();
  }
  out += text;
  msg_out(out.c_str());
  if (ms.gnu_line) gnu_out(text);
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

MsgMute::MsgMute() { ms.mute++; }
MsgMute::~MsgMute() { ms.mute--; }

void msg_ask(const char *question) { emit(question, true, false); }

void msg_gnu(const std::string &file) { ms.gnu_file = file; }

void msg_origin(int stored, const std::string &file, int line) {
  if (ms.gnu_file.empty() || stored < 1) return; // only that form needs to know
  int f = 0;
  if (!file.empty()) {
    if (ms.origin_files.back() != file) ms.origin_files.push_back(file);
    f = static_cast<int>(ms.origin_files.size()) - 1;
  }
  ms.origins.resize(std::max(ms.origins.size(), static_cast<size_t>(stored)));
  ms.origins[static_cast<size_t>(stored) - 1] = {f, line};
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
  ms.origins.clear();
  ms.origin_files.resize(1);
  ms.errors = 0;
  ms.last_reported = 0;
  ms.status_off = false; // a new run after one that ended on the fatal path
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
volatile sig_atomic_t abort_now = 0;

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
void abort_clear() {
  abort_flag = 0;
  msg_detail::abort_now = 0;
}
