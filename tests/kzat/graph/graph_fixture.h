// A graph block on the recording device: page 20 x 20 open, state reset,
// block lines run one by one with their messages captured.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kzat/base/msg.h"
#include "kzat/graph/graph.h"
#include "kzat/graph/gstate.h"
#include "tests/kzat/graphics/core_fixture.h"

class Graph : public Core {
protected:
  void SetUp() override {
    Core::SetUp();
    msg_line = 0;
    // Some messages end in a blank after their newline: flush what an earlier
    // test left pending, so that it does not open this test's first message.
    testing::internal::CaptureStdout();
    msg_out("\n");
    testing::internal::GetCapturedStdout();
    graph_reset();
  }
  void TearDown() override {
    graph_free_data();
    Core::TearDown();
  }
  // Runs the lines as block lines; returns what they printed.
  static std::string run(const std::vector<std::string> &lines) {
    testing::internal::CaptureStdout();
    for (auto &l : lines) graph_command(l);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  static graph_state &g() { return graph_get(); }
  static axis_rec &axis(int n) { return graph_get().axes[n]; }
};
