// A graphics core on the recording device, page open, log empty.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kzat/device/record.h"
#include "kzat/graphics/graphics.h"

class Core : public ::testing::Test {
protected:
  const zat_device *old = nullptr;
  void SetUp() override {
    g_reset();
    old = d_use(record_device());
    record_set_flatten(true);
    record_set_type("RECORD");
    g_open(20, 20);
    record_clear();
  }
  void TearDown() override {
    d_use(old);
    g_reset();
  }
  // Entries of the log that start with the given operation name.
  static std::vector<std::string> ops(const std::string &name) {
    std::vector<std::string> out;
    for (const auto &e : record_log())
      if (e == name || e.rfind(name + " ", 0) == 0) out.push_back(e);
    return out;
  }
  static int count(const std::string &name) { return static_cast<int>(ops(name).size()); }
  static void page(double x, double y, double *px, double *py) { g_dev(x, y, px, py); }
};
