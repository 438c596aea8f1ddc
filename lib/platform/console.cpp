#include "lib/platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

ConKeys con_keys;

namespace {

struct Console {
  int tty_out = -1;           // cached isatty(1), -1 until asked
  bool raw = false;           // the input terminal is in single-key mode
  bool restore_registered = false; // atexit hook installed
  struct termios saved {};    // terminal settings to restore
};
Console con;

void restore_at_exit() { con_raw_end(); }

// A signal that ends the program without passing through exit would leave
// the terminal without echo: put it back, then end as the signal would.
void restore_on_signal(int sig) {
  tcsetattr(STDIN_FILENO, TCSANOW, &con.saved);
  raise(sig);
}

void restore_on_signals() {
  for (int sig : {SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue; // ignored or taken
    struct sigaction sa {};
    sa.sa_handler = restore_on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER; // the raise below meets the default action
    sigaction(sig, &sa, nullptr);
  }
}

// A job in the background of a shell is stopped when it sets or reads its
// terminal; such a job leaves the terminal alone. A terminal that is not the
// controlling one has no foreground to ask about.
bool in_foreground() {
  pid_t fg = tcgetpgrp(STDIN_FILENO);
  return fg < 0 || fg == getpgrp();
}

// Whether a byte arrives on a terminal within ms milliseconds.
bool byte_within(int ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(STDIN_FILENO, &set);
  struct timeval tv {0, ms * 1000};
  return select(STDIN_FILENO + 1, &set, nullptr, nullptr, &tv) > 0;
}

int rows() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  return 25;
}

int read_byte() {
  unsigned char c;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0) return CON_EOF;
    if (errno != EINTR) return CON_EOF;
  }
}

} // namespace

bool con_is_tty() {
  if (con.tty_out < 0) con.tty_out = isatty(STDOUT_FILENO) ? 1 : 0;
  return con.tty_out == 1;
}

// Asked once, not per line: the abort poll runs before every compiled and
// executed line. Changing the terminal mode asks again.
bool con_in_tty() {
  if (con_keys.tty_in < 0) con_keys.tty_in = isatty(STDIN_FILENO) ? 1 : 0;
  return con_keys.tty_in == 1;
}

void con_raw_begin() {
  con_keys.tty_in = -1;
  if (con.raw || !con_in_tty() || !in_foreground()) return;
  if (tcgetattr(STDIN_FILENO, &con.saved) != 0) return;
  struct termios t = con.saved;
  t.c_lflag &= ~(ICANON | ECHO); // Ctrl-C still raises the interrupt signal
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) return;
  con.raw = true;
  if (!con.restore_registered) {
    std::atexit(restore_at_exit);
    restore_on_signals();
    con.restore_registered = true;
  }
}

void con_raw_end() {
  con_keys.tty_in = -1;
  if (!con.raw) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &con.saved);
  con.raw = false;
}

bool con_key_waiting() {
  if (con_keys.pushed != -2) return true;
  if (!con_in_tty()) return false; // a pipe or file is never polled: its text is answers
  return in_foreground() && byte_within(0);
}

int con_key_peek() {
  if (con_keys.pushed == -2) con_keys.pushed = read_byte();
  return con_keys.pushed;
}

// A terminal sends a cursor or function key as Esc and more bytes at once;
// only an Esc with nothing behind it is the Esc key. The rest of such a key
// stays waiting, so its Esc keeps answering no until the key is read.
bool con_key_escape() {
  if (!con_key_waiting() || con_key_peek() != 27) return false;
  return !con_in_tty() || !byte_within(20);
}

int con_key_read() {
  if (con_keys.pushed != -2) {
    int k = con_keys.pushed;
    con_keys.pushed = -2;
    return k;
  }
  std::fflush(stdout);
  if (!con_in_tty()) return read_byte();
  // One key from a terminal: single-key mode for the moment of the read.
  bool was_raw = con.raw;
  con_raw_begin();
  int k = read_byte();
  if (!was_raw) con_raw_end();
  return k;
}

bool con_read_line(std::string &line) {
  std::fflush(stdout);
  line.clear();
  if (con_keys.pushed != -2) {
    if (con_keys.pushed == CON_EOF) return false;
    if (con_keys.pushed != '\n') line.push_back(static_cast<char>(con_keys.pushed));
    bool ended = con_keys.pushed == '\n';
    con_keys.pushed = -2;
    if (ended) return true;
  }
  for (;;) {
    int c = read_byte();
    if (c == CON_EOF) return !line.empty();
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
}

void con_status(const char *text, bool failure) {
  if (con_is_tty()) {
    // Save the cursor, write on the bottom row in white on black, restore.
    std::printf("\0337\033[%d;1H\033[37;40m\033[2K %s\033[0m\0338", rows(), text);
    con_text_colours();
    std::fflush(stdout);
    if (failure && !isatty(STDERR_FILENO)) std::fprintf(stderr, "%s\n", text);
  } else if (failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text);
  }
}

void con_text_colours() {
  if (con_is_tty()) std::fputs("\033[1;33;44m", stdout); // yellow on blue
}

void con_reset_screen() {
  if (con_is_tty()) {
    std::fputs("\033[0m\n\033[K", stdout);
    std::fflush(stdout);
  }
}

void con_sleep_seconds(int n) {
  // The pauses only give a person time to read the screen.
  if (con_is_tty()) sleep(static_cast<unsigned>(n));
}
