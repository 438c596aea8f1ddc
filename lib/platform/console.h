// The console: where the DOS programs had an 80 by 25 text screen and the BIOS
// keyboard, we have standard input and output. The screen (colours, the status
// line on the bottom row) is drawn only when standard output is a terminal;
// keys are polled without blocking only when standard input is a terminal.
//
// con_is_tty() / con_in_tty(): whether standard output / input is a terminal.
// con_raw_begin() / con_raw_end(): put the input terminal in single-key mode for
//   the passes and restore it; the restore also runs at exit and on signals.
// con_key_waiting(): a key is waiting (never blocks; 0 off a terminal).
// con_key_peek() / con_key_read(): look at / take one key. Off a terminal one
//   character of standard input; end of input gives CON_EOF.
// con_key_escape(): the waiting key is Esc (never blocks).
// con_key_idle(): no key can be waiting: input is no terminal and no key was
//   peeked. Inline, since the abort poll asks before every line it runs.
// con_read_line(line): one line of standard input without its newline; false at
//   end of input.
// con_status(text, failure): shows text on the status line of a terminal; off a
//   terminal nothing, except that a failure text goes to standard error.
// con_clear_window(): puts the terminal back to a plain state at the end.
#pragma once
#include <string>

constexpr int CON_EOF = -1;

struct ConKeys {
  int tty_in = -1; // cached isatty(0), -1 until asked; asked again when the mode changes
  int pushed = -2; // a key that was peeked and not yet taken (-2: none)
};
extern ConKeys con_keys;

inline bool con_key_idle() { return con_keys.tty_in == 0 && con_keys.pushed == -2; }

bool con_is_tty();
bool con_in_tty();
void con_raw_begin();
void con_raw_end();
bool con_key_waiting();
int con_key_peek();
bool con_key_escape();
int con_key_read();
bool con_read_line(std::string &line);
void con_status(const char *text, bool failure);
void con_text_colours();
void con_reset_screen();
void con_sleep_seconds(int n);
