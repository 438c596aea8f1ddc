// The console on a real terminal: the key poll and the single-key mode, run
// in a child process whose standard input is a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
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
  if (p.master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(in_child(p, escape_body), 0);
}

// Whether standard input is a terminal is asked once, then again whenever the
// terminal mode changes: a terminal put in its place is then seen.
int asked_again_body(int) {
  int null_in = open("/dev/null", O_RDONLY);
  int tty = dup(STDIN_FILENO);
  dup2(null_in, STDIN_FILENO);
  con_raw_end();
  if (con_in_tty()) return 30;
  dup2(tty, STDIN_FILENO);
  con_raw_begin();
  if (!con_in_tty()) return 31;
  return 0;
}

TEST(Console, TerminalInputIsAskedAgainWhenTheModeChanges) {
  Pty p;
  if (p.master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(in_child(p, asked_again_body), 0);
}

int ending_signal = 0; // what signal_body raises

int signal_body(int) {
  raise(ending_signal);
  return 1;
}

TEST(Console, TerminalIsRestoredWhenASignalEndsTheProgram) {
  Pty p;
  if (p.master < 0) GTEST_SKIP() << "no pseudo-terminal here";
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

// A job started in the background of a shell must not be stopped for
// touching the terminal: it leaves the terminal alone and sees no keys. The
// child takes the terminal as its own and runs the console in a second process
// group, the background one; the result is 0, or 20 when it was stopped.
int background_run(const Pty &p) {
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(p.slave, TIOCSCTTY, 0);
    pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      dup2(p.slave, STDIN_FILENO);
      con_raw_begin();
      bool waiting = con_key_waiting();
      con_raw_end();
      _exit(waiting ? 21 : 0);
    }
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      kill(job, SIGKILL);
      waitpid(job, &status, 0);
      _exit(20);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 22);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 23;
}

TEST(Console, ABackgroundJobLeavesTheTerminalAlone) {
  Pty p;
  if (p.master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(background_run(p), 0);
}

} // namespace
