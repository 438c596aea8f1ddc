// A font folder of the test's own as the root's font/, with small writers
// for the font list, metric files and vector files; the font store and the
// glyph cache start and end empty.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzat/base/config.h"
#include "kzat/text/font.h"
#include "kzat/text/myfont.h"

using Bytes = std::vector<uint8_t>;

inline void put_le_float(Bytes &b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// A metric file: header, 256 records, then the sections given as bytes.
struct Metric {
  int16_t encoding = 0;
  float f[15] = {};
  float rec[256][6] = {}; // width, unused, x1, y1, x2, y2
  Bytes sections;         // appended as they are (end them with a 0 or not)
  Bytes bytes() const {
    Bytes b{static_cast<uint8_t>(encoding & 0xff), static_cast<uint8_t>(encoding >> 8)};
    for (float v : f) put_le_float(b, v);
    b.push_back(0);
    b.push_back(0);
    for (const auto &r : rec)
      for (float v : r) put_le_float(b, v);
    b.insert(b.end(), sections.begin(), sections.end());
    return b;
  }
};

// A vector file from (code, program) pairs.
inline Bytes vector_file(const std::vector<std::pair<int, Bytes>> &glyphs) {
  Bytes block{myfont_end};
  uint16_t index[256] = {};
  for (const auto &[c, p] : glyphs) {
    index[c] = static_cast<uint16_t>(block.size());
    block.insert(block.end(), p.begin(), p.end());
  }
  index[0] = static_cast<uint16_t>(block.size());
  Bytes b;
  for (uint16_t w : index) {
    b.push_back(static_cast<uint8_t>(w & 0xff));
    b.push_back(static_cast<uint8_t>(w >> 8));
  }
  b.insert(b.end(), block.begin(), block.end());
  return b;
}

class FontDir : public ::testing::Test {
protected:
  std::filesystem::path dir;
  void SetUp() override {
    // Short, so that messages naming a path stay within their 80 characters.
    dir = std::filesystem::temp_directory_path() / ("zf" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "font");
    set_root_dir(dir.string() + "/");
    font_reset();
    myfont_reset();
  }
  void TearDown() override {
    font_reset();
    myfont_reset();
    set_root_dir("");
    std::filesystem::remove_all(dir);
  }
  void write(const std::string &name, const std::string &text) {
    std::ofstream(dir / "font" / name, std::ios::binary) << text;
  }
  void write(const std::string &name, const Bytes &b) {
    std::ofstream(dir / "font" / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  template <class F> static std::string captured(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
};
