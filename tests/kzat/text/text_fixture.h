// A typesetter on the recording device with two small fonts of known
// metrics in a root folder of its own:
//   T  (1)  every character 0.5 wide and 0.7 high; "g" 0.4 deep; "T" 0.6
//           wide and kerned by -0.08 before "V"; "f" "i" makes character 12
//           (0.55 wide); interword space 0.3, stretch 0.1, shrink 0.05
//   MI (10) every character 0.6 wide, 0.8 high
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kzat/device/record.h"
#include "kzat/base/msg.h"
#include "kzat/base/config.h"
#include "kzat/graphics/graphics.h"
#include "kzat/text/font.h"
#include "kzat/text/layout.h"
#include "kzat/text/text.h"

namespace text_fixture {

inline void put_bytes(std::string &b, const void *p, size_t n) { b.append(static_cast<const char *>(p), n); }
inline void put_f(std::string &b, float f) { put_bytes(b, &f, 4); }

inline std::string metric_file(float width, float height, bool roman) {
  std::string b;
  int16_t enc = 0;
  put_bytes(b, &enc, 2);
  float f[15] = {0.3f, 0.1f, 0.05f};
  for (float v : f) put_f(b, v);
  b.append(2, '\0');
  for (int c = 0; c < 256; c++) {
    float w = width, y1 = 0;
    if (roman && c == 'T') w = 0.6f;
    if (roman && c == 12) w = 0.55f;
    if (roman && c == 'g') y1 = -0.4f;
    for (float v : {w, 0.0f, 0.0f, y1, w, height}) put_f(b, v);
  }
  if (roman) {
    b += std::string("f\x01i\x0c\x00", 5);
    b += std::string("T\x00\x01V", 4);
    put_f(b, -0.08f);
    b.append(4, '\0');
  }
  b += '\0';
  return b;
}

inline void write(const std::string &path, const std::string &data) {
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

} // namespace text_fixture

class TextTest : public ::testing::Test {
protected:
  const zat_device *old = nullptr;
  std::string root;

  void SetUp() override {
    using namespace text_fixture;
    // One folder per process: the test runner starts many of them at once.
    root = ::testing::TempDir() + "text_root" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(root + "font");
    std::filesystem::create_directories(root + "exe");
    std::filesystem::remove(root + "exe/inittex.ini");
    write(root + "font/font.dat", "T 1 T.FMT T.FVE\nMI 10 MI.FMT MI.FVE\n");
    write(root + "font/T.FMT", metric_file(0.5f, 0.7f, true));
    write(root + "font/MI.FMT", metric_file(0.6f, 0.8f, false));
    set_root_dir(root);
    font_reset();
    text_reset_all();
    zat_debug = 0;
    msg_line = 0;
    g_reset();
    old = d_use(record_device());
    record_set_flatten(false);
    g_open(20, 20);
    record_clear();
  }
  void TearDown() override {
    d_use(old);
    g_reset();
    font_reset();
    text_reset_all();
    set_root_dir("");
    std::filesystem::remove_all(root);
  }

  // The item listing of the debug dump, without its line of words.
  static std::string items(const std::vector<int32_t> &pc) {
    std::string d = text_pcode_dump(pc);
    return d.substr(d.find('\n') + 1);
  }
  // Expands and compiles text at height 1 in font T.
  static std::vector<int32_t> compile(const std::string &text) {
    text_init();
    text_set_cur(1, 1.0);
    text_set_base_hei(1.0);
    std::string x;
    text_expand_start();
    text_macro_expand(text, x);
    std::vector<int32_t> pc;
    text_compile(x, pc);
    return pc;
  }
  template <class F> static std::string console(F f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  static std::vector<std::string> ops(const std::string &name) {
    std::vector<std::string> out;
    for (const auto &e : record_log())
      if (e.rfind(name + " ", 0) == 0) out.push_back(e);
    return out;
  }
};
