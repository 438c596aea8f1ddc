// The console on a real terminal: the key poll and the single-key mode, run
// in a child process whose standard input is a pseudo-terminal.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "lib/platform/console.h"

namespace {

struct Pty {
  int master = -1, slave = -1;
  Pty() { openpty(&master, &slave, nullptr, nullptr, nullptr); }
  ~Pty() {
    close(master);
    close(slave);
  }
};

// Runs body in a child with the terminal as standard input; returns its exit
// status, or 100 + the signal that ended it.
int in_child(const Pty &p, int (*body)(int master)) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(p.slave, STDIN_FILENO);
    con_raw_begin();
    _exit(body(p.master));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 100 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Each step that goes wrong exits with its own number.
int escape_body(int master) {
  // A cursor key sends Esc and more at once: that is no Esc key, and the
  // whole key stays for the next read.
  if (write(master, "\033[A", 3) != 3) return 10;
  usleep(100000);
  if (!con_key_waiting()) return 11;
  if (con_key_escape()) return 12;
  if (con_key_read() != 27 || con_key_read() != '[' || con_key_read() != 'A') return 13;
  // Esc alone is.
  if (write(master, "\033", 1) != 1) return 14;
  usleep(100000);
  if (!con_key_escape()) return 15;
  if (con_key_read() != 27) return 16;
  return 0;
}

TEST(Console, OnlyALoneEscIsTheEscKey) {
  Pty p;
  ASSERT_GE(p.master, 0);
  EXPECT_EQ(in_child(p, escape_body), 0);
}

int ending_signal = 0; // what signal_body raises

int signal_body(int) {
  raise(ending_signal);
  return 1;
}

TEST(Console, TerminalIsRestoredWhenASignalEndsTheProgram) {
  Pty p;
  ASSERT_GE(p.master, 0);
  struct termios before {};
  ASSERT_EQ(tcgetattr(p.slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  for (int sig : {SIGQUIT, SIGHUP, SIGPIPE}) {
    ending_signal = sig;
    EXPECT_EQ(in_child(p, signal_body), 100 + sig);
    struct termios after {};
    ASSERT_EQ(tcgetattr(p.slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON) << "signal " << sig;
    EXPECT_TRUE(after.c_lflag & ECHO) << "signal " << sig;
  }
}

} // namespace
