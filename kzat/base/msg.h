// Messages: every diagnostic of kzat goes through msg_printf, which prefixes
// each output line with the number of the line it is about ("12: ") and echoes
// that line's source once ("=== ...") before the first message about it. Every
// output line counts as an error for the question asked after compiling.
//
// msg_printf(fmt, ...): formats, cuts to 80 characters, prefixes, outputs.
// msg_note(fmt, ...): as msg_printf, but about the program rather than the
//   script (the growth of its own tables): it does not count as an error.
// msg_ask(question): a question, printed and counted as msg_printf prints,
//   but none of the script's faults: not repeated in the FILE:LINE: form.
// msg_gnu(file): from now on every message counted as an error is also
//   written on stderr as FILE:LINE: message, the form compilers use and
//   editors read ("" stops it).
// msg_origin(stored, file, line): stored line `stored` comes from line `line`
//   of the include file `file` ("" the script): the FILE:LINE: form names it
//   (the "N: " prefix keeps the stored line).
// msg_out(text): appends to the pending text and prints completed lines.
// msg_break(): ends an output line that a message left open (one without
//   "\n"), so that the next message starts a line of its own.
// msg_reset(): clears the error count and the last reported line, and lets
//   the status line speak again after the fatal path silenced it.
// msg_error_count(): output lines since the last msg_reset.
// status_line(text): the status line (nothing once the fatal path started).
// abort_requested(): 1 once Esc or Ctrl-C was seen; polls the keyboard (a
//   terminal every 10 ms at most).
// abort_raised(): whether it was seen, without polling.
// abort_set() / abort_clear(): raise / drop that flag (the interrupt signal,
//   the start of compiling).
#pragma once
#include <csignal>
#include <string>

#include "lib/platform/console.h"

extern int msg_line;  // the script line that messages are about
extern int zat_debug; // debugging output selector, one bit per subsystem
extern int zat_trace; // echo each source line while compiling and running

// A line variable set to `line` from here to the end of the scope (0 leaves
// it as it is).
template <int &Line> struct LineScope {
  int saved;
  explicit LineScope(int line) : saved(Line) {
    if (line > 0) Line = line;
  }
  ~LineScope() { Line = saved; }
  LineScope(const LineScope &) = delete;
  LineScope &operator=(const LineScope &) = delete;
};

// Messages from here to the end of the scope are about `line`: a text kept
// from a block line and drawn later is reported at that line, not at the
// block's END.
using MsgAt = LineScope<msg_line>;

// The line what is drawn is marked with in the preview, where that is not
// the line messages are about (0: it is msg_line): a graph is drawn at its
// END GRAPH, but a data set's curve and markers come from its Dn line.
// MarkAt(line) sets it to the end of the scope.
extern int msg_mark_line;
using MarkAt = LineScope<msg_mark_line>;
inline int msg_marked_line() { return msg_mark_line > 0 ? msg_mark_line : msg_line; }

// No messages from here to the end of the scope: for a text measured to lay
// out a key, a table or labels, which is compiled again when it is drawn and
// says its faults then, once.
struct MsgMute {
  MsgMute();
  ~MsgMute();
  MsgMute(const MsgMute &) = delete;
  MsgMute &operator=(const MsgMute &) = delete;
};

void msg_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void msg_note(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void msg_ask(const char *question);
void msg_gnu(const std::string &file);
void msg_origin(int stored, const std::string &file, int line);
void msg_out(const char *text);
void msg_break();
void msg_reset();
int msg_error_count();

void status_line(const char *text);
void status_failure(const char *text); // a status text that reports a failure
void status_stop();                    // the fatal path has started

namespace msg_detail {
extern volatile sig_atomic_t abort_flag; // set by Esc and by the interrupt signal
extern volatile sig_atomic_t abort_now;  // set by a second interrupt or a termination request
int abort_poll();                        // looks at the keyboard
} // namespace msg_detail

// abort_set_now(): the run is to stop at once, not after its line: the
// lines of a subroutine being run stop too (async-signal-safe).
// abort_urgent(): whether it was asked.
inline void abort_set_now() {
  msg_detail::abort_flag = 1;
  msg_detail::abort_now = 1;
}
inline bool abort_urgent() { return msg_detail::abort_now != 0; }

// Asked before every line compiled or run: off a terminal there is only the flag to read.
inline int abort_requested() {
  if (msg_detail::abort_flag) return 1;
  return con_key_idle() ? 0 : msg_detail::abort_poll();
}
// The flag alone, without a look at the keyboard.
inline bool abort_raised() { return msg_detail::abort_flag != 0; }
void abort_set();
void abort_clear();
