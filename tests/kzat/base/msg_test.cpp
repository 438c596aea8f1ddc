// Messages: the source echo, the line-number prefix, the cut and the count.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "kzat/base/msg.h"
#include "kzat/base/textbuf.h"
#include "lib/platform/console.h"

namespace {

// One file per process: ctest runs the tests of this suite side by side.
std::string write_script(const std::string &text) {
  std::string name = ::testing::TempDir() + "msg_test" + std::to_string(::getpid()) + ".zat";
  FILE *f = std::fopen(name.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return name;
}

std::string capture(void (*body)()) {
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

class MsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    textbuf_clear();
    textbuf_expand(500);
    textbuf_load(write_script("size 10 10\namove 1 1\naline 2 1\n"));
    msg_reset();
    zat_trace = 0;
  }
};

TEST_F(MsgTest, EchoesEachLineOnceAndPrefixesEveryOutputLine) {
  std::string out = capture([] {
    msg_line = 2;
    msg_printf("first %d \n", 1);
    msg_printf("second ");
    msg_printf("continued\n");
    msg_line = 3;
    msg_printf("third\n");
  });
  EXPECT_EQ(out,
            "=== amove 1 1\n"
            "2: first 1 \n"
            "2: second continued\n"
            "=== aline 2 1\n"
            "3: third\n");
  EXPECT_EQ(msg_error_count(), 3); // one per output line, not per call
}

TEST_F(MsgTest, TraceSuppressesTheEchoAndLongMessagesAreCut) {
  std::string out = capture([] {
    zat_trace = 1;
    msg_line = 1;
    msg_printf("%s\n", std::string(100, 'x').c_str());
    zat_trace = 0;
  });
  // 80 characters survive the cut, the last being the line end.
  EXPECT_EQ(out, "1: " + std::string(79, 'x') + "\n");
  // However long the arguments, the cut message still ends its line.
  out = capture([] {
    msg_line = 1;
    msg_printf("%s\n", std::string(400, 'y').c_str());
    msg_printf("next\n");
  });
  EXPECT_EQ(out, "1: " + std::string(79, 'y') + "\n1: next\n"); // line 1 was echoed above
}

TEST_F(MsgTest, EndOfBufferLineIsEchoedAsEob) {
  EXPECT_EQ(textbuf_line(4), "[EOB]");
  EXPECT_EQ(textbuf_line(5), "");
  std::string out = capture([] {
    msg_line = 4;
    msg_printf("Missing END\n");
  });
  EXPECT_EQ(out, "=== [EOB]\n4: Missing END\n");
}

// On a terminal the abort poll looks at the keyboard only every few
// milliseconds; an Esc must still stop the run, soon, and nothing else may.
// The child takes a pseudo-terminal as standard input; it exits 0 when the
// Esc was seen, 1 when an abort came without a key, 2 when none came.
TEST(AbortPoll, AnEscOnATerminalIsSeenAndNothingElseIs) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(slave, STDIN_FILENO);
    con_raw_begin();
    abort_clear();
    auto polls_for = [](int ms) {
      struct timespec start {}, now {};
      clock_gettime(CLOCK_MONOTONIC, &start);
      do {
        if (abort_requested()) return true;
        clock_gettime(CLOCK_MONOTONIC, &now);
      } while ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < ms);
      return false;
    };
    if (polls_for(100)) _exit(1);
    if (write(master, "\033", 1) != 1) _exit(3);
    _exit(polls_for(2000) ? 0 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  close(slave);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
